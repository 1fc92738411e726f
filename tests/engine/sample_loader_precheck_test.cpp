// The pre-check that the editor runs on the UI thread never opens a file with
// the audio library, whose open of a hostile header can take a noticeable
// time; the load job's LoadSample still opens it and gives the same answer as
// before. The test program is linked with the library's open wrapped, so each
// open is counted here.
#include "engine/sample_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::atomic<int> gLibraryOpens{0};

} // namespace

extern "C" SNDFILE* __real_sf_open_virtual(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* userData);

extern "C" SNDFILE* __wrap_sf_open_virtual(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* userData)
{
  ++gLibraryOpens;
  return __real_sf_open_virtual(io, mode, info, userData);
}

namespace {

using mokan::test::TempDir;
using mokan::test::TestChannels;

const std::string kUnreadableText =
    "MOKAN supports uncompressed WAV and AIFF only. The selected file could not be read.";

std::vector<std::uint8_t> WithId3TagInFront(const std::vector<std::uint8_t>& bytes)
{
  const std::uint8_t emptyTag[] = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}; // an empty ID3v2.4 tag
  std::vector<std::uint8_t> tagged(std::size(emptyTag) + bytes.size());
  std::copy(std::begin(emptyTag), std::end(emptyTag), tagged.begin());
  std::copy(bytes.begin(), bytes.end(), tagged.begin() + std::size(emptyTag));
  return tagged;
}

TEST(SampleLoaderPreCheck, TheCommentChunkAiffIsCheckedWithoutTheLibraryAndTheLoadStillRefusesIt)
{
  TempDir dir;
  const std::string path = dir.file("comments.aiff");
  ASSERT_TRUE(mokan::test::WriteBytesToFile(path, mokan::test::BuildAiffWithCommentChunk()));

  gLibraryOpens = 0;
  EXPECT_EQ(mokan::GetAudioFileLoadError(path), "") << "it starts like an AIFF file; the load decides";
  EXPECT_EQ(gLibraryOpens.load(), 0);

  const mokan::SampleLoadResult result = mokan::LoadSample(path);
  EXPECT_EQ(gLibraryOpens.load(), 1);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.errorMessage, "Failed to open audio file: " + path);
}

// Whatever the file, the pre-check's answer comes without the library; it
// refuses only files that the load refuses too, and lets every file that
// loads pass.
TEST(SampleLoaderPreCheck, NoFileIsOpenedWithTheLibraryAndNoFileThatLoadsIsRefused)
{
  TempDir dir;
  const TestChannels channels = {{0.25f, -0.25f}, {0.5f, -0.5f}};
  struct Written
  {
    const char* name;
    int format;
  };
  for (const Written& w : {Written{"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                           Written{"rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG},
                           Written{"rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24},
                           Written{"wave64.wav", SF_FORMAT_W64 | SF_FORMAT_FLOAT},
                           Written{"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                           Written{"mulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW},
                           Written{"flac.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}})
    ASSERT_TRUE(mokan::test::WriteTestAudioFile(dir.file(w.name), w.format, channels, 48000)) << w.name;
  mokan::test::RawWavFile wav;
  wav.data = {1, 2, 3, 4};
  ASSERT_TRUE(mokan::test::WriteBytesToFile(dir.file("id3.wav"), WithId3TagInFront(mokan::test::BuildRawWav(wav))));
  ASSERT_TRUE(mokan::test::WriteBytesToFile(dir.file("text.aif"), {'F', 'O', 'R', 'T', 'Y', ' ', 't', 'w', 'o', '!', '!', '!'}));

  for (const char* name : {"pcm16.wav", "rifx.wav", "rf64.wav", "wave64.wav", "pcm16.aiff", "mulaw.wav", "flac.wav",
                           "id3.wav", "text.aif"})
  {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    gLibraryOpens = 0;
    const std::string preCheck = mokan::GetAudioFileLoadError(path);
    EXPECT_EQ(gLibraryOpens.load(), 0);
    const mokan::SampleLoadResult result = mokan::LoadSample(path);
    if (result.success)
    {
      EXPECT_EQ(preCheck, "");
    }
    else if (!preCheck.empty())
    {
      EXPECT_EQ(result.errorMessage, "Failed to open audio file: " + path) << "refused by the pre-check: " << preCheck;
    }
    const bool refusedAtOnce = preCheck == kUnreadableText;
    EXPECT_EQ(refusedAtOnce, std::string(name) == "flac.wav" || std::string(name) == "text.aif");
  }
}

} // namespace
