// The sample load job through the headless host: what a load publishes,
// clamped trims, the newest request winning over slower or failing loads and
// over a clear, load errors with and without an editor, and destruction
// while a job still reads.
#include "tests/plugin/sample_jobs_test_support.h"

#include "engine/sample_loader.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/support/mutex_waiter.h"

#include "plugin/trim_clamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using mokan_test::HeldSampleFile;
using mokan_test::WaitForSampleJobs;
using mokan_test::WriteConstantWav;
using Access = SampleJobsTestAccess;

namespace {

// Each test gets its own temporary directory, plug-in and headless host; the host is reset to 48
// kHz with 64-frame blocks, so the resampling and fade counts below are computed at that rate.
class LoadJobTest : public ::testing::Test
{
protected:
  void SetUp() override { host.Reset(48000.0, 64); }

  // ASSERT_TRUE inside a void helper returns only from the helper, so a caller carries on after a
  // failed wait; the failure is still recorded.
  void LoadAndWait(const std::string& path, bool keepTrims)
  {
    plug.LoadSampleFromFile(path.c_str(), keepTrims);
    ASSERT_TRUE(WaitForSampleJobs(plug));
  }

  mokan::test::TempDir dir;
  // Declared before host, which takes it by reference, so the plug-in is constructed first and
  // destroyed last.
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host{plug};
};

} // namespace

TEST_F(LoadJobTest, LoadPublishesSampleHitAndLineAndResetsTheTrims)
{
  const std::string path = WriteConstantWav(dir, "kick.wav", 88200, 44100, 2, 0.25f);
  plug.GetParam(kParamTrimStart)->Set(100.0);
  plug.GetParam(kParamTrimEnd)->Set(200.0);
  // Sets the shown line to the very text this load will produce, so only its emptying, not a
  // changed text, can show that the load reset it.
  Access::SetShownSampleLine(plug, "kick.wav (44100 Hz, stereo, 2.0s)");

  // With keepTrims false, the trims and the loaded path change synchronously on this thread; the
  // sample, the status and the engine input change only once the job ends.
  plug.LoadSampleFromFile(path.c_str(), false);
  // At once, on the calling thread:
  EXPECT_EQ(plug.GetParam(kParamTrimStart)->Value(), 0.0);
  EXPECT_EQ(plug.GetParam(kParamTrimEnd)->Value(), 0.0);
  EXPECT_EQ(Access::LoadedPath(plug), path);
  ASSERT_TRUE(WaitForSampleJobs(plug));

  EXPECT_EQ(Access::State(plug), kSampleLoaded);
  const Access::Status status = Access::ReadStatus(plug);
  EXPECT_EQ(status.sampleLine, "kick.wav (44100 Hz, stereo, 2.0s)");
  EXPECT_EQ(status.shownSampleLine, "") << "emptied so that the idle handler writes the line again";
  EXPECT_FALSE(status.trimsPending) << "0 and 0 need no pull-back";
  EXPECT_EQ(status.loadError, "");

  // 88200 frames at 44100 Hz make the 2.0 s of the sample line.
  const auto source = Access::SourceSample(plug);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->sampleRate, 44100.0);
  EXPECT_EQ(source->left.size(), 88200u);

  const Access::EngineInput engine = Access::Engine(plug);
  // The engine is fed the very source pointer, not a copy, and the version the engine holds is the
  // latest one.
  EXPECT_EQ(engine.source, source) << "the engine renders from the same sample object";
  EXPECT_EQ(engine.trimStartMs, 0.0);
  EXPECT_EQ(engine.trimEndMs, 0.0);
  EXPECT_EQ(Access::LatestVersion(plug), engine.sampleVersion);

  // The pending hit: resampled to the host's rate, with its region's edges
  // to be faded by the player over 5 ms (240 frames at 48 kHz), waiting for
  // the riser of its version.
  const Access::Pending pending = Access::PendingHit(plug);
  ASSERT_NE(pending.sample, nullptr);
  // The file's 44.1 kHz differs from the host's 48 kHz, so the hit is a separate resampled object:
  // 2.0 s at 48000 Hz gives 96000 frames, all of them in the region because both trims are 0.
  EXPECT_NE(pending.sample, source);
  EXPECT_EQ(pending.version, engine.sampleVersion);
  EXPECT_EQ(pending.sample->sampleRate, 48000.0);
  const int frames = static_cast<int>(pending.sample->left.size());
  EXPECT_EQ(frames, 96000);
  EXPECT_EQ(pending.startFrame, 0);
  EXPECT_EQ(pending.endFrame, frames);
  // 5 ms at 48000 Hz is 0.005 × 48000 = 240 frames; the fade is left to the player, so the stored
  // values stay at 0.25.
  EXPECT_EQ(pending.edgeFadeFrames, 240);
  EXPECT_FLOAT_EQ(pending.sample->left[0], 0.25f) << "the hit itself is not faded";
  EXPECT_FLOAT_EQ(source->left[0], 0.25f) << "nor is the source";
}

// The file is already at the host's 48 kHz, so the pending hit is the source pointer itself: 9600
// frames, 0.2 s, all in the region, and the player's 240-frame edge fade changes neither end of
// the shared data.
TEST_F(LoadJobTest, SampleAtTheHostRateIsSharedNotCopied)
{
  const std::string path = WriteConstantWav(dir, "kick48.wav", 9600, 48000, 2, 0.25f);
  LoadAndWait(path, false);

  const auto source = Access::SourceSample(plug);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(Access::Engine(plug).source, source);
  const Access::Pending pending = Access::PendingHit(plug);
  EXPECT_EQ(pending.sample, source) << "one copy of the sample for the engine and the player";
  EXPECT_EQ(pending.startFrame, 0);
  EXPECT_EQ(pending.endFrame, 9600);
  EXPECT_EQ(pending.edgeFadeFrames, 240);
  EXPECT_FLOAT_EQ(source->left[0], 0.25f) << "the shared sample keeps its edges";
  EXPECT_FLOAT_EQ(source->right[9599], 0.25f);
}

TEST_F(LoadJobTest, KeptTrimsAreClampedToTheNewSample)
{
  // Trims as a restored state brings them; the parameter is pulled back only
  // when its clamped value lies more than 0.5 ms away.
  const struct
  {
    const char* name;
    int frames;
    int rate;
    double trimStartMs;
    double trimEndMs;
    // Whether a pull-back of the parameters is expected, which happens when a clamped trim lies
    // more than 0.5 ms from the value that was set.
    bool pending;
    // What the engine receives and, when pending, what the parameters will be pulled back to.
    double clampedStartMs;
    double clampedEndMs;
  } cases[] = {
    {"start beyond the sample", 48000, 48000, 5000.0, 0.0, true, 990.0, 0.0},
    {"end beyond the sample", 48000, 48000, 0.0, 5000.0, true, 0.0, 990.0},
    {"both beyond: the end keeps priority", 48000, 48000, 700.0, 900.0, true, 90.0, 900.0},
    {"within 0.5 ms of the cut made", 1000, 1000, 0.3, 0.0, false, 0.0, 0.0},
    {"start a few ms beyond the sample", 48000, 48000, 993.0, 0.0, true, 990.0, 0.0},
    {"end a few ms beyond the sample", 48000, 48000, 0.0, 992.6, true, 0.0, 990.0},
    {"one frame from each end at 1000 Hz", 1000, 1000, 1.0, 1.0, false, 1.0, 1.0},
    {"0.6 ms at 1000 Hz cuts one frame", 1000, 1000, 0.6, 0.0, false, 1.0, 0.0},
    {"exact", 48000, 48000, 250.0, 125.0, false, 250.0, 125.0},
  };
  // For example, 48000 frames at 48 kHz last 1000 ms, and a start of 5000 ms becomes 990 ms; with
  // 700 and 900 the end keeps 900 and the start drops to 90, and each pair leaves 10 ms. At 1000
  // Hz, 0.3 ms becomes 0 and 0.6 ms becomes 1.0, each within 0.5 ms, so neither is pending; 993
  // becomes 990, 3 ms away, so it is pending.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = WriteConstantWav(dir, std::string(c.name) + ".wav", c.frames, c.rate, 1, 0.5f);
    // Trims are set before a load with keepTrims true, as a restored state would bring them.
    plug.GetParam(kParamTrimStart)->Set(c.trimStartMs);
    plug.GetParam(kParamTrimEnd)->Set(c.trimEndMs);
    // Drops the pull-back request that the previous iteration left, so trimsPending reflects only
    // this load.
    Access::ClearTrimsPending(plug); // the previous case's request
    LoadAndWait(path, true);

    const Access::Status status = Access::ReadStatus(plug);
    EXPECT_EQ(status.trimsPending, c.pending);
    if (c.pending)
    {
      EXPECT_DOUBLE_EQ(status.pendingStartMs, c.clampedStartMs);
      EXPECT_DOUBLE_EQ(status.pendingEndMs, c.clampedEndMs);
    }
    const Access::EngineInput engine = Access::Engine(plug);
    EXPECT_DOUBLE_EQ(engine.trimStartMs, c.clampedStartMs) << "the engine gets the clamped trims";
    EXPECT_DOUBLE_EQ(engine.trimEndMs, c.clampedEndMs);
    // The job never writes the parameters: they keep their unclamped values until the idle handler
    // applies the pending trims.
    EXPECT_EQ(plug.GetParam(kParamTrimStart)->Value(), c.trimStartMs) << "the parameters wait for the idle handler";
  }
}

// A clamped start of 990 ms at 48000 Hz is 47520 frames, so the region runs from 47520 to 48000,
// the last 480 frames (10 ms).
TEST_F(LoadJobTest, RestoredTrimStartOf5000MsOnAOneSecondFileLeavesItsLast480Frames)
{
  const std::string path = WriteConstantWav(dir, "one-second.wav", 48000, 48000, 1, 0.5f);
  plug.GetParam(kParamTrimStart)->Set(5000.0);
  LoadAndWait(path, true);

  const Access::Pending pending = Access::PendingHit(plug);
  ASSERT_NE(pending.sample, nullptr);
  EXPECT_EQ(pending.startFrame, 48000 - 480);
  EXPECT_EQ(pending.endFrame, 48000);
  const Access::Status status = Access::ReadStatus(plug);
  EXPECT_TRUE(status.trimsPending);
  EXPECT_DOUBLE_EQ(status.pendingStartMs, 990.0);
  EXPECT_DOUBLE_EQ(status.pendingEndMs, 0.0);
}

// Lengths follow from frames over rate: 66150 / 44100 = 1.5 s and 48000 / 48000 = 1.0 s; one
// channel reads mono, two read stereo.
TEST_F(LoadJobTest, SampleLineNamesRateChannelsAndLength)
{
  const struct
  {
    std::string name;
    int channels;
    int frames;
    int rate;
    std::string line;
  } cases[] = {
    {"kick.wav", 1, 66150, 44100, "kick.wav (44100 Hz, mono, 1.5s)"},
    {"pad.wav", 2, 48000, 48000, "pad.wav (48000 Hz, stereo, 1.0s)"},
  };
  for (const auto& c : cases)
  {
    LoadAndWait(WriteConstantWav(dir, c.name, c.frames, c.rate, c.channels, 0.1f), false);
    EXPECT_EQ(Access::ReadStatus(plug).sampleLine, c.line);
  }
}

// The name is 1 + 150 × 2 = 301 bytes; keeping 256 would end on the first byte of the two-byte
// character at offsets 255 and 256, so that character is dropped whole and 255 bytes remain. The
// name alone overruns the limit, so nothing of the rate or length part appears.
TEST(SampleLine, LongLineIsCutTo256BytesAtACharacterBoundary)
{
  // One ASCII byte, then two-byte characters: byte 256 of the line falls in
  // the middle of one, which goes as a whole.
  mokan::SampleData sample;
  sample.fileName = "a";
  for (int i = 0; i < 150; ++i)
    sample.fileName += "\xC3\xA9"; // e with acute accent
  sample.left.assign(4800, 0.0f);
  sample.right.assign(4800, 0.0f);
  sample.sampleRate = 48000.0;
  sample.numChannels = 1;

  const std::string line = mokan::FormatSampleLine(sample);
  EXPECT_EQ(line.size(), 255u);
  EXPECT_EQ(line, sample.fileName.substr(0, 255));

  // Plain ASCII has no multi-byte character to split, so the cut lands at exactly 256 bytes.
  sample.fileName = std::string(300, 'x');
  EXPECT_EQ(mokan::FormatSampleLine(sample), std::string(256, 'x'));
}

// The slow file's open is held until Feed, so the fast load, requested second, publishes first;
// whether the older load then succeeds or fails, everything must stay as the fast load left it.
TEST_F(LoadJobTest, OnlyTheNewestOfTwoLoadsPublishesEvenWhenTheOlderFinishesLater)
{
  for (const bool olderSucceeds : {true, false})
  {
    SCOPED_TRACE(olderSucceeds ? "older load succeeds" : "older load fails");
    HeldSampleFile slow(plug, dir, olderSucceeds ? "slow-ok.wav" : "slow-bad.wav");
    const std::string fast = WriteConstantWav(dir, "fast.wav", 24000, 48000, 2, 0.5f);

    plug.LoadSampleFromFile(slow.path().c_str(), false);
    plug.LoadSampleFromFile(fast.c_str(), false);
    // The older job is still held in its open while the newer one publishes.
    ASSERT_TRUE(mokan_test::WaitUntil([this] { return Access::State(plug) == kSampleLoaded; }));
    const auto source = Access::SourceSample(plug);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->fileName, "fast.wav");
    const Access::Pending pendingBefore = Access::PendingHit(plug);
    const int versionBefore = Access::LatestVersion(plug);

    // Now the older job reads its file and finishes.
    ASSERT_TRUE(slow.Feed(olderSucceeds ? mokan_test::ConstantWavBytes(4800, 44100, 1, 0.9f)
                                        : std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}));
    // Only now does the older job get its data and finish; the checks below compare against the
    // snapshot taken before it.
    ASSERT_TRUE(WaitForSampleJobs(plug));

    EXPECT_EQ(Access::SourceSample(plug), source);
    EXPECT_EQ(Access::Engine(plug).source, source);
    EXPECT_EQ(Access::LatestVersion(plug), versionBefore);
    EXPECT_EQ(Access::Engine(plug).sampleVersion, versionBefore) << "the older job never reached the engine";
    EXPECT_EQ(Access::PendingHit(plug).sample, pendingBefore.sample);
    EXPECT_EQ(Access::State(plug), kSampleLoaded);
    const Access::Status status = Access::ReadStatus(plug);
    EXPECT_EQ(status.sampleLine, "fast.wav (48000 Hz, stereo, 0.5s)");
    EXPECT_EQ(status.loadError, "") << "a superseded failure reports nothing";
    EXPECT_EQ(Access::LoadedPath(plug), fast);
  }
}

// The check relies on reading glibc's mutex lock word to tell that the older job is blocked on the
// hand-over mutex, so it is skipped where that cannot be seen.
TEST_F(LoadJobTest, AnOlderLoadPastItsReadPublishesNothingWhenANewerRequestComes)
{
  if (!mokan::test::kCanSeeMutexWaiters)
    GTEST_SKIP() << "needs glibc's mutex lock word to see the load wait for the lock";
  // The older load reads its whole file and builds its copy at the host's
  // rate (a 44.1 kHz file for a 48 kHz host) while nothing supersedes it;
  // only then, while it waits to publish, does the newer request come.
  for (const bool olderSucceeds : {true, false})
  {
    SCOPED_TRACE(olderSucceeds ? "older load succeeds" : "older load fails");
    LoadAndWait(WriteConstantWav(dir, "before.wav", 4800, 48000, 2, 0.5f), false);
    const auto sourceBefore = Access::SourceSample(plug);
    const Access::Pending pendingBefore = Access::PendingHit(plug);
    const int versionBefore = Access::LatestVersion(plug);
    ASSERT_NE(sourceBefore, nullptr);

    HeldSampleFile older(plug, dir, olderSucceeds ? "older-ok.wav" : "older-bad.wav");
    plug.LoadSampleFromFile(older.path().c_str(), false);
    bool loadWaited = false;
    {
      // While this lock is held, the older job reads and resamples its 44100 frames (44.1 kHz for
      // a 48 kHz host) and then blocks on the lock before publishing; HasWaiter confirms that it
      // got that far.
      std::unique_lock<std::mutex> handOver(Access::HandOverMutex(plug));
      ASSERT_TRUE(older.Feed(olderSucceeds ? mokan_test::ConstantWavBytes(44100, 44100, 2, 0.9f)
                                           : std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}));
      loadWaited = mokan_test::WaitUntil([this] { return mokan::test::HasWaiter(Access::HandOverMutex(plug)); });
      // The newer request takes its number, as LoadSampleFromFile and
      // ClearLoadedSampleState do under this lock.
      Access::TakeNewRequestNumber(plug);
    }
    // Releasing the lock at the end of the block lets the older job go on, and it finds a request
    // number newer than its own, so it publishes neither its sample nor its error.
    ASSERT_TRUE(loadWaited) << "the older load never came to publish";
    ASSERT_TRUE(WaitForSampleJobs(plug));

    EXPECT_EQ(Access::SourceSample(plug), sourceBefore);
    EXPECT_EQ(Access::Engine(plug).source, sourceBefore) << "the older load never reached the engine";
    EXPECT_EQ(Access::Engine(plug).sampleVersion, versionBefore);
    EXPECT_EQ(Access::LatestVersion(plug), versionBefore);
    EXPECT_EQ(Access::PendingHit(plug).sample, pendingBefore.sample);
    EXPECT_EQ(Access::PendingHit(plug).version, pendingBefore.version);
    // No newer load was actually started, only its number was taken, so the state stays at Loading
    // from the older request and nothing moves it on.
    EXPECT_EQ(Access::State(plug), kSampleLoading) << "only the older request's own start changed the state";
    const Access::Status status = Access::ReadStatus(plug);
    EXPECT_EQ(status.sampleLine, "Loading...");
    EXPECT_EQ(status.loadError, "") << "not even its error";
    EXPECT_FALSE(status.clearSampleOnError);
    EXPECT_FALSE(status.trimsPending);
  }
}

TEST_F(LoadJobTest, ANewerRequestStopsTheReadOfAnOlderLoad)
{
  // The older file is never fed; its job still ends, by the newer load and
  // by a clear alike.
  for (const bool byClear : {false, true})
  {
    SCOPED_TRACE(byClear ? "clear" : "newer load");
    HeldSampleFile never(plug, dir, byClear ? "never-b.wav" : "never-a.wav");
    // Counts held loads whose read ended by cancellation; a rise of exactly one shows the
    // never-fed read was stopped by the newer request or the clear, not ended some other way.
    const int cancelledBefore = mokan_test::HeldLoadsCancelled();
    plug.LoadSampleFromFile(never.path().c_str(), false);
    if (byClear)
      plug.ClearLoadedSampleState();
    else
      plug.LoadSampleFromFile(WriteConstantWav(dir, "next.wav", 4800, 48000, 1, 0.5f).c_str(), false);
    ASSERT_TRUE(WaitForSampleJobs(plug));
    EXPECT_EQ(mokan_test::HeldLoadsCancelled(), cancelledBefore + 1);
  }
}

TEST_F(LoadJobTest, APipeNamedLikeASampleIsRefusedWithoutBlocking)
{
  // Nobody ever writes to the pipe: an open() that waited for a writer would
  // hold the job, and with it the plug-in's destruction, for ever.
  const std::string pipe = dir.file("x.wav");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  plug.LoadSampleFromFile(pipe.c_str(), false);
  const bool ended = WaitForSampleJobs(plug);
  if (!ended)
  {
    // If the job did block, a non-blocking writer lets its open return, so the fixture's plug-in
    // can still be destroyed; the test still fails on ended.
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK); // frees a blocked job
    if (writer >= 0)
      close(writer);
  }
  ASSERT_TRUE(ended) << "the load blocked on the pipe";
  // Refusing the pipe produces the same open-failure text as an unreadable file, with the full
  // path.
  EXPECT_EQ(Access::ReadStatus(plug).loadError, "Failed to open audio file: " + pipe);
}

TEST_F(LoadJobTest, ClearDuringALoadKeepsTheLoadFromPublishing)
{
  HeldSampleFile held(plug, dir, "held.wav");
  plug.LoadSampleFromFile(held.path().c_str(), false);
  // The clear comes after the request but before the file's bytes arrive, so the job reads a valid
  // file yet must find itself superseded and publish nothing.
  plug.ClearLoadedSampleState();
  ASSERT_TRUE(held.Feed(mokan_test::ConstantWavBytes(4800, 48000, 1, 0.5f)));
  ASSERT_TRUE(WaitForSampleJobs(plug));

  // With the clear taking the newest request number, the version, path and every sample pointer
  // are back at their empty values.
  EXPECT_EQ(Access::State(plug), kSampleNone);
  EXPECT_EQ(Access::SourceSample(plug), nullptr);
  EXPECT_EQ(Access::PendingHit(plug).sample, nullptr);
  EXPECT_EQ(Access::Engine(plug).source, nullptr);
  EXPECT_EQ(Access::LatestVersion(plug), 0);
  EXPECT_EQ(Access::LoadedPath(plug), "");
  EXPECT_EQ(Access::ReadStatus(plug).sampleLine, "Loading...") << "the clear changes no text; its caller does";
}

TEST_F(LoadJobTest, ClearForgetsTheSampleEverywhere)
{
  LoadAndWait(WriteConstantWav(dir, "a.wav", 4800, 48000, 2, 0.5f), false);
  // The player has taken the hit up and plays; the engine has announced a
  // riser for it that the player has not taken yet.
  const Access::Pending pending = Access::PendingHit(plug);
  // The first riser is published for the pending hit's version; a block of 0 frames is enough for
  // the audio thread to take up the hit as its playback sample.
  MOKANTestAccess::PublishRiser(plug, mokan_test::MakeRiser(4800, 4000, 100, 0.1f, pending.version, 48000.0));
  host.ProcessBlock(0);
  ASSERT_EQ(MOKANTestAccess::PlaybackSample(plug), pending.sample);
  // A preview start followed by a 16-frame block sets the riser playing, so RiserPos is no longer
  // -1.
  ASSERT_TRUE(plug.PushPreviewCommand({kPreviewStart, 60, 100}));
  host.ProcessBlock(16);
  ASSERT_GE(MOKANTestAccess::RiserPos(plug), 0);
  // A second riser is announced but not yet taken up, so the clear has to withdraw the
  // announcement too.
  MOKANTestAccess::PublishRiser(plug, mokan_test::MakeRiser(4800, 4000, 100, 0.2f, pending.version, 48000.0));

  // Runs synchronously: the pending, committed and playback state, both positions, the engine's
  // source and the announced riser are all reset before it returns.
  plug.ClearLoadedSampleState();

  EXPECT_EQ(Access::State(plug), kSampleNone);
  EXPECT_EQ(Access::LoadedPath(plug), "");
  EXPECT_EQ(Access::SourceSample(plug), nullptr);
  EXPECT_EQ(Access::PendingHit(plug).sample, nullptr);
  EXPECT_EQ(Access::PendingHit(plug).version, 0);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), nullptr);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), nullptr);
  EXPECT_EQ(MOKANTestAccess::CommittedVersion(plug), 0);
  EXPECT_EQ(MOKANTestAccess::CommittedStart(plug), 0);
  EXPECT_EQ(MOKANTestAccess::CommittedEnd(plug), 0);
  EXPECT_EQ(Access::LatestVersion(plug), 0);
  EXPECT_EQ(MOKANTestAccess::RiserPos(plug), -1);
  EXPECT_EQ(MOKANTestAccess::HitPos(plug), -1);
  EXPECT_EQ(Access::Engine(plug).source, nullptr);
  EXPECT_FALSE(MOKANTestAccess::RiserReady(plug)) << "a riser of the forgotten sample does not stay announced";

  // A further 64-frame block takes up no riser and writes silence, so nothing of the old sample is
  // reached afterwards.
  host.ProcessBlock(64);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), nullptr) << "nothing of the old sample is taken up afterwards";
  EXPECT_EQ(host.Output(0)[10], 0.0);
}

TEST_F(LoadJobTest, FailingLoadWithoutAnEditorWaitsForOneAndKeepsThePreviousSample)
{
  LoadAndWait(WriteConstantWav(dir, "good.wav", 4800, 48000, 1, 0.5f), false);
  const auto previous = Access::SourceSample(plug);
  const std::string bad = dir.file("missing.wav");

  // The file does not exist, so the load fails; its error is compared with the loader's own
  // message for the same path.
  LoadAndWait(bad, false);

  const Access::Status status = Access::ReadStatus(plug);
  EXPECT_EQ(status.sampleLine, "No sample loaded");
  EXPECT_EQ(status.loadError, mokan::LoadSample(bad).errorMessage);
  EXPECT_TRUE(status.clearSampleOnError);
  // Without an editor the failure only records the error and a clear request, so the state stays
  // at Loading and the previous sample keeps playing.
  EXPECT_EQ(Access::State(plug), kSampleLoading) << "until an editor's idle tick takes the error up";
  EXPECT_EQ(Access::LoadedPath(plug), bad);
  EXPECT_EQ(Access::SourceSample(plug), previous) << "the previous sample plays until the clear";
}

TEST_F(LoadJobTest, WithAnEditorTheLineShowsLoadingAtOnceAndTheTrimControlsFollow)
{
  mokan_test::OpenTestEditor(plug);
  ASSERT_NE(plug.GetUI(), nullptr);
  plug.GetParam(kParamTrimStart)->Set(300.0);
  // Also sends the value to the editor, so the trim control shows 300 before the load.
  plug.SendParameterValueFromDelegate(kParamTrimStart, 300.0, false);
  ASSERT_NEAR(mokan_test::ShownParamValue(plug, kParamTrimStart), 300.0, 1e-6);

  HeldSampleFile held(plug, dir, "broken.wav");
  // With an editor open, the load sets the line to Loading and both trim controls to 0 at once, on
  // this thread, before the job runs.
  plug.LoadSampleFromFile(held.path().c_str(), false);
  EXPECT_EQ(mokan_test::ShownSampleLine(plug), "Loading...");
  EXPECT_EQ(mokan_test::ShownParamValue(plug, kParamTrimStart), 0.0);
  EXPECT_EQ(mokan_test::ShownParamValue(plug, kParamTrimEnd), 0.0);

  // Four bytes that begin like a WAV header but end there cannot be decoded, so the load fails.
  ASSERT_TRUE(held.Feed({'R', 'I', 'F', 'F'}));
  ASSERT_TRUE(WaitForSampleJobs(plug));
  const Access::Status status = Access::ReadStatus(plug);
  EXPECT_EQ(status.sampleLine, "No sample loaded");
  EXPECT_FALSE(status.loadError.empty());
  EXPECT_TRUE(status.clearSampleOnError) << "the idle handler clears the sample before its message box";
  // The job writes only the status; the editor still shows Loading until an idle tick applies the
  // error and the clear.
  EXPECT_EQ(mokan_test::ShownSampleLine(plug), "Loading...") << "the job itself never touches the editor";
}

TEST_F(LoadJobTest, UnsupportedFileClearsOnlyWithAnEditor)
{
  LoadAndWait(WriteConstantWav(dir, "good.wav", 4800, 48000, 1, 0.5f), false);

  // Without an editor the call is ignored: the state, the sample and the error stay as they were.
  plug.ShowUnsupportedFormatError("not this one");
  EXPECT_EQ(Access::State(plug), kSampleLoaded) << "no editor: nothing happens";
  EXPECT_EQ(Access::ReadStatus(plug).loadError, "");

  mokan_test::OpenTestEditor(plug);
  // With an editor the sample is cleared at once and the message recorded, so no clear is left
  // pending for the idle handler.
  plug.ShowUnsupportedFormatError("not this one");
  EXPECT_EQ(Access::State(plug), kSampleNone);
  EXPECT_EQ(Access::SourceSample(plug), nullptr);
  Access::Status status = Access::ReadStatus(plug);
  EXPECT_EQ(status.sampleLine, "No sample loaded");
  EXPECT_EQ(status.loadError, "not this one");
  EXPECT_FALSE(status.clearSampleOnError) << "already cleared";

  // A null message falls back to the text Unsupported format.
  plug.ShowUnsupportedFormatError(nullptr);
  EXPECT_EQ(Access::ReadStatus(plug).loadError, "Unsupported format");
}

TEST_F(LoadJobTest, LoadWhoseThreadCannotStartReportsALoadError)
{
  // Makes the tracker refuse new jobs, so the load's Start fails and the error is reported
  // synchronously, with no job to wait for.
  Access::RefuseNewJobs(plug);
  plug.LoadSampleFromFile(WriteConstantWav(dir, "a.wav", 4800, 48000, 1, 0.5f).c_str(), false);

  const Access::Status status = Access::ReadStatus(plug);
  EXPECT_EQ(status.sampleLine, "No sample loaded");
  EXPECT_EQ(status.loadError, mokan::kLoadNotStartedText);
  EXPECT_TRUE(status.clearSampleOnError);
  EXPECT_EQ(Access::SourceSample(plug), nullptr);
}

TEST(LoadJobLifetime, DestroyingThePlugInCancelsALoadThatIsStillReading)
{
  // The load never gets its file: the destruction must not wait for it. The
  // job's read sees the cancellation, ends and touches nothing of the object.
  mokan::test::TempDir dir;
  auto plug = std::make_unique<MOKAN>(iplug::InstanceInfo{});
  HeldSampleFile held(*plug, dir, "held.wav");
  const int cancelledBefore = mokan_test::HeldLoadsCancelled();
  plug->LoadSampleFromFile(held.path().c_str(), false);
  // Waits until the job is actually running, so the destruction meets a read in progress rather
  // than a job that has not started yet.
  ASSERT_TRUE(mokan_test::WaitUntil([&] { return SampleJobsTestAccess::RunningJobs(*plug) == 1; }));

  plug.reset(); // returns once the job has ended
  EXPECT_EQ(mokan_test::HeldLoadsCancelled(), cancelledBefore + 1) << "the load ended by its cancellation";
}
