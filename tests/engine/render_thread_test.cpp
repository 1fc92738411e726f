// The engine's render thread: the setters, the audio thread's among them,
// never wait for a render, allocate nothing and free nothing; a burst of
// requests while a render runs costs one more render, not one per request;
// and the thread that runs them wakes for every request and stops for good.
#include "engine/processor.h"
#include "engine/wakeable_thread.h"
#include "tests/engine/engine_test_support.h"
#include "tests/support/realtime_counters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using mokan::CancelCheck;
using mokan::EStretchQuality;
using mokan::MokanProcessor;
using mokan::WakeableThread;
using mokan::test::CachedFrames;
using mokan::test::MakeHit;
using mokan::test::UseFastSettings;
using mokan::test::WaitIdle;
using mokan::test::WaitUntil;

TEST(WakeableThread, RunsForEveryWakeOnceMoreAndNeverAfterStop)
{
  std::atomic<int> runs{0};
  std::atomic<bool> hold{false};
  WakeableThread thread([&] {
    ++runs;
    while (hold.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  thread.Wake(); // before the start: not lost
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(WaitUntil([&] { return runs.load() == 1; }));

  // Wakes while the work runs: it runs once more afterwards, not once per wake.
  hold = true;
  thread.Wake();
  ASSERT_TRUE(WaitUntil([&] { return runs.load() == 2; }));
  for (int i = 0; i < 10; ++i)
    thread.Wake();
  hold = false;
  ASSERT_TRUE(WaitUntil([&] { return runs.load() == 3; }));

  thread.Stop(); // returns once the thread has exited
  EXPECT_FALSE(thread.IsRunning());
  thread.Wake();
  EXPECT_EQ(runs.load(), 3) << "the ten wakes ran the work once; nothing ran after the stop";
}

// A stretch that holds the render until the test lets it go (for at most a
// minute), whatever the cancellation says: a setter that waited for the
// render would wait for the test.
std::atomic<bool> gHoldStretch{false};
std::atomic<int> gStretches{0};

void StretchHeldByTheTest(const std::vector<float>& inL, const std::vector<float>& inR, double ratio,
                          std::vector<float>& outL, std::vector<float>& outR, double sampleRate,
                          EStretchQuality quality, const CancelCheck& cancelled)
{
  ++gStretches;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (gHoldStretch.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  mokan::stretchBufferStereo(inL, inR, ratio, outL, outR, sampleRate, quality, cancelled);
}

TEST(RenderThread, SettersReturnWhileARenderRunsAndOnlyTheNewestRequestRunsAfterIt)
{
  gStretches = 0;
  gHoldStretch = true;
  MokanProcessor engine(&StretchHeldByTheTest);
  UseFastSettings(engine);
  engine.setSample(MakeHit(2000, 8000.0), 0.0, 0.0);
  ASSERT_TRUE(WaitUntil([] { return gStretches.load() == 1; }));

  // Every setter, on another thread, while the render is held in its stretch.
  auto setters = std::async(std::launch::async, [&engine] {
    for (int i = 0; i < 100; ++i)
      engine.setBPM(100.0 + i, false);
    engine.setLush(0.6f);
    engine.setRiserLength(1.0, false);
    engine.setStretchQuality(mokan::kStretchQualityLow, false);
    engine.setRiserRelease(80.0, mokan::kTransitionBeatTail, false);
    engine.setTrimMs(5.0, 5.0);
    engine.setSampleRate(11025.0);
    engine.setSample(MakeHit(3000, 8000.0), 1.0, 1.0);
  });
  ASSERT_EQ(setters.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "a setter waited for the render";
  EXPECT_EQ(engine.activeWorkerCount(), 2) << "the held render and one waiting request";

  gHoldStretch = false;
  WaitIdle(engine);
  EXPECT_EQ(gStretches.load(), 2) << "the overtaken requests never ran";
  const auto riser = engine.consumeRiser();
  ASSERT_NE(riser, nullptr);
  EXPECT_EQ(riser->sampleVersion, engine.settings().sampleVersion);
  EXPECT_EQ(riser->sampleRate, 11025.0);
  EXPECT_EQ(riser->riserFrames, 3324) << "one beat at 199 BPM and 11025 Hz";
  EXPECT_EQ(riser->transitionMode, mokan::kTransitionBeatTail);
}

#if MOKAN_COUNT_ALLOCATIONS

using mokan::test::CountingScope;

// The setters as the audio thread calls them, while renders run: the
// engine's mutex is the only lock, nothing is allocated, and the cache a
// Lush change empties is freed by the render thread, not here.
TEST(RenderThread, SettersNeitherAllocateNorFreeNorTakeAnyOtherLock)
{
  MokanProcessor engine;
  UseFastSettings(engine);
  engine.setSample(MakeHit(4000, 8000.0), 0.0, 0.0);
  WaitIdle(engine);
  ASSERT_GT(CachedFrames(engine), 0u);
  std::weak_ptr<const std::vector<float>> cache;
  cache = mokan::MokanProcessorTestAccess::Cache(engine).first;

  int allocations = 0;
  int frees = 0;
  int locks = 0;
  int otherLocks = 0;
  {
    CountingScope scope(mokan::MokanProcessorTestAccess::Mutex(engine).native_handle());
    engine.setLush(0.7f); // empties the cache and starts a full render
    for (int i = 0; i < 200; ++i)
    {
      engine.setBPM(100.0 + 0.1 * i, false);
      if (i % 50 == 0)
        engine.setRiserLength(i % 100 == 0 ? 1.0 : 2.0, false);
    }
    engine.setStretchQuality(mokan::kStretchQualityLow, false);
    allocations = scope.Allocations();
    frees = scope.Frees();
    locks = scope.Locks();
    otherLocks = scope.LocksOfOtherMutexes();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(locks, 206) << "one lock of the engine's mutex per changed setting";
  EXPECT_EQ(otherLocks, 0);
  EXPECT_TRUE(WaitUntil([&] { return cache.expired(); })) << "the render thread lets go of the emptied cache";
  WaitIdle(engine);
  EXPECT_GT(CachedFrames(engine), 0u);
}

#else

TEST(RenderThread, SettersNeitherAllocateNorFreeNorTakeAnyOtherLock)
{
  GTEST_SKIP() << "the sanitizer's allocator and lock interceptors cannot be replaced";
}

#endif

} // namespace
