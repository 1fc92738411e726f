// Trim changes through the headless host: clamping against the loaded
// sample, the hand-over to the engine and the trim job's pending hit, the
// newest hand-over winning over a slower job, the editor's trim and release
// commits, a host change made on the audio thread, and the committed range
// read together with the hit in use.
#include "tests/plugin/sample_jobs_test_support.h"

#include "tests/plugin/plugin_test_support.h"

#include <gtest/gtest.h>

#include <thread>

using mokan_test::WaitForSampleJobs;
using mokan_test::WriteConstantWav;
using Access = SampleJobsTestAccess;
using Notification = iplug::HeadlessHost::HostNotification;

namespace {

// A plug-in at 48 kHz with a loaded sample whose jobs have finished.
class TrimJobTest : public ::testing::Test
{
protected:
  void SetUp() override { host.Reset(48000.0, 64); }

  void Load(int frames, int rate)
  {
    plug.LoadSampleFromFile(WriteConstantWav(dir, "hit.wav", frames, rate, 2, 0.5f).c_str(), false);
    ASSERT_TRUE(WaitForSampleJobs(plug));
    ASSERT_NE(Access::SourceSample(plug), nullptr);
  }

  // "Trim Start" or "Trim End" changed from the editor: stored, then the hook.
  void SetTrimFromUI(int paramIdx, double ms)
  {
    host.SetParamFromUI(paramIdx, plug.GetParam(paramIdx)->ToNormalized(ms));
    ASSERT_TRUE(WaitForSampleJobs(plug));
  }

  // Lets the player take up the pending hit with a riser of its version.
  void TakeUpPendingHit()
  {
    const Access::Pending pending = Access::PendingHit(plug);
    MOKANTestAccess::PublishRiser(plug, mokan_test::MakeRiser(4800, 4000, 100, 0.1f, pending.version, 48000.0));
    host.ProcessBlock(0);
  }

  mokan::test::TempDir dir;
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host{plug};
};

} // namespace

TEST_F(TrimJobTest, TrimBeyondTheSampleIsPulledBackAndLeavesItsLast480Frames)
{
  Load(48000, 48000);
  mokan_test::OpenTestEditor(plug);
  const int versionBefore = Access::LatestVersion(plug);

  SetTrimFromUI(kParamTrimStart, 5000.0);

  EXPECT_DOUBLE_EQ(plug.GetParam(kParamTrimStart)->Value(), 990.0);
  EXPECT_NEAR(mokan_test::ShownParamValue(plug, kParamTrimStart), 990.0, 1e-6) << "the editor follows";
  const Access::EngineInput engine = Access::Engine(plug);
  EXPECT_DOUBLE_EQ(engine.trimStartMs, 990.0);
  EXPECT_DOUBLE_EQ(engine.trimEndMs, 0.0);
  EXPECT_EQ(Access::LatestVersion(plug), versionBefore + 1);
  const Access::Pending pending = Access::PendingHit(plug);
  ASSERT_NE(pending.sample, nullptr);
  EXPECT_EQ(pending.version, versionBefore + 1);
  EXPECT_EQ(pending.startFrame, 48000 - 480);
  EXPECT_EQ(pending.endFrame, 48000);
  EXPECT_EQ(pending.edgeFadeFrames, 240) << "the player fades the region's edges over 5 ms";
  EXPECT_EQ(pending.sample, Access::SourceSample(plug)) << "at the host's rate the hit is the loaded sample itself";
  EXPECT_FLOAT_EQ(pending.sample->left[47520], 0.5f) << "and stays as loaded";
  EXPECT_FLOAT_EQ(pending.sample->left[47999], 0.5f);
}

TEST_F(TrimJobTest, TrimWithinHalfAMillisecondOfItsCutIsPassedOnUnchanged)
{
  host.Reset(1000.0, 64);
  Load(1000, 1000);
  SetTrimFromUI(kParamTrimStart, 10.3);

  EXPECT_DOUBLE_EQ(plug.GetParam(kParamTrimStart)->Value(), 10.3);
  EXPECT_DOUBLE_EQ(Access::Engine(plug).trimStartMs, 10.3) << "not replaced by the 10 ms the cut makes";
  EXPECT_EQ(Access::PendingHit(plug).startFrame, 10);
}

TEST_F(TrimJobTest, ATrimAFewMillisecondsPastTheSampleIsPulledBackAndAOneFrameTrimIsKept)
{
  const struct
  {
    const char* what;
    int rate; // of the sample and the host
    int paramIdx;
    double requestedMs;
    double keptMs;  // in the parameter and handed to the engine
    int startFrame; // of the pending hit's region
    int endFrame;
  } cases[] = {
      // One second at 48 kHz allows cuts of 990 ms; 3 ms more is pulled back.
      {"start 3 ms too long", 48000, kParamTrimStart, 993.0, 990.0, 47520, 48000},
      {"end 2.6 ms too long", 48000, kParamTrimEnd, 992.6, 990.0, 0, 480},
      {"start 0.4 ms too long", 48000, kParamTrimStart, 990.4, 990.4, 47520, 48000},
      // At 1000 Hz one frame is a whole millisecond, well beyond the 0.5 ms
      // a trim may differ from its cut: the cut of one frame stays.
      {"start of one frame", 1000, kParamTrimStart, 1.0, 1.0, 1, 1000},
      {"end of one frame", 1000, kParamTrimEnd, 1.0, 1.0, 0, 999},
      {"start 2 ms too long at 1000 Hz", 1000, kParamTrimStart, 992.0, 990.0, 990, 1000},
  };
  mokan_test::OpenTestEditor(plug);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    host.Reset(c.rate, 64);
    Load(c.rate, c.rate); // one second; the trims start at 0

    SetTrimFromUI(c.paramIdx, c.requestedMs);

    const int otherIdx = c.paramIdx == kParamTrimStart ? kParamTrimEnd : kParamTrimStart;
    EXPECT_NEAR(plug.GetParam(c.paramIdx)->Value(), c.keptMs, 1e-9);
    if (c.keptMs != c.requestedMs)
    {
      EXPECT_NEAR(mokan_test::ShownParamValue(plug, c.paramIdx), c.keptMs, 1e-6) << "the editor follows";
    }
    EXPECT_EQ(plug.GetParam(otherIdx)->Value(), 0.0);
    const Access::EngineInput engine = Access::Engine(plug);
    EXPECT_NEAR(c.paramIdx == kParamTrimStart ? engine.trimStartMs : engine.trimEndMs, c.keptMs, 1e-9);
    EXPECT_EQ(c.paramIdx == kParamTrimStart ? engine.trimEndMs : engine.trimStartMs, 0.0);
    const Access::Pending pending = Access::PendingHit(plug);
    ASSERT_NE(pending.sample, nullptr);
    EXPECT_EQ(pending.startFrame, c.startFrame);
    EXPECT_EQ(pending.endFrame, c.endFrame);
  }
}

TEST_F(TrimJobTest, WithoutASampleATrimChangeOnlyChangesTheParameter)
{
  const Access::EngineInput before = Access::Engine(plug);
  SetTrimFromUI(kParamTrimEnd, 250.0);

  EXPECT_EQ(plug.GetParam(kParamTrimEnd)->Value(), 250.0);
  const Access::EngineInput after = Access::Engine(plug);
  EXPECT_EQ(after.sampleVersion, before.sampleVersion);
  EXPECT_EQ(after.trimEndMs, 0.0);
  EXPECT_EQ(Access::PendingHit(plug).sample, nullptr);
}

TEST_F(TrimJobTest, OfTwoTrimJobsFinishingInReverseOrderOnlyTheNewerLeavesItsHit)
{
  Load(48000, 48000);
  // The first change's job, as it was requested; it is run again below as if
  // it had only now finished, after the second change's job.
  SetTrimFromUI(kParamTrimStart, 100.0);
  const int firstVersion = Access::LatestVersion(plug);
  const mokan::TrimRequest firstRequest{Access::SourceSample(plug), 100.0, 0.0, 48000.0, firstVersion};

  SetTrimFromUI(kParamTrimStart, 200.0);
  const Access::Pending second = Access::PendingHit(plug);
  ASSERT_EQ(second.version, firstVersion + 1);
  ASSERT_EQ(second.startFrame, 9600);

  Access::RunTrimJob(plug, firstRequest);
  const Access::Pending after = Access::PendingHit(plug);
  EXPECT_EQ(after.sample, second.sample);
  EXPECT_EQ(after.version, second.version);
  EXPECT_EQ(after.startFrame, 9600);
}

TEST_F(TrimJobTest, CommitTrimParametersIsTwoGesturesAndTwoHandOvers)
{
  Load(48000, 48000);
  mokan_test::OpenTestEditor(plug);
  host.ClearHostNotifications();
  const int versionBefore = Access::LatestVersion(plug);

  plug.CommitTrimParameters(100.0, 200.0);
  ASSERT_TRUE(WaitForSampleJobs(plug));

  const auto& sent = host.GetHostNotifications();
  ASSERT_EQ(sent.size(), 6u);
  const Notification::EKind kinds[] = {Notification::kBeginEdit, Notification::kPerformEdit, Notification::kEndEdit};
  for (size_t i = 0; i < 6; ++i)
  {
    EXPECT_EQ(sent[i].kind, kinds[i % 3]) << i;
    EXPECT_EQ(sent[i].paramIdx, i < 3 ? kParamTrimStart : kParamTrimEnd) << i;
  }
  EXPECT_DOUBLE_EQ(sent[1].normalizedValue, 100.0 / 30000.0);
  EXPECT_DOUBLE_EQ(sent[4].normalizedValue, 200.0 / 30000.0);

  EXPECT_EQ(plug.GetParam(kParamTrimStart)->Value(), 100.0);
  EXPECT_EQ(plug.GetParam(kParamTrimEnd)->Value(), 200.0);
  EXPECT_EQ(Access::LatestVersion(plug), versionBefore + 2) << "new start with old end, then both new";
  const Access::Pending pending = Access::PendingHit(plug);
  EXPECT_EQ(pending.version, versionBefore + 2);
  EXPECT_EQ(pending.startFrame, 4800);
  EXPECT_EQ(pending.endFrame, 48000 - 9600);
  const Access::EngineInput engine = Access::Engine(plug);
  EXPECT_EQ(engine.trimStartMs, 100.0);
  EXPECT_EQ(engine.trimEndMs, 200.0);
}

TEST_F(TrimJobTest, CommitTrimParametersWithoutAnEditorDoesNothing)
{
  Load(48000, 48000);
  host.ClearHostNotifications();
  const int versionBefore = Access::LatestVersion(plug);

  plug.CommitTrimParameters(100.0, 200.0);

  EXPECT_TRUE(host.GetHostNotifications().empty());
  EXPECT_EQ(plug.GetParam(kParamTrimStart)->Value(), 0.0);
  EXPECT_EQ(plug.GetParam(kParamTrimEnd)->Value(), 0.0);
  EXPECT_EQ(Access::LatestVersion(plug), versionBefore);
  EXPECT_EQ(Access::RunningJobs(plug), 0);
}

TEST_F(TrimJobTest, CommitRiserReleaseClampsAndSetsTheFixedReleaseWithoutAGesture)
{
  Access::SetBeatTail(plug, true);
  host.ClearHostNotifications();

  plug.CommitRiserRelease(650.0);

  EXPECT_EQ(plug.GetParam(kParamRiserRelease)->Value(), 500.0);
  const Access::EngineInput engine = Access::Engine(plug);
  EXPECT_EQ(engine.releaseMs, 500.0);
  EXPECT_EQ(engine.transitionMode, mokan::kTransitionFixedRelease);
  EXPECT_FALSE(Access::BeatTail(plug));
  const auto& sent = host.GetHostNotifications();
  ASSERT_EQ(sent.size(), 1u) << "the value only, no begin or end";
  EXPECT_EQ(sent[0].kind, Notification::kPerformEdit);
  EXPECT_EQ(sent[0].paramIdx, kParamRiserRelease);
  EXPECT_DOUBLE_EQ(sent[0].normalizedValue, 1.0);
}

TEST_F(TrimJobTest, ReleaseChangedByTheHostLeavesTransitionAndEngineAlone)
{
  Access::SetBeatTail(plug, true);
  host.QueueHostParamChange(kParamRiserRelease, 0.2);
  host.ProcessBlock(16);

  EXPECT_EQ(plug.GetParam(kParamRiserRelease)->Value(), 100.0);
  EXPECT_TRUE(Access::BeatTail(plug));
  EXPECT_EQ(Access::Engine(plug).releaseMs, 50.0);

  host.SetParamFromUI(kParamRiserRelease, 0.3); // the editor's change clears the flag
  EXPECT_FALSE(Access::BeatTail(plug));
  EXPECT_EQ(Access::Engine(plug).releaseMs, 50.0) << "only the commit reaches the engine";
}

TEST_F(TrimJobTest, TrimChangeOnTheAudioThreadIsHandedToTheMainThread)
{
  Load(48000, 48000);
  const int versionBefore = Access::LatestVersion(plug);

  host.QueueHostParamChange(kParamTrimEnd, plug.GetParam(kParamTrimEnd)->ToNormalized(300.0));
  std::thread audio([this] { host.ProcessBlock(64); });
  audio.join();

  EXPECT_EQ(plug.GetParam(kParamTrimEnd)->Value(), 300.0);
  EXPECT_TRUE(Access::TrimChangeDeferred(plug));
  EXPECT_EQ(Access::Engine(plug).trimEndMs, 0.0) << "the audio thread does not call the engine";
  EXPECT_EQ(Access::LatestVersion(plug), versionBefore);
  EXPECT_EQ(Access::RunningJobs(plug), 0) << "nor start a job";

  plug.RunDeferredHandOvers(); // the main thread's next idle tick
  ASSERT_TRUE(WaitForSampleJobs(plug));
  EXPECT_FALSE(Access::TrimChangeDeferred(plug));
  EXPECT_EQ(Access::Engine(plug).trimEndMs, 300.0);
  EXPECT_EQ(Access::LatestVersion(plug), versionBefore + 1);
  EXPECT_EQ(Access::PendingHit(plug).endFrame, 48000 - 14400);

  plug.RunDeferredHandOvers();
  EXPECT_EQ(Access::LatestVersion(plug), versionBefore + 1) << "taken up once";
}

TEST_F(TrimJobTest, HostRateChangeHandsTheSampleOverAgainWithAHitAtTheNewRate)
{
  // Loaded before the host's first reset would have been at 44.1 kHz; here
  // the host moves from 48 kHz to 96 kHz after the load.
  Load(48000, 48000);
  SetTrimFromUI(kParamTrimStart, 100.0);
  TakeUpPendingHit();
  const int versionBefore = Access::LatestVersion(plug);

  host.Reset(48000.0, 128); // same rate, new block size: nothing to do
  plug.RunDeferredHandOvers();
  EXPECT_EQ(Access::LatestVersion(plug), versionBefore);

  host.Reset(96000.0, 128);
  plug.RunDeferredHandOvers();
  ASSERT_TRUE(WaitForSampleJobs(plug));

  EXPECT_EQ(Access::LatestVersion(plug), versionBefore + 1);
  EXPECT_EQ(Access::Engine(plug).sampleVersion, versionBefore + 1);
  EXPECT_EQ(Access::Engine(plug).trimStartMs, 100.0);
  const Access::Pending pending = Access::PendingHit(plug);
  ASSERT_NE(pending.sample, nullptr);
  EXPECT_EQ(pending.version, versionBefore + 1);
  EXPECT_EQ(pending.sample->sampleRate, 96000.0);
  EXPECT_EQ(pending.startFrame, 9600);
  EXPECT_EQ(pending.endFrame, 96000);

  // The riser of the old version no longer goes with any hit; the new one
  // takes the new hit with it.
  TakeUpPendingHit();
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), pending.sample);
  EXPECT_EQ(MOKANTestAccess::CommittedVersion(plug), versionBefore + 1);

  plug.RunDeferredHandOvers();
  EXPECT_EQ(Access::LatestVersion(plug), versionBefore + 1) << "one hand-over per rate change";
}

TEST_F(TrimJobTest, LoadBeforeTheFirstResetIsBuiltAgainAtTheHostRate)
{
  MOKAN fresh{iplug::InstanceInfo{}};
  iplug::HeadlessHost freshHost{fresh};
  fresh.LoadSampleFromFile(WriteConstantWav(dir, "early.wav", 4410, 44100, 1, 0.5f).c_str(), true);
  ASSERT_TRUE(WaitForSampleJobs(fresh));
  ASSERT_EQ(Access::PendingHit(fresh).sample->sampleRate, 44100.0);

  freshHost.Reset(48000.0, 64);
  fresh.RunDeferredHandOvers();
  ASSERT_TRUE(WaitForSampleJobs(fresh));
  const Access::Pending pending = Access::PendingHit(fresh);
  ASSERT_NE(pending.sample, nullptr);
  EXPECT_EQ(pending.sample->sampleRate, 48000.0);
  EXPECT_EQ(pending.sample->left.size(), 4800u);
  EXPECT_EQ(pending.version, Access::Engine(fresh).sampleVersion);
}

TEST_F(TrimJobTest, ARateChangeWhileTheFileIsReadNeverOffersAHitAtTheOldRate)
{
  host.Reset(44100.0, 64);
  mokan_test::HeldSampleFile held(plug, dir, "held.wav");
  plug.LoadSampleFromFile(held.path().c_str(), true);
  // The host prepares at 48 kHz while the file is still being read, and
  // runs the tick that follows a reset: there is no sample to hand over yet.
  host.Reset(48000.0, 64);
  plug.RunDeferredHandOvers();
  ASSERT_TRUE(held.Feed(mokan_test::ConstantWavBytes(4410, 44100, 1, 0.5f)));
  ASSERT_TRUE(WaitForSampleJobs(plug));

  const Access::Pending offered = Access::PendingHit(plug);
  EXPECT_EQ(offered.sample, nullptr) << "a hit built at 44.1 kHz is not offered to a 48 kHz host";

  plug.RunDeferredHandOvers();
  ASSERT_TRUE(WaitForSampleJobs(plug));
  const Access::Pending pending = Access::PendingHit(plug);
  ASSERT_NE(pending.sample, nullptr);
  EXPECT_EQ(pending.sample->sampleRate, 48000.0);
  EXPECT_EQ(pending.sample->left.size(), 4800u);
  EXPECT_EQ(pending.version, Access::Engine(plug).sampleVersion);
}

TEST_F(TrimJobTest, AHitWaitingForItsRiserAtARateChangeIsNotTakenUp)
{
  Load(48000, 48000);
  const Access::Pending waiting = Access::PendingHit(plug);
  ASSERT_NE(waiting.sample, nullptr);
  // Its riser, rendered at the old rate, is ready; the hit at the new rate
  // cannot be built (no job can start), so nothing new arrives.
  MOKANTestAccess::PublishRiser(plug, mokan_test::MakeRiser(4800, 4000, 100, 0.1f, waiting.version, 48000.0));
  Access::RefuseNewJobs(plug);

  host.Reset(96000.0, 64);
  plug.RunDeferredHandOvers();
  host.ProcessBlock(64);

  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), nullptr) << "the 48 kHz pair never plays at 96 kHz";
  EXPECT_EQ(MOKANTestAccess::Riser(plug), nullptr);
}

TEST_F(TrimJobTest, TrimJobThatCannotStartIsSkipped)
{
  Load(48000, 48000);
  const Access::Pending before = Access::PendingHit(plug);
  Access::RefuseNewJobs(plug);

  SetTrimFromUI(kParamTrimStart, 100.0);

  EXPECT_EQ(Access::Engine(plug).trimStartMs, 100.0) << "the engine still gets the trims";
  const Access::Pending after = Access::PendingHit(plug);
  EXPECT_EQ(after.sample, before.sample);
  EXPECT_EQ(after.version, before.version);
}

TEST_F(TrimJobTest, CommittedRangeBelongsToTheHitInUseOnly)
{
  Load(48000, 48000);
  SetTrimFromUI(kParamTrimEnd, 100.0);
  const Access::Pending pending = Access::PendingHit(plug);
  EXPECT_EQ(plug.GetCommittedTrimRangeForSample(pending.sample).endFrame, 0) << "not yet in use";

  TakeUpPendingHit();
  const mokan::TrimRangeFrames range = plug.GetCommittedTrimRangeForSample(pending.sample);
  EXPECT_EQ(range.startFrame, 0);
  EXPECT_EQ(range.endFrame, 48000 - 4800);

  auto emptySample = std::make_shared<mokan::SampleData>();
  emptySample->sampleRate = 48000.0;
  auto noRate = std::make_shared<mokan::SampleData>(*pending.sample);
  noRate->sampleRate = 0.0;
  const std::shared_ptr<mokan::SampleData> unusable[] = {nullptr, emptySample, noRate,
                                                         mokan_test::MakeHit(4800, 0.5f)};
  for (const auto& sample : unusable)
  {
    const mokan::TrimRangeFrames none = plug.GetCommittedTrimRangeForSample(sample);
    EXPECT_EQ(none.startFrame, 0);
    EXPECT_EQ(none.endFrame, 0);
  }

  plug.ClearLoadedSampleState();
  EXPECT_EQ(plug.GetCommittedTrimRangeForSample(pending.sample).endFrame, 0) << "cleared with the hit";
}
