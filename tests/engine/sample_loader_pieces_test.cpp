// A file is read a piece at a time and each piece split into the two
// channels by grouped loops: a long file loads exactly as one plain read of
// the whole file split afterwards, and the checks of every sample (too loud,
// not a finite number) hold wherever the sample lies among the pieces and
// groups.
#include "engine/sample_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using mokan::test::TempDir;
using mokan::test::TestChannels;
using mokan::test::WriteTestAudioFile;

const std::string kLevelText = "Audio file level too high (samples beyond +24 dBFS)";

// Channel ch of a test signal: a different tone and noise on every channel.
std::vector<float> Channel(int ch, int frames)
{
  std::vector<float> x(static_cast<size_t>(frames));
  uint32_t state = 7u + static_cast<uint32_t>(ch);
  for (int i = 0; i < frames; ++i)
  {
    state = state * 1664525u + 1013904223u;
    const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    x[static_cast<size_t>(i)] = 0.4f * std::sin(0.01f * static_cast<float>((ch + 1) * i)) + 0.3f * noise;
  }
  return x;
}

// The first two channels (a mono file's one channel twice) of one plain
// sf_readf_float of the whole file.
std::vector<std::vector<float>> PlainRead(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return {};
  std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
  const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  std::vector<std::vector<float>> channels(2);
  for (sf_count_t i = 0; i < read; ++i)
  {
    channels[0].push_back(interleaved[static_cast<size_t>(i * info.channels)]);
    channels[1].push_back(interleaved[static_cast<size_t>(i * info.channels + (info.channels > 1 ? 1 : 0))]);
  }
  return channels;
}

bool BitIdentical(const std::vector<float>& a, const std::vector<float>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(SampleLoaderPieces, ALongFileLoadsAsOnePlainReadOfTheWholeFile)
{
  struct Case
  {
    const char* name;
    int format;
    int channels;
  };
  // Several pieces of 64 KiB, and a last one that ends inside a group.
  constexpr int kFrames = 50007;
  TempDir dir;
  for (const Case& c : {Case{"24-bit stereo WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
                        Case{"16-bit mono AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1},
                        Case{"float WAV, three channels", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3}})
  {
    SCOPED_TRACE(c.name);
    TestChannels written;
    for (int ch = 0; ch < c.channels; ++ch)
      written.push_back(Channel(ch, kFrames));
    const std::string path = dir.file("long.wav");
    ASSERT_TRUE(WriteTestAudioFile(path, c.format, written, 48000));

    const auto expected = PlainRead(path);
    ASSERT_EQ(expected[0].size(), static_cast<size_t>(kFrames));
    const mokan::SampleLoadResult result = mokan::LoadSample(path);
    ASSERT_TRUE(result.success) << result.errorMessage;
    EXPECT_TRUE(BitIdentical(result.sample.left, expected[0]));
    EXPECT_TRUE(BitIdentical(result.sample.right, expected[1]));
  }
}

TEST(SampleLoaderPieces, EverySampleIsCheckedWhereverItLies)
{
  struct Case
  {
    const char* name;
    int channels;
    int frames;
    int frame;   // where the odd sample lies
    int channel; // in which channel: 0 or 1
  };
  const Case cases[] = {
      {"stereo, early in a group", 2, 100, 5, 0},
      {"stereo, right channel at a group's end", 2, 100, 15, 1},
      {"stereo, in the frames after the last group", 2, 100, 98, 1},
      {"stereo, in the second piece", 2, 9000, 8195, 1},
      {"mono, in a group", 1, 100, 33, 0},
      {"three channels, second channel", 3, 100, 40, 1},
  };
  TempDir dir;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TestChannels written(static_cast<size_t>(c.channels), std::vector<float>(static_cast<size_t>(c.frames), 0.25f));
    const std::string path = dir.file("odd.wav");

    // Beyond +24 dBFS: the file is refused.
    written[static_cast<size_t>(c.channel)][static_cast<size_t>(c.frame)] = -17.0f;
    ASSERT_TRUE(WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, written, 44100));
    mokan::SampleLoadResult result = mokan::LoadSample(path);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorMessage, kLevelText);

    // Not a finite number: read as silence, everything else as it is.
    written[static_cast<size_t>(c.channel)][static_cast<size_t>(c.frame)] = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, written, 44100));
    result = mokan::LoadSample(path);
    ASSERT_TRUE(result.success) << result.errorMessage;
    const std::vector<float> untouched(static_cast<size_t>(c.frames), 0.25f);
    std::vector<float> silenced = untouched;
    silenced[static_cast<size_t>(c.frame)] = 0.0f;
    // Only the first two channels are kept; a mono file's one fills both.
    EXPECT_EQ(result.sample.left, c.channel == 0 ? silenced : untouched);
    EXPECT_EQ(result.sample.right, c.channel == 1 || c.channels == 1 ? silenced : untouched);
  }
}

} // namespace
