/*
 * Tests MokanProcessor through its public calls. The setter tests check that each real change
 * raises the generation counter, and the sample version where the call returns one, while
 * unchanged or clamped-equal values leave both alone. The render tests start work on background
 * workers and wait for them with WaitIdle. They then read the published riser once through
 * consumeRiser and check its frame counts against worked timing numbers. CachedFrames shows
 * whether the reversed-reverb cache was kept, dropped or rebuilt. The lifetime test destroys an
 * engine while a worker is still active.
 */
#include "engine/processor.h"
#include "tests/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using mokan::MokanProcessor;

using mokan::test::CachedFrames;
using mokan::test::MakeConstant;
using mokan::test::MakeHit;
using mokan::test::UseFastSettings;
using mokan::test::WaitIdle;

// Every call here is treated as unchanged, including a BPM only 5e-10 away and zero trims, so
// nothing bumps the generation and no render or worker starts.
TEST(MokanProcessorSetters, ValuesWithinToleranceChangeNothing)
{
  MokanProcessor engine;
  engine.setLush(0.4f); // the initial value
  engine.setBPM(120.0 + 5e-10, false);
  engine.setRiserLength(4.0, false);
  engine.setSampleRate(44100.0);
  engine.setStretchQuality(mokan::kStretchQualityHigh, false);
  engine.setRiserRelease(50.0, mokan::kTransitionFixedRelease, false);
  EXPECT_EQ(engine.setTrimMs(0.0, 0.0), 0);
  EXPECT_EQ(engine.generation(), 0);
  EXPECT_FALSE(engine.hasPendingRender());
  EXPECT_EQ(engine.activeWorkerCount(), 0);
}

// setTrimMs returns the sample version and bumps it, together with the generation, only when a
// trim really changes; even a 1e-6 ms difference counts.
TEST(MokanProcessorSetters, VersionsAndGenerations)
{
  MokanProcessor engine;
  EXPECT_EQ(engine.setTrimMs(10.0, 0.0), 1);
  EXPECT_EQ(engine.generation(), 1);
  EXPECT_EQ(engine.setTrimMs(10.0, 0.0), 1) << "unchanged trims keep the version";
  EXPECT_EQ(engine.generation(), 1);
  EXPECT_EQ(engine.setTrimMs(10.0, 1e-6), 2);
  // setSample always bumps, even with the same sample and trims.
  auto hit = MakeHit(400, 8000.0);
  EXPECT_EQ(engine.setSample(hit, 10.0, 1e-6), 3);
  EXPECT_EQ(engine.setSample(hit, 10.0, 1e-6), 4);
  EXPECT_EQ(engine.generation(), 4);
  WaitIdle(engine);
}

// The 650 ms request is stored as 500, so a later 500 compares equal and does not bump; a change
// of transition mode alone does bump, and -3 is stored as 0.
TEST(MokanProcessorSetters, ReleaseIsClampedBeforeComparison)
{
  MokanProcessor engine;
  engine.setRiserRelease(650.0, mokan::kTransitionFixedRelease, false);
  EXPECT_EQ(engine.settings().releaseMs, 500.0);
  EXPECT_EQ(engine.generation(), 1);
  engine.setRiserRelease(500.0, mokan::kTransitionFixedRelease, false);
  EXPECT_EQ(engine.generation(), 1);
  engine.setRiserRelease(500.0, mokan::kTransitionBeatTail, false);
  EXPECT_EQ(engine.generation(), 2);
  engine.setRiserRelease(-3.0, mokan::kTransitionBeatTail, false);
  EXPECT_EQ(engine.settings().releaseMs, 0.0);
  WaitIdle(engine);
}

// With no render yet, there is nothing to take and no finished flag.
TEST(MokanProcessorSetters, ConsumeBeforeAnyRiser)
{
  MokanProcessor engine;
  EXPECT_EQ(engine.consumeRiser(), nullptr);
  EXPECT_FALSE(engine.hasFinishedRiser());
}

TEST(MokanProcessorRender, PublishesRiserWithTimingAndVersion)
{
  MokanProcessor engine;
  UseFastSettings(engine);
  engine.setRiserRelease(50.0, mokan::kTransitionFixedRelease, false);
  const int version = engine.setSample(MakeHit(4000, 8000.0), 20.0, 30.0);
  WaitIdle(engine);

  ASSERT_TRUE(engine.hasFinishedRiser());
  EXPECT_TRUE(engine.hasPendingRender()) << "a riser waiting to be taken counts as pending";
  auto riser = engine.consumeRiser();
  ASSERT_NE(riser, nullptr);
  EXPECT_FALSE(engine.hasFinishedRiser());
  EXPECT_FALSE(engine.hasPendingRender());

  // The expected numbers follow from 8000 Hz at 240 BPM: a beat is 60*8000/240 = 2000 frames, so
  // half a beat is 1000.
  EXPECT_EQ(riser->sampleVersion, version);
  EXPECT_EQ(riser->sampleRate, 8000.0);
  EXPECT_EQ(riser->riserFrames, 1000); // half a beat at 240 BPM
  // 5 ms at 8000 Hz is 40 frames, halved to 20.
  EXPECT_EQ(riser->crossfadeHalfFrames, 20);
  // 50 ms at 8000 Hz is 400 frames.
  EXPECT_EQ(riser->releaseFrames, 400);
  // In fixed-release mode the tail is the shorter of the riser (1000) and the release (400).
  EXPECT_EQ(riser->tailFrames, 400);
  EXPECT_EQ(riser->transitionMode, mokan::kTransitionFixedRelease);
  // Body plus tail: 1000 + 400 frames.
  ASSERT_EQ(riser->left.size(), 1400u);
  ASSERT_EQ(riser->right.size(), 1400u);
  EXPECT_EQ(riser->left[0], 0.0f) << "the full render fades in from zero";
  EXPECT_EQ(riser->left.back(), 0.0f) << "the release ends at zero";
  float peak = 0.0f;
  for (float v : riser->left)
    peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01f);
  EXPECT_NE(CachedFrames(engine), 0u);
}

// Sample, Lush and BPM requests arrive back to back. Only the last may publish, so any riser
// visible at any moment must already have the 120 BPM length.
TEST(MokanProcessorRender, QuickRequestsOnlyNewestPublishes)
{
  MokanProcessor engine;
  UseFastSettings(engine);
  WaitIdle(engine);
  // A longer hit keeps the first worker in its reverb while two more requests arrive.
  engine.setSample(MakeHit(80000, 8000.0), 0.0, 0.0);
  engine.setLush(0.7f);
  engine.setBPM(120.0, false);
  const int newest = engine.generation();

  // Every riser seen while waiting must already carry the newest settings.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Polls until no render is running and no worker is alive, or until the 120 s deadline passes.
  while (std::chrono::steady_clock::now() < deadline &&
         !(!engine.isRendering() && engine.activeWorkerCount() == 0))
  {
    if (auto seen = engine.latestRiser())
    {
      EXPECT_EQ(seen->riserFrames, 2000) << "a superseded request published";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(engine.isRendering());
  EXPECT_EQ(engine.generation(), newest);
  auto riser = engine.consumeRiser();
  ASSERT_NE(riser, nullptr);
  EXPECT_EQ(riser->riserFrames, 2000); // half a beat at 120 BPM
}

// An empty sample still takes a new version and clears the cache, but it neither replaces the
// published riser nor resets the finished flag.
TEST(MokanProcessorRender, EmptySampleKeepsPreviousRiser)
{
  MokanProcessor engine;
  UseFastSettings(engine);
  engine.setSample(MakeHit(2000, 8000.0), 0.0, 0.0);
  WaitIdle(engine);
  auto before = engine.latestRiser();
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(engine.hasFinishedRiser());

  const int version = engine.setSample(nullptr, 0.0, 0.0);
  EXPECT_EQ(version, before->sampleVersion + 1);
  EXPECT_EQ(CachedFrames(engine), 0u);
  WaitIdle(engine);
  EXPECT_EQ(engine.latestRiser(), before);
  EXPECT_TRUE(engine.hasFinishedRiser()) << "the flag keeps its value";
  EXPECT_FALSE(engine.isRendering());
}

TEST(MokanProcessorRender, ResamplesOnlyBeyondHalfHertz)
{
  // Lush 0 passes the region through; a constant loud region is kept whole by
  // the silence trim, so the cached length shows whether it was resampled.
  struct Case { double sourceRate; size_t expectedCache; };
  // 0.4 Hz off keeps the 44100 source frames as they are; 0.6 Hz off is resampled to 44100 Hz and
  // yields 44099 frames. Each cache then adds 64 frames past the last loud frame.
  const Case cases[] = {{44100.4, 44100 + 64}, {44100.6, 44099 + 64}};
  for (const Case& c : cases)
  {
    MokanProcessor engine;
    engine.setLush(0.0f);
    engine.setBPM(0.0, false); // no timing: the riser is the reversed buffer itself
    engine.setSample(MakeConstant(44100, c.sourceRate, 0.5f), 0.0, 0.0);
    WaitIdle(engine);
    auto riser = engine.consumeRiser();
    ASSERT_NE(riser, nullptr);
    EXPECT_EQ(CachedFrames(engine), c.expectedCache) << c.sourceRate;
    EXPECT_EQ(riser->sampleRate, 44100.0);
    EXPECT_EQ(riser->left.size(), c.expectedCache);
    EXPECT_EQ(riser->riserFrames, 0);
  }
}

// A silent region never reaches the trim threshold, so only one frame is cached, yet the riser
// still spans body plus tail.
TEST(MokanProcessorRender, SilentRegionAtLushZeroLeavesOneFrame)
{
  MokanProcessor engine;
  UseFastSettings(engine);
  engine.setLush(0.0f);
  engine.setSample(MakeConstant(800, 8000.0, 0.0f), 0.0, 0.0);
  WaitIdle(engine);
  EXPECT_EQ(CachedFrames(engine), 1u);
  auto riser = engine.consumeRiser();
  ASSERT_NE(riser, nullptr);
  EXPECT_EQ(static_cast<int>(riser->left.size()), riser->riserFrames + riser->tailFrames);
}

// With a warm cache, a synchronous length change publishes on the calling thread. One beat at 240
// BPM and 8000 Hz is 2000 frames.
TEST(MokanProcessorRender, SynchronousRestretchUsesCacheWithoutFadeIn)
{
  MokanProcessor engine;
  UseFastSettings(engine);
  engine.setSample(MakeConstant(2000, 8000.0, 0.5f), 0.0, 0.0);
  WaitIdle(engine);
  engine.consumeRiser();
  ASSERT_NE(CachedFrames(engine), 0u);

  engine.setRiserLength(1.0, true);
  // Published on the calling thread, before the setter returned.
  EXPECT_TRUE(engine.hasFinishedRiser());
  EXPECT_FALSE(engine.isRendering());
  EXPECT_EQ(engine.activeWorkerCount(), 0);
  auto riser = engine.consumeRiser();
  ASSERT_NE(riser, nullptr);
  EXPECT_EQ(riser->riserFrames, 2000);
  EXPECT_NE(riser->left[0], 0.0f) << "a synchronous re-stretch applies no fade-in";
}

// No sample is cached, so the synchronous request hands off to a worker. That worker takes its own
// generation and finishes without publishing anything.
TEST(MokanProcessorRender, SynchronousRestretchWithEmptyCacheStartsWorker)
{
  MokanProcessor engine;
  engine.setBPM(100.0, true);
  EXPECT_EQ(engine.generation(), 2) << "one generation for the call, one for its worker";
  EXPECT_FALSE(engine.hasFinishedRiser());
  WaitIdle(engine);
  EXPECT_EQ(engine.latestRiser(), nullptr);
  EXPECT_FALSE(engine.isRendering());
  EXPECT_EQ(engine.generation(), 2) << "the worker's request finished, and no other came";
}

// Changing Lush drops the cache, so the next BPM change must rerun the reverb. Half a beat at 200
// BPM is 60*8000/200*0.5 = 1200 frames.
TEST(MokanProcessorRender, StretchOnlyAfterLushChangeRunsFullStage)
{
  MokanProcessor engine;
  UseFastSettings(engine);
  engine.setSample(MakeHit(2000, 8000.0), 0.0, 0.0);
  WaitIdle(engine);
  const size_t before = CachedFrames(engine);
  engine.setLush(1.0f);
  EXPECT_EQ(CachedFrames(engine), 0u);
  engine.setBPM(200.0, false);
  WaitIdle(engine);
  EXPECT_NE(CachedFrames(engine), 0u);
  EXPECT_NE(CachedFrames(engine), before) << "the cache was rebuilt with the new Lush";
  auto riser = engine.consumeRiser();
  ASSERT_NE(riser, nullptr);
  EXPECT_EQ(riser->riserFrames, 1200);
}

// Each round destroys the engine while at least one worker is still active.
TEST(MokanProcessorLifetime, DestructorWaitsForRunningWorkers)
{
  for (int round = 0; round < 3; ++round)
  {
    auto engine = std::make_unique<MokanProcessor>();
    UseFastSettings(*engine);
    engine->setSample(MakeHit(40000, 8000.0), 0.0, 0.0);
    engine->setLush(0.9f);
    EXPECT_GT(engine->activeWorkerCount(), 0);
    engine.reset(); // must not return while a worker can still touch the engine
  }
}

} // namespace
