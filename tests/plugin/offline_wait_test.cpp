// Offline renders wait for what they play: while the host renders offline,
// a block in which playback starts first waits for a sample still loading,
// its hand-over to the engine (also one the idle tick would make: no tick
// comes here) and every riser render asked for, so the output equals that of
// an instance that had settled in real time. Real-time blocks never wait, and
// an offline wait is bounded.
#include "tests/plugin/sample_jobs_test_support.h"

#include "engine/riser_timing.h"
#include "tests/plugin/plugin_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

struct OfflineWaitTestAccess
{
  static void SetWaitLimit(MOKAN& plug, std::chrono::milliseconds limit) { plug.mOfflineWaitLimit = limit; }
  static int WaitsRunOut(const MOKAN& plug) { return plug.mOfflineWaitsRunOut; }
};

namespace {

using mokan_test::HeldSampleFile;
using mokan_test::WaitForSampleJobs;
using mokan_test::WaitUntil;
using mokan_test::WriteConstantWav;
using Access = MOKANTestAccess;

// A low rate keeps the renders short under the sanitizers.
constexpr double kRate = 22050.0;
constexpr int kWavRate = 22050;
constexpr int kBlock = 512;
constexpr double kTempo = 120.0;
constexpr int kLengthIndex = 4; // four beats, the default (a much shorter riser takes more stretch passes)
constexpr double kBeats = 4.0;
constexpr int kHitFrames = 2205; // 0.1 s

// Frames of a note: the riser body, its tail and the hit after it.
int NoteFrames(double rate)
{
  return static_cast<int>(std::lround(kBeats * 60.0 / kTempo * rate)) + static_cast<int>(rate * 0.2);
}

struct Instance
{
  explicit Instance(double rate = kRate, bool offline = true)
  {
    host.Reset(rate, kBlock);
    host.SetTempo(kTempo);
    host.SetOffline(offline);
    plug->GetParam(kParamRiserLength)->Set(kLengthIndex);
  }

  // Renders n frames from a note at frame 0 of the first block.
  std::vector<double> PlayNote(int n)
  {
    host.QueueMidi(iplug::IMidiMsg::NoteOn(0, 0, 60, 127));
    return host.Render(n)[0];
  }

  void StopNote()
  {
    host.QueueMidi(iplug::IMidiMsg::NoteOff(0, 0, 60));
    host.Render(4 * kBlock);
  }

  // Nothing left to do for the sample, the hit and the riser: no job runs,
  // no render is under way and the riser waits to be taken up.
  bool Settled()
  {
    mokan::MokanProcessor& engine = Access::Engine(*plug);
    return SampleJobsTestAccess::RunningJobs(*plug) == 0 &&
           !engine.isRendering() && engine.activeWorkerCount() == 0;
  }

  std::unique_ptr<MOKAN> plug = std::make_unique<MOKAN>(iplug::InstanceInfo{});
  iplug::HeadlessHost host{*plug};
};

// A note played by an instance that loaded path and then waited, in real
// time, until everything had finished: what an offline render must equal.
std::vector<double> SettledNote(const std::string& path, double rate, double lush = 40.0, double trimStartMs = 0.0)
{
  Instance settled(rate, false);
  settled.plug->GetParam(kParamLush)->Set(lush);
  settled.plug->GetParam(kParamTrimStart)->Set(trimStartMs);
  settled.host.ProcessBlock(kBlock); // the settings reach the engine
  settled.plug->LoadSampleFromFile(path.c_str(), true);
  EXPECT_TRUE(WaitUntil([&] { return settled.Settled(); }));
  EXPECT_TRUE(Access::RiserReady(*settled.plug)) << "a riser was rendered";
  return settled.PlayNote(NoteFrames(rate));
}

double Peak(const std::vector<double>& samples, size_t from, size_t to)
{
  double peak = 0.0;
  for (size_t i = from; i < to && i < samples.size(); ++i)
    peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

int HitStartFrame(double rate)
{
  const mokan::RiserTiming timing =
      mokan::ComputeRiserTiming(rate, kTempo, kBeats, 50.0, mokan::kTransitionFixedRelease, 1);
  return timing.riserFrames - timing.crossfadeHalfFrames;
}

class OfflineWaitTest : public ::testing::Test
{
protected:
  std::string Hit() { return WriteConstantWav(dir, "hit.wav", kHitFrames, kWavRate, 2, 0.5f); }

  mokan::test::TempDir dir;
};

} // namespace

TEST_F(OfflineWaitTest, ANoteRightAfterALoadPlaysWhatASettledInstancePlays)
{
  const std::string path = Hit();
  const std::vector<double> settled = SettledNote(path, kRate);
  const int hitStart = HitStartFrame(kRate);
  ASSERT_GT(Peak(settled, 0, static_cast<size_t>(hitStart)), 0.0) << "the settled note has its riser";
  ASSERT_GT(Peak(settled, static_cast<size_t>(hitStart) + 300, static_cast<size_t>(hitStart) + 400), 0.3)
      << "and its hit";

  for (int run = 0; run < 3; ++run)
  {
    Instance offline;
    offline.host.ProcessBlock(kBlock);
    offline.plug->LoadSampleFromFile(path.c_str(), true);
    // At once: no wait on this side.
    const std::vector<double> played = offline.PlayNote(NoteFrames(kRate));
    ASSERT_EQ(played.size(), settled.size());
    size_t differing = 0;
    for (size_t i = 0; i < played.size(); ++i)
      differing += played[i] != settled[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "run " << run << ": the offline note equals the settled one, sample for sample";
  }
}

TEST_F(OfflineWaitTest, TheBlockWaitsForAHeldLoadAndPlaysOnceItHasLoaded)
{
  Instance offline;
  offline.host.ProcessBlock(kBlock);
  HeldSampleFile held(*offline.plug, dir, "held.wav");
  offline.plug->LoadSampleFromFile(held.path().c_str(), true);

  std::atomic<bool> returned{false};
  std::vector<double> played;
  std::thread audio([&] {
    played = offline.PlayNote(kBlock);
    returned.store(true);
  });
  // Held: the file is not even there yet. The block must still be waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(returned.load()) << "the offline block waits for the load";
  ASSERT_TRUE(held.Feed(mokan_test::ConstantWavBytes(kHitFrames, kWavRate, 2, 0.5f)));
  audio.join();
  EXPECT_GE(Access::RiserPos(*offline.plug), 0) << "the note plays the riser of the sample loaded meanwhile";
  EXPECT_EQ(OfflineWaitTestAccess::WaitsRunOut(*offline.plug), 0);
}

TEST_F(OfflineWaitTest, InRealTimeTheBlockDoesNotWaitForAHeldLoad)
{
  Instance realTime(kRate, false);
  realTime.host.ProcessBlock(kBlock);
  HeldSampleFile held(*realTime.plug, dir, "held.wav");
  realTime.plug->LoadSampleFromFile(held.path().c_str(), true);
  // On this thread: a wait would last until the held file's deadline.
  const std::vector<double> played = realTime.PlayNote(kBlock);
  EXPECT_EQ(Peak(played, 0, played.size()), 0.0) << "nothing to play yet";
  EXPECT_EQ(Access::RiserPos(*realTime.plug), -1);
  EXPECT_EQ(SampleJobsTestAccess::RunningJobs(*realTime.plug), 1) << "the load is still held";
  ASSERT_TRUE(held.Feed(mokan_test::ConstantWavBytes(kHitFrames, kWavRate, 2, 0.5f)));
  EXPECT_TRUE(WaitForSampleJobs(*realTime.plug));
}

TEST_F(OfflineWaitTest, APreviewStartWaitsLikeANote)
{
  Instance offline;
  offline.host.ProcessBlock(kBlock);
  HeldSampleFile held(*offline.plug, dir, "held.wav");
  offline.plug->LoadSampleFromFile(held.path().c_str(), true);
  ASSERT_TRUE(offline.plug->PushPreviewCommand({kPreviewStart, 60, 100}));

  std::atomic<bool> returned{false};
  std::thread audio([&] {
    offline.host.ProcessBlock(kBlock);
    returned.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(returned.load()) << "the offline block waits for the load";
  ASSERT_TRUE(held.Feed(mokan_test::ConstantWavBytes(kHitFrames, kWavRate, 2, 0.5f)));
  audio.join();
  EXPECT_GE(Access::RiserPos(*offline.plug), 0);
}

TEST_F(OfflineWaitTest, ALushChangeBetweenTwoNotesIsRenderedBeforeTheSecondNote)
{
  const std::string path = Hit();
  const std::vector<double> lush90 = SettledNote(path, kRate, 90.0);
  const std::vector<double> lush40 = SettledNote(path, kRate, 40.0);
  ASSERT_NE(lush90, lush40) << "Lush changes the riser";

  Instance offline;
  offline.host.ProcessBlock(kBlock);
  offline.plug->LoadSampleFromFile(path.c_str(), true);
  EXPECT_EQ(offline.PlayNote(NoteFrames(kRate)), lush40) << "the first note, at Lush 40";
  offline.StopNote();
  // The host sends Lush 90 in the processing data; the second note follows
  // a few blocks later, long before a render of the new riser could end in
  // the time these blocks take.
  offline.host.QueueHostParamChange(kParamLush, 0.9);
  offline.host.Render(10 * kBlock);
  EXPECT_EQ(offline.PlayNote(NoteFrames(kRate)), lush90) << "the second note plays the riser rendered at Lush 90";
}

TEST_F(OfflineWaitTest, TheWaitingThreadMakesTheHandOversOfTheIdleTickItself)
{
  const std::string path = Hit();
  // A sample loaded and played at 44.1 kHz, then the host's rate changes.
  const auto loadAt44100ThenMoveToTheHostRate = [&](Instance& offline) {
    offline.host.ProcessBlock(kBlock);
    offline.plug->LoadSampleFromFile(path.c_str(), true);
    offline.PlayNote(NoteFrames(44100.0));
    offline.StopNote();
    offline.host.Reset(kRate, kBlock);
  };

  // A new host rate: the sample is handed over again with a hit at it. No
  // idle tick runs in this test.
  {
    Instance offline(44100.0);
    loadAt44100ThenMoveToTheHostRate(offline);
    EXPECT_EQ(offline.PlayNote(NoteFrames(kRate)), SettledNote(path, kRate))
        << "after a rate change the note plays the riser and hit made at the new rate";
  }

  // The same with idle ticks beside the wait, as a host whose UI thread is
  // free gives them: whichever makes the hand-over, it is made once.
  {
    Instance offline(44100.0);
    loadAt44100ThenMoveToTheHostRate(offline);
    std::atomic<bool> stop{false};
    std::thread idle([&] {
      while (!stop.load())
      {
        offline.plug->OnTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const std::vector<double> played = offline.PlayNote(NoteFrames(kRate));
    stop.store(true);
    idle.join();
    EXPECT_EQ(played, SettledNote(path, kRate)) << "with idle ticks beside the wait";
  }

  // "Trim Start" automated in the block of the note.
  {
    Instance offline;
    offline.host.ProcessBlock(kBlock);
    offline.plug->LoadSampleFromFile(path.c_str(), true);
    offline.PlayNote(NoteFrames(kRate));
    offline.StopNote();
    offline.host.QueueHostParamChange(kParamTrimStart, offline.plug->GetParam(kParamTrimStart)->ToNormalized(20.0));
    EXPECT_EQ(offline.PlayNote(NoteFrames(kRate)), SettledNote(path, kRate, 40.0, 20.0))
        << "the note plays the riser and hit of the trims the host sent with it";
  }
}

TEST_F(OfflineWaitTest, TheWaitIsBoundedAndNotRepeatedForTheSameWork)
{
  Instance offline;
  OfflineWaitTestAccess::SetWaitLimit(*offline.plug, std::chrono::milliseconds(300));
  offline.host.ProcessBlock(kBlock);
  HeldSampleFile held(*offline.plug, dir, "held.wav");
  offline.plug->LoadSampleFromFile(held.path().c_str(), true);

  offline.PlayNote(kBlock);
  EXPECT_EQ(OfflineWaitTestAccess::WaitsRunOut(*offline.plug), 1) << "the wait ran out";
  EXPECT_EQ(Access::RiserPos(*offline.plug), -1) << "played with what there was: nothing";

  offline.StopNote();
  offline.PlayNote(kBlock);
  EXPECT_EQ(OfflineWaitTestAccess::WaitsRunOut(*offline.plug), 1) << "the same held work is not waited for again";

  // Once the work moves on, a start waits again (as long as the render
  // takes here), and plays it.
  offline.StopNote();
  ASSERT_TRUE(held.Feed(mokan_test::ConstantWavBytes(kHitFrames, kWavRate, 2, 0.5f)));
  ASSERT_TRUE(WaitForSampleJobs(*offline.plug));
  OfflineWaitTestAccess::SetWaitLimit(*offline.plug, std::chrono::milliseconds(60000));
  offline.PlayNote(kBlock);
  EXPECT_GE(Access::RiserPos(*offline.plug), 0);
  EXPECT_EQ(OfflineWaitTestAccess::WaitsRunOut(*offline.plug), 1);
}
