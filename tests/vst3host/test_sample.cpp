/*
 * Builds the inputs of the playback checks. WriteStereoWav writes a 44-byte PCM header and then
 * one interleaved 16-bit left/right pair per frame taken from a generator; the sine and the
 * decaying noise writers are generators on top of it. MakeStateChunk writes the plug-in's head for
 * a sample path and then one double per expected parameter in index order. TempFolder makes a
 * unique folder with mkdtemp and removes it, files included, when destroyed.
 */
#include "test_sample.h"

#include "expected_identity.h"
#include "framework/core/IPlugByteChunk.h"
#include "plugin/state_chunk.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace vst3host {

namespace {

void PutLE(std::ofstream& out, uint32_t value, int bytes)
{
  // Little-endian, low byte first: the value 16 in 4 bytes is written as 10 00 00 00 (hex).
  for (int i = 0; i < bytes; ++i)
    out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

namespace {

// A stereo 16-bit WAV whose left and right samples at frame i are sample(i).
template <typename Sample>
bool WriteStereoWav(const std::string& path, int sampleRate, double seconds, Sample sample)
{
  // Rounded to whole frames: 0.5 s at 44100 Hz gives 22050 frames and 88200 data bytes.
  const auto frames = static_cast<uint32_t>(std::lround(seconds * sampleRate));
  const uint32_t dataBytes = frames * 2 * 2;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk and 8 for the
  // data header, plus the data.
  PutLE(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLE(out, 16, 4);
  PutLE(out, 1, 2); // PCM
  PutLE(out, 2, 2); // channels
  PutLE(out, static_cast<uint32_t>(sampleRate), 4);
  // Byte rate and block align follow from 2 channels × 2 bytes per sample.
  PutLE(out, static_cast<uint32_t>(sampleRate) * 4, 4);
  PutLE(out, 4, 2);
  PutLE(out, 16, 2);
  out.write("data", 4);
  PutLE(out, dataBytes, 4);
  for (uint32_t i = 0; i < frames; ++i)
  {
    const auto [left, right] = sample(i);
    // Scaled by 32767 and rounded, so 0.5 becomes 16384 and 1.0 becomes 32767.
    PutLE(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(left * 32767.0))), 2);
    PutLE(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(right * 32767.0))), 2);
  }
  // False when the file could not be opened or any write failed.
  return static_cast<bool>(out);
}

} // namespace

bool WriteSineWav(const std::string& path, int sampleRate, double seconds, double frequency, double amplitude)
{
  return WriteStereoWav(path, sampleRate, seconds, [&](uint32_t i) {
    const double x = amplitude * std::sin(2.0 * M_PI * frequency * i / sampleRate);
    return std::pair{x, x};
  });
}

bool WriteDecayingNoiseWav(const std::string& path, int sampleRate, double seconds, double decayPerSecond,
                           double amplitude)
{
  // A fixed seed gives the same noise on every run.
  uint32_t seed = 2024;
  const auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits of the state divided by 2^23 span [0, 2), so the result lies in [-1, 1).
    return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
  };
  return WriteStereoWav(path, sampleRate, seconds, [&](uint32_t i) {
    const double envelope = amplitude * std::exp(-decayPerSecond * i / sampleRate);
    // Two draws per frame, left first, so the channels carry different noise under the same
    // envelope.
    const double left = envelope * noise();
    return std::pair{left, envelope * noise()};
  });
}

std::vector<uint8_t> MakeStateChunk(const std::string& samplePath, const std::map<int, double>& values)
{
  iplug::IByteChunk chunk;
  mokan::AppendStateChunkHead(chunk, samplePath, false);
  const auto params = ExpectedParameters();
  for (int i = 0; i < params->NParams(); ++i)
  {
    const auto found = values.find(i);
    // Indices missing from values take the parameter's default; keys of NParams or above are never
    // read.
    const double value = found != values.end() ? found->second : params->GetParam(i)->GetDefault();
    chunk.Put(&value);
  }
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

TempFolder::TempFolder()
{
  char pattern[] = "/tmp/mokan_vst3host_XXXXXX";
  // mkdtemp fills in the X's in place; on failure mPath stays empty and the destructor removes
  // nothing.
  if (const char* made = mkdtemp(pattern))
    mPath = made;
}

TempFolder::~TempFolder()
{
  if (!mPath.empty())
  {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(mPath, ignored);
  }
}

} // namespace vst3host
