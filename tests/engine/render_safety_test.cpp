// What the engine does when a render goes wrong or is no longer wanted: a
// riser holding a sample that is not a finite number is never published, and
// a running render stops at once when the engine is destroyed or a newer
// request overtakes it.
#include "engine/processor.h"
#include "engine/reverb.h"
#include "engine/stretch.h"
#include "tests/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

using mokan::CancelCheck;
using mokan::EStretchQuality;
using mokan::MokanProcessor;
using mokan::test::MakeHit;
using mokan::test::UseFastSettings;
using mokan::test::WaitIdle;
using mokan::test::WaitUntil;

// ---------------------------------------------------------------------------
// Stretcher stand-ins. The engine takes a plain function, so they talk to the
// tests through globals.

enum class Fault
{
  kNaN,
  kInfinity,
  kNothing
};

std::atomic<Fault> gFault{Fault::kNaN};

// The real stretch, with one bad sample in its result (or no result).
void FaultyStretch(const std::vector<float>& inL, const std::vector<float>& inR, double ratio,
                   std::vector<float>& outL, std::vector<float>& outR, double sampleRate, EStretchQuality quality,
                   const CancelCheck& cancelled)
{
  mokan::stretchBufferStereo(inL, inR, ratio, outL, outR, sampleRate, quality, cancelled);
  switch (gFault.load())
  {
    case Fault::kNaN:
      outL[outL.size() / 2] = std::numeric_limits<float>::quiet_NaN();
      break;
    case Fault::kInfinity:
      outR.back() = -std::numeric_limits<float>::infinity();
      break;
    case Fault::kNothing:
      outL.clear();
      outR.clear();
      break;
  }
}

std::atomic<int> gStretchesEntered{0};
std::atomic<int> gStretchesCancelled{0};

// Holds the render inside the stretch until its cancellation check answers
// true, for at most a minute, so a cancellation that never arrives fails the
// test instead of hanging it.
void StretchUntilCancelled(const std::vector<float>&, const std::vector<float>&, double, std::vector<float>& outL,
                           std::vector<float>& outR, double, EStretchQuality, const CancelCheck& cancelled)
{
  ++gStretchesEntered;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!cancelled() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (cancelled())
    ++gStretchesCancelled;
  outL.clear();
  outR.clear();
}

// ---------------------------------------------------------------------------

TEST(RenderFailure, ARiserWithASampleThatIsNotAFiniteNumberIsNeverPublished)
{
  for (const Fault fault : {Fault::kNaN, Fault::kInfinity, Fault::kNothing})
  {
    SCOPED_TRACE(static_cast<int>(fault));
    gFault = fault;
    MokanProcessor engine(&FaultyStretch);
    UseFastSettings(engine);
    engine.setSample(MakeHit(2000, 8000.0), 0.0, 0.0);
    WaitIdle(engine);

    // The render failed: nothing announced, and nothing left pending (so
    // "Rendering..." goes away and the export is not blocked for ever).
    EXPECT_FALSE(engine.hasFinishedRiser());
    EXPECT_EQ(engine.latestRiser(), nullptr);
    EXPECT_FALSE(engine.hasPendingRender());

    // The same for a re-stretch from the cache on the calling thread.
    engine.setBPM(200.0, true);
    EXPECT_FALSE(engine.hasFinishedRiser());
    EXPECT_EQ(engine.latestRiser(), nullptr);
    EXPECT_FALSE(engine.hasPendingRender());
  }
}

TEST(RenderFailure, AFailedRenderKeepsThePreviousRiser)
{
  MokanProcessor engine(&FaultyStretch);
  gFault = Fault::kNaN;
  UseFastSettings(engine);
  engine.setSample(MakeHit(2000, 8000.0), 0.0, 0.0);
  WaitIdle(engine);

  // A riser published earlier (by a render that worked) stays in place.
  auto earlier = std::make_shared<mokan::RiserData>();
  earlier->left.assign(100, 0.25f);
  earlier->right.assign(100, 0.25f);
  earlier->sampleRate = 8000.0;
  mokan::MokanProcessorTestAccess::Publish(engine, earlier);
  ASSERT_EQ(engine.consumeRiser(), earlier); // taken up; it stays the latest riser
  engine.setRiserLength(1.0, false);
  WaitIdle(engine);
  EXPECT_EQ(engine.latestRiser(), earlier);
  EXPECT_FALSE(engine.hasFinishedRiser());
}

TEST(RenderCancel, DestroyingTheEngineStopsARunningStretch)
{
  gStretchesEntered = 0;
  gStretchesCancelled = 0;
  auto engine = std::make_unique<MokanProcessor>(&StretchUntilCancelled);
  UseFastSettings(*engine);
  engine->setSample(MakeHit(2000, 8000.0), 0.0, 0.0);
  ASSERT_TRUE(WaitUntil([] { return gStretchesEntered.load() == 1; }));

  engine.reset(); // returns once the worker has exited
  EXPECT_EQ(gStretchesCancelled.load(), 1);
}

TEST(RenderCancel, ANewerRequestStopsTheStretchItOvertakes)
{
  gStretchesEntered = 0;
  gStretchesCancelled = 0;
  MokanProcessor engine(&StretchUntilCancelled);
  UseFastSettings(engine);
  engine.setSample(MakeHit(2000, 8000.0), 0.0, 0.0);
  ASSERT_TRUE(WaitUntil([] { return gStretchesEntered.load() == 1; }));

  engine.setRiserLength(1.0, false);
  EXPECT_TRUE(WaitUntil([] { return gStretchesCancelled.load() == 1; }));
  // The newer request's own stretch runs, and ends with the engine.
  EXPECT_TRUE(WaitUntil([] { return gStretchesEntered.load() == 2; }));
}

// Each channel asks before each piece of 4096 frames, both at once when the
// reverb runs on two threads: four answers "go on" let exactly four pieces
// run, however the two channels shared them, and nothing after them is
// written.
TEST(RenderCancel, TheReverbStopsAtItsNextCheck)
{
  constexpr size_t kFrames = 48000;
  constexpr size_t kPiece = 4096;
  std::vector<float> inL(kFrames, 0.0f), inR(kFrames, 0.0f);
  inL[0] = inR[0] = 1.0f;

  for (const auto threads : {mokan::EReverbThreads::kOne, mokan::EReverbThreads::kTwo, mokan::EReverbThreads::kWithFeeds})
  {
    SCOPED_TRACE(threads == mokan::EReverbThreads::kOne   ? "one thread"
                 : threads == mokan::EReverbThreads::kTwo ? "two threads"
                                                          : "two threads and their feed threads");
    std::vector<float> outL(kFrames, 7.0f), outR(kFrames, 7.0f);
    std::atomic<int> asked{0};
    const CancelCheck cancelFromFifthCheck([&asked] { return ++asked >= 5; });
    const mokan::AirwindowsReverbEngine reverb(threads);
    reverb.ProcessStereo(inL.data(), inR.data(), outL.data(), outR.data(), kFrames, 48000.0,
                         mokan::ReverbSettings{0.5f}, cancelFromFifthCheck);

    EXPECT_EQ(asked.load(), 6) << "each channel stops at the first check that says so";
    const auto untouched = [](float v) { return v == 7.0f; };
    size_t pieces = 0;
    for (const std::vector<float>* out : {&outL, &outR})
    {
      const size_t written =
          static_cast<size_t>(std::find_if(out->begin(), out->end(), untouched) - out->begin());
      EXPECT_EQ(written % kPiece, 0u) << "whole pieces only";
      EXPECT_TRUE(std::all_of(out->begin() + static_cast<std::ptrdiff_t>(written), out->end(), untouched));
      pieces += written / kPiece;
    }
    EXPECT_EQ(pieces, 4u);

    // Appending to vectors, the outputs hold those four pieces and no more.
    std::vector<float> appendedL;
    std::vector<float> appendedR;
    asked = 0;
    reverb.ProcessStereoWithTail(inL.data(), inR.data(), kFrames, 0, appendedL, appendedR, 48000.0,
                                 mokan::ReverbSettings{0.5f}, cancelFromFifthCheck);
    EXPECT_EQ(appendedL.size() % kPiece, 0u);
    EXPECT_EQ(appendedR.size() % kPiece, 0u);
    EXPECT_EQ(appendedL.size() + appendedR.size(), 4 * kPiece);
  }
}

} // namespace
