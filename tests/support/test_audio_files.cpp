/*
 * Builds audio test files two ways. WriteTestAudioFile interleaves per-channel floats and hands
 * them to libsndfile. BuildRawWav, BuildRawAiff and BuildAiffWithCommentChunk assemble headers and
 * samples byte by byte through the endian append helpers, so header fields can say whatever a test
 * needs. WriteBytesToFile puts any built vector on disk.
 */
#include "tests/support/test_audio_files.h"

#include <sndfile.h>

#include <fstream>

namespace mokan::test {

bool WriteTestAudioFile(const std::string& path, int format, const TestChannels& channels,
                        int sampleRate)
{
  // No channels, or channels of differing lengths, fail before any file is created.
  if (channels.empty())
    return false;
  const std::size_t frames = channels.front().size();
  for (const std::vector<float>& channel : channels)
  {
    if (channel.size() != frames)
      return false;
  }

  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = static_cast<int>(channels.size());
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;

  // Frame-major order: with two channels, frame 1 of channel 0 lands at index 2 and of channel 1
  // at index 3.
  std::vector<float> interleaved(frames * channels.size());
  for (std::size_t frame = 0; frame < frames; ++frame)
  {
    for (std::size_t c = 0; c < channels.size(); ++c)
      interleaved[frame * channels.size() + c] = channels[c][frame];
  }
  const sf_count_t written =
      sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
  // The file is closed even after a short write; success needs both a clean close and every frame
  // written.
  const bool closed = sf_close(file) == 0;
  return closed && written == static_cast<sf_count_t>(frames);
}

namespace {

void AppendTag(std::vector<std::uint8_t>& bytes, const char (&tag)[5])
{
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<std::uint8_t>(tag[i]));
}

void AppendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width)
{
  for (int i = 0; i < width; ++i)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width)
{
  for (int i = width - 1; i >= 0; --i)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

std::array<std::uint8_t, 10> ExtendedFloatBytes(std::uint32_t hz)
{
  std::array<std::uint8_t, 10> bytes{};
  if (hz == 0)
    return bytes;
  int msb = 31;
  // msb is the highest set bit: 15 for 44100, since 32768 <= 44100 < 65536.
  while ((hz >> msb) == 0)
    --msb;
  const std::uint16_t exponent = static_cast<std::uint16_t>(16383 + msb);
  // The bias is 16383 and the 64-bit mantissa keeps its integer bit explicit at the top, so 44100
  // gives exponent 0x400E and 0xAC44 shifted up 48 bits: bytes 40 0E AC 44 and six zeros.
  const std::uint64_t mantissa = static_cast<std::uint64_t>(hz) << (63 - msb);
  bytes[0] = static_cast<std::uint8_t>(exponent >> 8);
  bytes[1] = static_cast<std::uint8_t>(exponent);
  for (int i = 0; i < 8; ++i)
    bytes[2 + i] = static_cast<std::uint8_t>(mantissa >> (56 - 8 * i));
  return bytes;
}

std::vector<std::uint8_t> BuildRawAiff(const RawAiffFile& aiff)
{
  // Frames are whole interleaved groups: 5 samples in 2 channels give 2 frames, and no channels
  // give 0.
  const std::uint32_t frames = aiff.channels == 0 ? 0 : static_cast<std::uint32_t>(aiff.samples.size() / aiff.channels);
  const std::uint32_t soundBytes = static_cast<std::uint32_t>(aiff.samples.size() * 2);

  std::vector<std::uint8_t> bytes;
  AppendTag(bytes, "FORM");
  // Counts AIFF (4), the COMM chunk (8 + 18) and the SSND header with its offset and block size (8
  // + 8) plus the samples; 4 samples give 4 + 26 + 24 = 54.
  AppendBigEndian(bytes, 4 + (8 + 18) + (8 + 8 + soundBytes), 4);
  AppendTag(bytes, "AIFF");
  AppendTag(bytes, "COMM");
  AppendBigEndian(bytes, 18, 4);
  AppendBigEndian(bytes, aiff.channels, 2);
  AppendBigEndian(bytes, frames, 4);
  AppendBigEndian(bytes, 16, 2);
  bytes.insert(bytes.end(), aiff.sampleRate.begin(), aiff.sampleRate.end());
  AppendTag(bytes, "SSND");
  AppendBigEndian(bytes, 8 + soundBytes, 4);
  AppendBigEndian(bytes, 0, 4); // offset
  AppendBigEndian(bytes, 0, 4); // block size
  for (const std::int16_t sample : aiff.samples)
    AppendBigEndian(bytes, static_cast<std::uint16_t>(sample), 2);
  return bytes;
}

std::vector<std::uint8_t> BuildAiffWithCommentChunk()
{
  std::vector<std::uint8_t> bytes;
  AppendTag(bytes, "FORM");
  // 18 is AIFF (4) plus the COMT header (8) and its six bytes.
  AppendBigEndian(bytes, 18, 4);
  AppendTag(bytes, "AIFF");
  AppendTag(bytes, "COMT");
  AppendBigEndian(bytes, 6, 4);
  AppendBigEndian(bytes, 0xFFFF, 2); // comments announced
  AppendBigEndian(bytes, 0, 4);      // the start of the first one's time stamp, and the end of the file
  return bytes;
}

std::vector<std::uint8_t> BuildRawWav(const RawWavFile& wav)
{
  const std::uint32_t dataSize =
      wav.announcedDataBytes.value_or(static_cast<std::uint32_t>(wav.data.size()));
  // Bits round up to whole bytes: 24-bit stereo gives 2 x 3 = 6, and at 48000 Hz a byte rate of
  // 288000.
  const std::uint32_t blockAlign = wav.channels * ((wav.bitsPerSample + 7u) / 8u);

  std::vector<std::uint8_t> bytes;
  AppendTag(bytes, "RIFF");
  // 36 covers WAVE (4), the fmt chunk with its header (8 + 16) and the data header (8); an
  // announced size is used here too.
  AppendLittleEndian(bytes, 36u + dataSize, 4);
  AppendTag(bytes, "WAVE");
  AppendTag(bytes, "fmt ");
  AppendLittleEndian(bytes, 16, 4);
  AppendLittleEndian(bytes, wav.formatTag, 2);
  AppendLittleEndian(bytes, wav.channels, 2);
  AppendLittleEndian(bytes, wav.sampleRate, 4);
  AppendLittleEndian(bytes, wav.sampleRate * blockAlign, 4);
  AppendLittleEndian(bytes, blockAlign, 2);
  AppendLittleEndian(bytes, wav.bitsPerSample, 2);
  AppendTag(bytes, "data");
  AppendLittleEndian(bytes, dataSize, 4);
  bytes.insert(bytes.end(), wav.data.begin(), wav.data.end());
  return bytes;
}

std::vector<std::uint8_t> PackLittleEndianSamples(const std::vector<std::int32_t>& samples,
                                                  int bytesPerSample)
{
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples.size() * static_cast<std::size_t>(bytesPerSample));
  for (std::int32_t sample : samples)
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(sample), bytesPerSample);
  return bytes;
}

bool WriteBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, so a failed open, write or flush all return false.
  return !out.fail();
}

} // namespace mokan::test
