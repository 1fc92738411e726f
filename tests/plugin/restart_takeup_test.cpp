// A note that (re)starts playback plays the riser from its first frame, so a
// finished riser is taken up there too, with its hit: notes pressed again
// faster than one voice lasts hear a new sample from the first press after
// its riser is ready.
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/sample_jobs_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace mokan_test;

namespace {

constexpr float kOldLevel = 0.1f;
constexpr float kNewLevel = 0.2f;

class RestartTakeUpTest : public ::testing::Test
{
protected:
  // The old riser and hit play; a riser for a new sample is finished and
  // waits with its hit.
  void SetUp() override
  {
    rig.Load(MakeRiser(2000, 1800, 10, kOldLevel, 0), oldHit);
    oldRiser = MOKANTestAccess::Riser(plug);
    rig.NoteOn(0);
    rig.host.ProcessBlock(64);
    ASSERT_GE(MOKANTestAccess::RiserPos(plug), 0);
    newVersion = rig.nextVersion++;
    newRiser = MakeRiser(2000, 1800, 10, kNewLevel, newVersion);
    MOKANTestAccess::SetPendingSample(plug, newHit, 0, 500, newVersion);
    MOKANTestAccess::PublishRiser(plug, newRiser);
    rig.host.ProcessBlock(64);
    ASSERT_EQ(MOKANTestAccess::Riser(plug), oldRiser) << "nothing is switched while the voice plays";
  }

  PlayerRig rig;
  MOKAN& plug = *rig.plug;
  std::shared_ptr<mokan::SampleData> oldHit = MakeHit(500, 0.5f);
  std::shared_ptr<mokan::SampleData> newHit = MakeHit(500, -0.5f);
  std::shared_ptr<mokan::RiserData> oldRiser;
  std::shared_ptr<mokan::RiserData> newRiser;
  int newVersion = 0;
};

} // namespace

TEST_F(RestartTakeUpTest, ANoteOffAndNoteOnInOneBlockTakeTheNewRiserUpAtTheNoteOn)
{
  rig.NoteOff(10);
  rig.NoteOn(20);
  const std::vector<double> out = rig.RenderLeft(64);

  EXPECT_EQ(MOKANTestAccess::Riser(plug), newRiser);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), newHit);
  EXPECT_EQ(MOKANTestAccess::CommittedVersion(plug), newVersion);
  EXPECT_FALSE(MOKANTestAccess::RiserReady(plug));
  // Before the note the old riser still sounds; from the note on the new one,
  // from its first frame.
  EXPECT_NEAR(out[5] / out[30], kOldLevel / kNewLevel, 1e-6);
  EXPECT_EQ(MOKANTestAccess::RiserPos(plug), 64 - 20);
}

TEST_F(RestartTakeUpTest, ANoteOnWhileTheVoicePlaysTakesTheNewRiserUp)
{
  rig.NoteOn(7);
  rig.host.ProcessBlock(64);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), newRiser);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), newHit);
  EXPECT_EQ(MOKANTestAccess::RiserPos(plug), 64 - 7);
}

TEST_F(RestartTakeUpTest, APreviewStartTakesTheNewRiserUp)
{
  ASSERT_TRUE(plug.PushPreviewCommand({kPreviewStart, 60, 100}));
  rig.host.ProcessBlock(64);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), newRiser);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), newHit);
  EXPECT_EQ(MOKANTestAccess::RiserPos(plug), 64);
}

TEST_F(RestartTakeUpTest, TheRestOfTheRuleStays)
{
  // A riser of another version still waits at a note, and a note-off takes
  // nothing up.
  auto otherVersion = MakeRiser(2000, 1800, 10, 0.3f, newVersion + 5);
  MOKANTestAccess::PublishRiser(plug, otherVersion);
  rig.NoteOff(3);
  rig.host.ProcessBlock(64);
  rig.NoteOn(0);
  rig.host.ProcessBlock(64);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), oldRiser);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), oldHit);
  EXPECT_TRUE(MOKANTestAccess::RiserReady(plug)) << "the riser stays announced";
}

// Through the load job and the real engine: a note every 500 ms, each
// pressed while the previous voice still plays.
TEST(RestartTakeUp, NotesEvery500MsHearANewSampleFromTheFirstPressAfterItsRiserIsReady)
{
  constexpr double kRate = 44100.0;
  constexpr int kBlock = 441;
  constexpr int kBlocksPerPress = 50; // 500 ms
  mokan::test::TempDir dir;
  PlayerRig rig(kRate, kBlock);
  MOKAN& plug = *rig.plug;
  plug.GetParam(kParamRiserLength)->Set(2.0); // 1 beat at 120 BPM: a voice lasts longer than 500 ms
  rig.host.SetTempo(120.0);

  const auto pressAndPlay = [&] {
    rig.NoteOn(0);
    for (int b = 0; b < kBlocksPerPress; ++b)
      rig.host.ProcessBlock(kBlock);
  };
  const auto waitForRender = [&] {
    return WaitUntil([&] { return !MOKANTestAccess::Engine(plug).hasPendingRender() ||
                                  MOKANTestAccess::RiserReady(plug); });
  };

  plug.LoadSampleFromFile(WriteConstantWav(dir, "first.wav", 22050, 44100, 1, 0.5f).c_str(), false);
  ASSERT_TRUE(WaitForSampleJobs(plug));
  ASSERT_TRUE(waitForRender());
  pressAndPlay();
  ASSERT_EQ(MOKANTestAccess::PlaybackSample(plug)->fileName, "first.wav");

  plug.LoadSampleFromFile(WriteConstantWav(dir, "second.wav", 22050, 44100, 1, -0.5f).c_str(), false);
  ASSERT_TRUE(WaitForSampleJobs(plug));
  const int secondVersion = SampleJobsTestAccess::LatestVersion(plug);
  const auto secondRiserReady = [&] {
    const auto latest = MOKANTestAccess::Engine(plug).latestRiser();
    return MOKANTestAccess::RiserReady(plug) && latest != nullptr && latest->sampleVersion == secondVersion;
  };

  bool readyBeforePress = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!readyBeforePress && std::chrono::steady_clock::now() < deadline)
  {
    readyBeforePress = secondRiserReady();
    ASSERT_TRUE(MOKANTestAccess::RiserPos(plug) >= 0 || MOKANTestAccess::HitPos(plug) >= 0)
        << "each press comes while the voice still plays";
    pressAndPlay();
    if (!readyBeforePress)
    {
      EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug)->fileName, "first.wav");
      std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the render runs in real time
    }
  }
  ASSERT_TRUE(readyBeforePress) << "the second riser was never rendered";
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug)->fileName, "second.wav");
  EXPECT_EQ(MOKANTestAccess::Riser(plug)->sampleVersion, secondVersion);
  EXPECT_FALSE(plug.HasPendingRender());
}
