/*
 * Tests the sample loader's four entry points: the extension check, file-name extraction, the
 * pre-check `GetAudioFileLoadError` and the full `LoadSample`. Each test writes files into its own
 * temporary directory, either through libsndfile (`WriteTestAudioFile`) for real encodings or as
 * hand-built bytes (`BuildRawWav`) for damaged headers and exact sample values. Most cases then
 * compare the pre-check's string and the load's result. `ExpectLoadFailure` requires the exact
 * message and a fully empty sample, and `ExpectLoaded` requires success and equal channel lengths.
 * The message constants are compared whole, so any change to the loader's wording must be made
 * here too.
 */
#include "engine/sample_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using mokan::test::BuildRawWav;
using mokan::test::PackLittleEndianSamples;
using mokan::test::RawWavFile;
using mokan::test::TempDir;
using mokan::test::TestChannels;
using mokan::test::WriteBytesToFile;
using mokan::test::WriteTestAudioFile;

// `kShortText` is also the start of `kEncodingText` and `kUnreadableText`, but the checks use
// whole-string equality, so a longer message never passes as the short one.
const std::string kShortText = "MOKAN supports uncompressed WAV and AIFF only.";
const std::string kEncodingText =
    "MOKAN supports uncompressed WAV and AIFF only. The selected WAV file uses compressed or "
    "unsupported encoding.";
const std::string kUnreadableText =
    "MOKAN supports uncompressed WAV and AIFF only. The selected file could not be read.";
const std::string kEmptyText = "Audio file is empty (0 frames)";

// The message carries the path exactly as it was passed in, so each test builds it from the same
// string it gave `LoadSample`.
std::string OpenFailureText(const std::string& path)
{
  return "Failed to open audio file: " + path;
}

// A failed load reports its text and leaves the sample empty.
void ExpectLoadFailure(const mokan::SampleLoadResult& result, const std::string& text)
{
  // Every field of the sample is checked, so a load that filled in path, rate or samples before
  // failing is caught.
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.errorMessage, text);
  EXPECT_TRUE(result.sample.left.empty());
  EXPECT_TRUE(result.sample.right.empty());
  EXPECT_EQ(result.sample.sampleRate, 0.0);
  EXPECT_EQ(result.sample.numChannels, 0);
  EXPECT_TRUE(result.sample.filePath.empty());
  EXPECT_TRUE(result.sample.fileName.empty());
}

void ExpectLoaded(const mokan::SampleLoadResult& result)
{
  // ASSERT ends the test here, so the checks that follow never read an empty sample, and the
  // loader's own message is printed to explain the failure.
  ASSERT_TRUE(result.success) << result.errorMessage;
  EXPECT_TRUE(result.errorMessage.empty());
  // Left and right must always have the same length; a mono file is read into both.
  EXPECT_EQ(result.sample.left.size(), result.sample.right.size());
}

// Copies the floats' bytes as they lie in memory, so they match the little-endian float data of a
// WAV file only on a little-endian host.
std::vector<std::uint8_t> FloatBytes(const std::vector<float>& values)
{
  std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// ---------------------------------------------------------------- names

struct ExtensionCase
{
  const char* path;
  bool supported;
};

TEST(IsSupportedAudioFileTest, JudgesTheLastExtensionOfThePath)
{
  // Only the text after the last dot of the last path element counts, and case is ignored. So
  // "dir.wav/kick.aif" passes while "a.b/c" fails, and a bare ".wav" passes. A trailing space, an
  // extra extension or a non-ASCII letter makes the name fail.
  const ExtensionCase cases[] = {
      {"KICK.WAV", true},    {"x.Aif", true},      {"x.AIFF", true},   {".wav", true},
      {"/a/b/kick.wav", true}, {"C:\\a\\kick.aiff", true}, {"dir.wav/kick.aif", true},
      {"x.wave", false},     {"x.wa", false},      {"wav", false},     {"a.b/c", false},
      {"kick.mp3", false},   {"", false},          {"kick", false},    {"kick.wav.bak", false},
      {"kick.wav ", false},  {"kick.w\xC3\xA1v", false},
  };
  for (const ExtensionCase& c : cases)
    EXPECT_EQ(mokan::IsSupportedAudioFile(c.path), c.supported) << '"' << c.path << '"';
}

TEST(ExtractFileNameTest, TakesTheTextAfterTheLastSlashOfEitherKind)
{
  // Both slash kinds separate on every platform, whichever comes last wins, and a path ending in a
  // separator gives an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\b/c.wav", "c.wav"}, {"/a/b\\c.wav", "c.wav"}, {"c.wav", "c.wav"},
      {"/a/b/", ""},               {"a\\", ""},              {"", ""},
      {"/kick.wav", "kick.wav"},
  };
  for (const auto& [path, name] : cases)
    EXPECT_EQ(mokan::ExtractFileName(path), name) << '"' << path << '"';
}

// ------------------------------------------------- paths that are no file

class SampleLoaderFileTest : public ::testing::Test
{
protected:
  TempDir mDir;
};

TEST_F(SampleLoaderFileTest, EmptyPathIsRefusedByBoth)
{
  // Both functions give the same text for an empty path.
  ExpectLoadFailure(mokan::LoadSample(""), "Empty file path");
  EXPECT_EQ(mokan::GetAudioFileLoadError(""), "Empty file path");
}

TEST_F(SampleLoaderFileTest, UnsupportedNameIsRefusedWithoutOpeningTheFile)
{
  // A perfectly good WAV file behind an .mp3 name, and one that does not exist.
  const std::string present = mDir.file("kick.mp3");
  // The name check comes before any file access: a valid WAV behind an .mp3 name and a missing
  // .mp3 both get the short text.
  ASSERT_TRUE(WriteTestAudioFile(present, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {{0.25f}}, 44100));
  for (const std::string& path : {present, mDir.file("missing.mp3")})
  {
    ExpectLoadFailure(mokan::LoadSample(path), kShortText);
    EXPECT_EQ(mokan::GetAudioFileLoadError(path), kShortText);
  }
}

TEST_F(SampleLoaderFileTest, MissingFilePassesThePreCheckButFailsToOpen)
{
  // Folders, pipes, devices and sockets are refused by both (see the
  // hostile-file tests).
  const std::string path = mDir.file("missing.wav");
  // The pre-check returns an empty string for a missing file with a supported name; only the load
  // reports the open failure.
  EXPECT_EQ(mokan::GetAudioFileLoadError(path), "");
  ExpectLoadFailure(mokan::LoadSample(path), OpenFailureText(path));
}

// The pre-check looks at the first twelve bytes only: it refuses what does
// not start like a WAV or AIFF file and leaves a damaged file that does to
// the load.
TEST_F(SampleLoaderFileTest, FilesThatDoNotParseAsWavOrAiff)
{
  struct Case
  {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string preCheck;
  };
  // Plain text fails the pre-check because its first twelve bytes do not start like a WAV or AIFF
  // file.
  const std::string text = "this is not audio, just some text that happens to be in a file";
  RawWavFile unknownTag; // MPEG layer 3 tag, unknown to the reader
  unknownTag.formatTag = 0x55;
  unknownTag.data.assign(64, 0);
  RawWavFile cutHeader;
  cutHeader.data.assign(64, 0);
  // The header is cut to 30 bytes: the first twelve survive, so the pre-check passes, but the file
  // cannot be opened.
  std::vector<std::uint8_t> cutHeaderBytes = BuildRawWav(cutHeader);
  cutHeaderBytes.resize(30);

  // Eleven bytes is one short of the twelve the pre-check reads, so the file is refused as
  // unreadable.
  std::vector<std::uint8_t> elevenBytes = cutHeaderBytes;
  elevenBytes.resize(11);

  // Whatever the pre-check says, every one of these files fails the load with the open-failure
  // text.
  const Case cases[] = {
      {"garbage.wav", std::vector<std::uint8_t>(text.begin(), text.end()), kUnreadableText},
      {"zero-bytes.wav", {}, kUnreadableText},
      {"eleven-bytes.wav", elevenBytes, kUnreadableText},
      {"cut-header.wav", cutHeaderBytes, ""},
      {"unknown-tag.wav", BuildRawWav(unknownTag), ""},
      {"comments.aiff", mokan::test::BuildAiffWithCommentChunk(), ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = mDir.file(c.name);
    // ASSERT inside the loop stops the whole test if a file cannot be written, rather than judging
    // a file that was never made.
    ASSERT_TRUE(WriteBytesToFile(path, c.bytes));
    EXPECT_EQ(mokan::GetAudioFileLoadError(path), c.preCheck);
    ExpectLoadFailure(mokan::LoadSample(path), OpenFailureText(path));
  }
}

// ------------------------------------------------------ containers and encodings

enum class Outcome
{
  // The file passes the pre-check and loads with the written values, rate, channel count and
  // names.
  kLoads,
  kShortText,    // passes the pre-check; the load refuses it with the short unsupported text
  kEncodingText, // passes the pre-check; the load refuses it with the encoding text
  kNotOpened     // pre-check: unreadable text; load: open-failure text
};

struct FormatCase
{
  const char* fileName;
  int format;
  Outcome outcome;
};

// Lets gtest name a failing case by its file name instead of dumping the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
  *os << c.fileName;
}

class SampleLoaderFormatTest : public ::testing::TestWithParam<FormatCase>
{
protected:
  TempDir mDir;
};

TEST_P(SampleLoaderFormatTest, LoadsAcceptedEncodingsAndWordsTheRefusals)
{
  const FormatCase& c = GetParam();
  // Values k/2^m below 0.5 survive every integer encoding's write and read exactly.
  const TestChannels written = {{0.0f, 0.25f, -0.5f, 0.125f, -0.0625f, 0.375f},
                                {0.5f, -0.25f, 0.0f, -0.125f, 0.0625f, -0.375f}};
  const std::string path = mDir.file(c.fileName);
  // ASSERT turns a format this libsndfile build cannot write into a setup failure, not a wrong
  // verdict on the loader.
  ASSERT_TRUE(WriteTestAudioFile(path, c.format, written, 48000)) << "libsndfile cannot write it";

  // Both are computed before the switch, so every outcome checks the pre-check and the load
  // together.
  const std::string preCheck = mokan::GetAudioFileLoadError(path);
  const mokan::SampleLoadResult result = mokan::LoadSample(path);
  switch (c.outcome)
  {
    // The pre-check leaves the encoding to the load.
    case Outcome::kShortText:
      EXPECT_EQ(preCheck, "");
      ExpectLoadFailure(result, kShortText);
      return;
    case Outcome::kEncodingText:
      EXPECT_EQ(preCheck, "");
      ExpectLoadFailure(result, kEncodingText);
      return;
    case Outcome::kNotOpened:
      EXPECT_EQ(preCheck, kUnreadableText);
      ExpectLoadFailure(result, OpenFailureText(path));
      return;
    case Outcome::kLoads:
      break;
  }
  EXPECT_EQ(preCheck, "");
  ExpectLoaded(result);
  // Exact float equality holds only because of the chosen values described above.
  EXPECT_EQ(result.sample.left, written[0]);
  EXPECT_EQ(result.sample.right, written[1]);
  EXPECT_EQ(result.sample.sampleRate, 48000.0);
  EXPECT_EQ(result.sample.numChannels, 2);
  EXPECT_EQ(result.sample.filePath, path);
  // `fileName` is the text after the last slash of `path`, which is the `fileName` given to
  // `mDir.file`.
  EXPECT_EQ(result.sample.fileName, c.fileName);
}

// WAV, WAVEX, RIFX, RF64 and W64 files load with PCM or float samples. AIFF loads only with
// integer samples: float, double and u-law pass the pre-check but get the short text. WAV and W64
// with u-law, A-law or ADPCM get the longer encoding text.
const FormatCase kFormatCases[] = {
    {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Outcome::kLoads},
    {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, Outcome::kLoads},
    {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, Outcome::kLoads},
    {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, Outcome::kLoads},
    {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, Outcome::kLoads},
    {"unsigned8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, Outcome::kLoads},
    {"extensible24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, Outcome::kLoads},
    {"rifx16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, Outcome::kLoads},
    {"rifxfloat.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT | SF_ENDIAN_BIG, Outcome::kLoads},
    {"rf64-24.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, Outcome::kLoads},
    {"rf64float.wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, Outcome::kLoads},
    {"wave64-16.wav", SF_FORMAT_W64 | SF_FORMAT_PCM_16, Outcome::kLoads},
    {"wave64float.wav", SF_FORMAT_W64 | SF_FORMAT_FLOAT, Outcome::kLoads},
    {"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, Outcome::kLoads},
    {"pcm24.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, Outcome::kLoads},
    {"signed8.AIF", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, Outcome::kLoads},
    {"aifc-float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, Outcome::kShortText},
    {"aifc-double.aif", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, Outcome::kShortText},
    {"aifc-ulaw.aiff", SF_FORMAT_AIFF | SF_FORMAT_ULAW, Outcome::kShortText},
    {"mulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, Outcome::kEncodingText},
    {"alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, Outcome::kEncodingText},
    {"ima-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, Outcome::kEncodingText},
    {"ms-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, Outcome::kEncodingText},
    {"wave64-ima.wav", SF_FORMAT_W64 | SF_FORMAT_IMA_ADPCM, Outcome::kEncodingText},
    // Containers the reader recognises by content although the name says WAV or AIFF.
    {"flac.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Outcome::kNotOpened},
    {"au.wav", SF_FORMAT_AU | SF_FORMAT_PCM_16, Outcome::kNotOpened},
    {"caf.aiff", SF_FORMAT_CAF | SF_FORMAT_PCM_16, Outcome::kNotOpened},
};

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'. For example "pcm16.wav" becomes "pcm16_wav". The names must stay unique across the
// table.
INSTANTIATE_TEST_SUITE_P(Formats, SampleLoaderFormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           std::string name = info.param.fileName;
                           for (char& ch : name)
                             ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// ------------------------------------------------------------ sample values

struct ValueCase
{
  const char* name;
  RawWavFile wav;
  std::vector<float> expected;
};

TEST(SampleLoaderValueTest, IntegerAndFloatSamplesConvertExactly)
{
  // Packs signed values little-endian in bits / 8 bytes each. The other header fields keep
  // `RawWavFile`'s defaults, which the test expects to give one channel.
  auto pcm = [](std::uint16_t bits, std::vector<std::int32_t> values) {
    RawWavFile wav;
    wav.bitsPerSample = bits;
    wav.data = PackLittleEndianSamples(values, bits / 8);
    return wav;
  };
  RawWavFile unsigned8;
  unsigned8.bitsPerSample = 8;
  // Worked through (u - 128) / 128: 0 gives -1, 128 gives 0 and 255 gives 127/128.
  unsigned8.data = {0, 1, 127, 128, 129, 255};
  RawWavFile float32;
  float32.formatTag = 3;
  float32.bitsPerSample = 32;
  const float inf = std::numeric_limits<float>::infinity();
  // 1e-40f is subnormal and must survive unchanged; only NaN and the two infinities become 0.
  float32.data = FloatBytes({0.1f, -1.5f, 1e-40f, std::nanf(""), inf, -inf, 3.0f});

  // Integer scaling is asymmetric: -32768 / 32768 is exactly -1, but the largest positive code
  // 32767 gives 32767/32768, just under 1.
  const ValueCase cases[] = {
      {"16-bit: x / 32768", pcm(16, {-32768, -1, 0, 1, 12345, 32767}),
       {-1.0f, -1.0f / 32768, 0.0f, 1.0f / 32768, 12345.0f / 32768, 32767.0f / 32768}},
      {"24-bit: x / 8388608", pcm(24, {-8388608, -1, 0, 1, 1234567, 8388607}),
       {-1.0f, -1.0f / 8388608, 0.0f, 1.0f / 8388608, 1234567.0f / 8388608,
        8388607.0f / 8388608}},
      // 8-bit data is unsigned with 128 as silence: (u - 128) / 128.
      {"8-bit: (u - 128) / 128", unsigned8,
       {-1.0f, -127.0f / 128, -1.0f / 128, 0.0f, 1.0f / 128, 127.0f / 128}},
      // Float samples are copied; NaN and infinity are read as silence.
      {"float: copied, non-finite is silent", float32,
       {0.1f, -1.5f, 1e-40f, 0.0f, 0.0f, 0.0f, 3.0f}},
  };

  TempDir dir;
  for (const ValueCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Every case reuses the same path, each write replacing the last file.
    const std::string path = dir.file("values.wav");
    ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(c.wav)));
    const mokan::SampleLoadResult result = mokan::LoadSample(path);
    ExpectLoaded(result);
    // A mono file's single channel is copied into both sides.
    EXPECT_EQ(result.sample.left, c.expected);
    EXPECT_EQ(result.sample.right, c.expected);
    EXPECT_EQ(result.sample.numChannels, 1);
  }
}

TEST(SampleLoaderValueTest, DoubleTooLargeForFloatIsSilent)
{
  TempDir dir;
  const std::string path = dir.file("double.wav");
  RawWavFile wav;
  wav.formatTag = 3;
  wav.bitsPerSample = 64;
  // 1e300 is beyond float's range; the loader turns it into 0 rather than infinity, while the
  // neighbouring values convert exactly.
  const double values[] = {0.5, 1e300, -0.25};
  wav.data.resize(sizeof(values));
  std::memcpy(wav.data.data(), values, sizeof(values));
  ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(wav)));

  const mokan::SampleLoadResult result = mokan::LoadSample(path);
  ExpectLoaded(result);
  EXPECT_EQ(result.sample.left, (std::vector<float>{0.5f, 0.0f, -0.25f}));
}

// ------------------------------------------------------------------ channels

TEST(SampleLoaderChannelTest, MonoFillsBothSidesAndExtraChannelsAreDropped)
{
  struct Case
  {
    const char* name;
    int channels;
  };
  TempDir dir;
  // Channel k starts at 0.0625 * (k + 1), so each channel is distinct and the test can tell which
  // source channel landed on each side. Of the six, only the first two are kept.
  for (const Case& c : {Case{"mono", 1}, Case{"stereo", 2}, Case{"six channels", 6}})
  {
    SCOPED_TRACE(c.name);
    TestChannels written;
    for (int ch = 0; ch < c.channels; ++ch)
    {
      const float k = static_cast<float>(ch);
      // All values are multiples of 1/32 with magnitude below 0.5, so they survive 16-bit PCM
      // exactly.
      written.push_back({0.0625f * (k + 1.0f), -0.125f, 0.03125f * k});
    }
    const std::string path = dir.file("channels.wav");
    ASSERT_TRUE(WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, written, 22050));

    const mokan::SampleLoadResult result = mokan::LoadSample(path);
    ExpectLoaded(result);
    // `numChannels` reports at most 2: a six-channel file reports 2 and a mono file reports 1.
    EXPECT_EQ(result.sample.numChannels, std::min(c.channels, 2));
    EXPECT_EQ(result.sample.sampleRate, 22050.0);
    EXPECT_EQ(result.sample.left, written[0]);
    EXPECT_EQ(result.sample.right, written[c.channels > 1 ? 1 : 0]);
  }
}

// -------------------------------------------------------------------- length

TEST(SampleLoaderLengthTest, ReadsTheFramesPresentWhenTheDataEndsEarly)
{
  TempDir dir;
  // Values run from -15000 up to 599 * 50 - 15000 = 14950, so the first and last frames read back
  // are known.
  std::vector<std::int32_t> values(600);
  for (int i = 0; i < 600; ++i)
    values[i] = i * 50 - 15000;
  RawWavFile wav;
  wav.data = PackLittleEndianSamples(values, 2);
  // The header claims 1000 frames of 16-bit mono, but only 600 are present; the loader must return
  // the 600 rather than fail or pad.
  wav.announcedDataBytes = 1000 * 2;
  const std::string path = dir.file("cut-short.wav");
  ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(wav)));

  EXPECT_EQ(mokan::GetAudioFileLoadError(path), "");
  const mokan::SampleLoadResult result = mokan::LoadSample(path);
  ExpectLoaded(result);
  ASSERT_EQ(result.sample.left.size(), 600u);
  EXPECT_EQ(result.sample.left.front(), -15000.0f / 32768);
  // 14950 / 32768, the last frame actually present.
  EXPECT_EQ(result.sample.left.back(), (599 * 50 - 15000) / 32768.0f);
}

TEST(SampleLoaderLengthTest, FileWithoutFramesIsEmpty)
{
  struct Case
  {
    const char* name;
    std::optional<std::uint32_t> announcedDataBytes;
  };
  TempDir dir;
  // With no override the header announces the zero bytes of data; the second case announces 200
  // bytes that are not there. Both end with zero frames.
  const Case cases[] = {{"no data", std::nullopt}, {"announces 200 bytes, holds none", 200u}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    RawWavFile wav;
    wav.announcedDataBytes = c.announcedDataBytes;
    const std::string path = dir.file("empty.wav");
    ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(wav)));
    EXPECT_EQ(mokan::GetAudioFileLoadError(path), ""); // the pre-check reads no frames
    ExpectLoadFailure(mokan::LoadSample(path), kEmptyText);
  }
}

struct LengthCase
{
  std::uint32_t sampleRate;
  std::uint32_t frames;
  std::string loadError; // empty: loads
};

TEST(SampleLoaderLengthTest, AcceptsAtMostThirtySeconds)
{
  // The limit is 30 seconds at the file's own rate. At 44100 Hz that is 1323000 frames, so one
  // more is refused. At 48000 Hz it is 1440000 frames, so 1440001 is refused. 240000 frames at
  // 8000 Hz is exactly 30 seconds and loads. The message names the file's rate.
  const LengthCase cases[] = {
      {44100, 1323000, ""},
      {44100, 1323001, "Audio file too long (max 30 seconds at 44100 Hz)"},
      {48000, 1440001, "Audio file too long (max 30 seconds at 48000 Hz)"},
      {8000, 240000, ""},
  };
  TempDir dir;
  for (const LengthCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.sampleRate));
    RawWavFile wav;
    wav.sampleRate = c.sampleRate;
    // Two bytes per frame, because the default header is 16-bit mono; the samples are all silence.
    wav.data.assign(std::size_t{c.frames} * 2, 0);
    const std::string path = dir.file("long.wav");
    ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(wav)));

    EXPECT_EQ(mokan::GetAudioFileLoadError(path), ""); // the pre-check leaves length to the load
    const mokan::SampleLoadResult result = mokan::LoadSample(path);
    if (c.loadError.empty())
    {
      ExpectLoaded(result);
      EXPECT_EQ(result.sample.left.size(), c.frames);
    }
    else
    {
      ExpectLoadFailure(result, c.loadError);
    }
  }
}

} // namespace
