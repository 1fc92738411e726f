// Writers of small audio files for tests and benchmarks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mokan::test {

// One float vector per channel, all of equal length.
using TestChannels = std::vector<std::vector<float>>;

// Writes the channels through libsndfile. format is a libsndfile major type
// with a subtype and, if wanted, an endianness, e.g. SF_FORMAT_WAV |
// SF_FORMAT_PCM_24, SF_FORMAT_AIFF | SF_FORMAT_FLOAT or SF_FORMAT_WAV |
// SF_FORMAT_PCM_16 | SF_ENDIAN_BIG (RIFX). Integer encodings get libsndfile's
// float-to-integer scaling; values k/2^m below 0.5 in magnitude come back
// exactly. Returns false when libsndfile cannot write that format or the file.
bool WriteTestAudioFile(const std::string& path, int format, const TestChannels& channels,
                        int sampleRate);

// A RIFF WAV file built byte by byte, for files libsndfile will not write:
// any format tag, exact sample bytes, and a data chunk whose size field may
// announce more bytes than follow.
struct RawWavFile
{
  std::uint16_t formatTag = 1; // 1 integer PCM, 3 IEEE float, anything else
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 44100;
  std::uint16_t bitsPerSample = 16;
  std::vector<std::uint8_t> data; // the bytes present in the data chunk
  // The size field of the data chunk; data.size() when unset.
  std::optional<std::uint32_t> announcedDataBytes;
};

std::vector<std::uint8_t> BuildRawWav(const RawWavFile& wav);

// An AIFF file built byte by byte, with the sample rate given as the raw ten
// bytes of its 80-bit extended float, so that a file can claim any rate,
// infinity or NaN included. The data is 16-bit big-endian PCM.
struct RawAiffFile
{
  std::uint16_t channels = 1;
  std::array<std::uint8_t, 10> sampleRate{}; // see ExtendedFloatBytes
  std::vector<std::int16_t> samples;          // interleaved
};

std::vector<std::uint8_t> BuildRawAiff(const RawAiffFile& aiff);

// A 26-byte AIFF file: the FORM header and a comment chunk announcing 65 535
// comments, of which the file holds nothing but four bytes. libsndfile looks
// for every comment, hundreds of thousands of reads past the end of the file,
// before it gives up on it (about 0.3 s or more), and then does not open it.
std::vector<std::uint8_t> BuildAiffWithCommentChunk();

// The ten bytes of an 80-bit extended float holding a whole number of Hz.
std::array<std::uint8_t, 10> ExtendedFloatBytes(std::uint32_t hz);

// Interleaved integer samples as little-endian bytes of the given width (2, 3
// or 4 bytes); each value is stored in its low bytes.
std::vector<std::uint8_t> PackLittleEndianSamples(const std::vector<std::int32_t>& samples,
                                                  int bytesPerSample);

bool WriteBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace mokan::test
