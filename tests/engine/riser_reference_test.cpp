// Whole risers from the engine against the reference model, bit for bit.
//
// Each riser's tempo is chosen so that its body plus its tail is exactly as
// long as the reversed reverb: the stretch is then a plain copy, and every
// other step (trim, reverb, silence threshold from the peak, reversal, the
// 25 ms fade-in, the release or beat-tail fade) is pinned exactly. The same
// model checks the engine's bookkeeping around a render: the synchronous
// re-stretch after a Lush change, the cache and the riser of an overtaken
// render and the Lush tolerance.
#include "engine/processor.h"
#include "engine/stretch.h"
#include "tests/engine/engine_test_support.h"
#include "tests/engine/reference_render.h"
#include "tests/support/mutex_waiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

namespace ref = mokan::reference;
using mokan::MokanProcessor;
using mokan::test::HasWaiter;
using Access = mokan::MokanProcessorTestAccess;
using mokan::test::WaitIdle;
using mokan::test::WaitUntil;

constexpr double kRate = 48000.0;
constexpr int kHitFrames = 4800;

// A hit of kHitFrames frames at the given rate: noise and a low tone under an
// exponential decay (decay 0 holds the level), left and right different, the
// right channel rightGain times as loud as the left.
std::shared_ptr<mokan::SampleData> MakeHit(float peak, float decay, double rate = kRate, float rightGain = 1.0f)
{
  auto hit = std::make_shared<mokan::SampleData>();
  hit->left.resize(kHitFrames);
  hit->right.resize(kHitFrames);
  uint32_t noise = 77;
  for (int i = 0; i < kHitFrames; ++i)
  {
    noise = noise * 1664525u + 1013904223u;
    const float hiss = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
    const float tone = std::sin(6.2831853f * 90.0f * static_cast<float>(i) / static_cast<float>(rate));
    const float envelope = peak * std::exp(-decay * static_cast<float>(i) / kHitFrames);
    hit->left[i] = envelope * (0.6f * tone + 0.4f * hiss);
    hit->right[i] = rightGain * envelope * (0.6f * tone - 0.4f * hiss);
  }
  hit->sampleRate = rate;
  hit->numChannels = 2;
  return hit;
}

const std::shared_ptr<mokan::SampleData>& LoudHit()
{
  static const auto hit = MakeHit(0.9f, 5.0f);
  return hit;
}

// So quiet that half the reverb's peak lies below the 0.032 ceiling of the
// silence threshold; its level holds, so the cut falls in the reverb's tail.
// The right channel is the louder: a peak taken from the left alone moves the cut.
const std::shared_ptr<mokan::SampleData>& QuietHit()
{
  static const auto hit = MakeHit(0.02f, 0.0f, kRate, 1.5f);
  return hit;
}

// As quiet, with the left channel the louder, at 44.1 kHz, where 25 ms are
// 1102.5 frames and the fade-in and release lengths must round up to 1103.
const std::shared_ptr<mokan::SampleData>& QuietHitAt44100()
{
  static const auto hit = MakeHit(0.03f, 0.0f, 44100.0, 0.5f);
  return hit;
}

struct Trims
{
  double startMs = 0.0;
  double endMs = 0.0;
};

// The reference's reversed reverb of a hit, computed once per hit, trims and Lush.
const ref::Stereo& ReferenceReversed(const mokan::SampleData& hit, Trims trims, float lush)
{
  static std::map<std::tuple<const void*, double, double, float>, ref::Stereo> computed;
  const auto key = std::tuple{static_cast<const void*>(&hit), trims.startMs, trims.endMs, lush};
  auto found = computed.find(key);
  if (found == computed.end())
  {
    const int start = static_cast<int>(std::lround(trims.startMs * hit.sampleRate / 1000.0));
    const int end = static_cast<int>(hit.left.size()) - static_cast<int>(std::lround(trims.endMs * hit.sampleRate / 1000.0));
    found = computed.emplace(key, ref::ReversedReverb({hit.left, hit.right}, start, end, hit.sampleRate, lush)).first;
  }
  return found->second;
}

float Peak(const ref::Stereo& s)
{
  float peak = 0.0f;
  for (size_t i = 0; i < s.left.size(); ++i)
    peak = std::max({peak, std::fabs(s.left[i]), std::fabs(s.right[i])});
  return peak;
}

bool BitIdentical(const std::vector<float>& a, const std::vector<float>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Index of the first differing sample, or the shorter length when one is a prefix of the other.
size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
      return i;
  return n;
}

void ExpectSameChannels(const std::vector<float>& left, const std::vector<float>& right, const ref::Stereo& expected)
{
  EXPECT_TRUE(BitIdentical(left, expected.left))
    << "left: " << left.size() << " frames instead of " << expected.left.size() << ", first difference at frame "
    << FirstDifference(left, expected.left);
  EXPECT_TRUE(BitIdentical(right, expected.right))
    << "right: " << right.size() << " frames instead of " << expected.right.size()
    << ", first difference at frame " << FirstDifference(right, expected.right);
}

struct RiserCase
{
  const char* name;
  const std::shared_ptr<mokan::SampleData>& (*hit)();
  bool quiet; // the silence threshold is half the peak, not the 0.032 ceiling
  Trims trims;
  double beats;
  double releaseMs;
  bool beatTail;
};

const RiserCase kRiserCases[] = {
  {"loud hit, fixed release of 50 ms, trimmed", LoudHit, false, {5.0, 10.0}, 4.0, 50.0, false},
  {"quiet hit, fixed release of 20 ms", QuietHit, true, {}, 2.0, 20.0, false},
  {"loud hit, beat tail, trimmed", LoudHit, false, {5.0, 10.0}, 2.0, 50.0, true},
  {"quiet hit, beat tail", QuietHit, true, {}, 1.0, 0.0, true},
  {"quiet hit at 44.1 kHz, fixed release of 25 ms", QuietHitAt44100, true, {}, 2.0, 25.0, false},
};

// An engine at the hit's rate and the case's length and release, rendering the case's hit at the given tempo.
void StartRender(MokanProcessor& engine, const RiserCase& c, double bpm)
{
  engine.setSampleRate(c.hit()->sampleRate);
  engine.setRiserLength(c.beats, false);
  engine.setRiserRelease(c.releaseMs, c.beatTail ? mokan::kTransitionBeatTail : mokan::kTransitionFixedRelease,
                         false);
  engine.setBPM(bpm, false);
  engine.setSample(c.hit(), c.trims.startMs, c.trims.endMs);
}

TEST(RiserReferenceTest, RisersAtUnitStretchMatchTheReference)
{
  constexpr float kLush = 0.4f;
  for (const RiserCase& c : kRiserCases)
  {
    SCOPED_TRACE(c.name);
    const double rate = c.hit()->sampleRate;
    const ref::Stereo& reversed = ReferenceReversed(*c.hit(), c.trims, kLush);
    const int n = static_cast<int>(reversed.left.size());
    ASSERT_EQ(0.5f * Peak(reversed) < 0.032f, c.quiet) << "the hit does not pick the intended threshold";
    const double bpm = ref::TempoForUnitRatio(rate, c.beats, c.releaseMs, c.beatTail, n);
    ASSERT_GT(bpm, 0.0) << "no tempo gives a stretch ratio of exactly 1 for " << n << " frames";
    const ref::RiserTiming timing = ref::Timing(rate, bpm, c.beats, c.releaseMs, c.beatTail, n);
    ASSERT_EQ(timing.ratio, 1.0);
    if (c.beatTail)
    {
      ASSERT_GT(timing.fadeFrames, timing.tailFrames) << "the beat-tail fade must reach into the body";
    }

    MokanProcessor engine;
    ASSERT_EQ(engine.settings().lush, kLush);
    StartRender(engine, c, bpm);
    WaitIdle(engine);
    const auto riser = engine.consumeRiser();
    ASSERT_NE(riser, nullptr);

    EXPECT_EQ(riser->sampleRate, rate);
    EXPECT_EQ(riser->sampleVersion, engine.settings().sampleVersion);
    EXPECT_EQ(riser->riserFrames, timing.riserFrames);
    EXPECT_EQ(riser->crossfadeHalfFrames, timing.crossfadeHalfFrames);
    EXPECT_EQ(riser->releaseFrames, timing.releaseFrames);
    EXPECT_EQ(riser->tailFrames, timing.tailFrames);
    EXPECT_EQ(riser->transitionMode, c.beatTail ? mokan::kTransitionBeatTail : mokan::kTransitionFixedRelease);
    ExpectSameChannels(riser->left, riser->right, ref::RiserAtUnitRatio(reversed, rate, timing, c.beatTail, true));

    const auto [cachedLeft, cachedRight] = Access::Cache(engine);
    ASSERT_TRUE(cachedLeft && cachedRight);
    ExpectSameChannels(*cachedLeft, *cachedRight, reversed);
  }
}

// Risers that are really stretched: the engine's, with its reverb on two
// threads, against the reference's reversed reverb (one thread, step by step)
// through the same stretch and the reference's fades. The stretch is the one
// step the reference does not model; everything around it stays pinned.
TEST(RiserReferenceTest, StretchedRisersMatchTheReferenceThroughTheSameStretch)
{
  constexpr float kLush = 0.4f;
  for (const RiserCase& c : {kRiserCases[0], kRiserCases[3]})
  {
    SCOPED_TRACE(c.name);
    const ref::Stereo& reversed = ReferenceReversed(*c.hit(), c.trims, kLush);
    constexpr double kBpm = 137.0;
    const ref::RiserTiming timing =
        ref::Timing(kRate, kBpm, c.beats, c.releaseMs, c.beatTail, static_cast<int>(reversed.left.size()));
    ASSERT_NE(timing.ratio, 1.0);

    MokanProcessor engine;
    StartRender(engine, c, kBpm);
    WaitIdle(engine);
    const auto riser = engine.consumeRiser();
    ASSERT_NE(riser, nullptr);

    ref::Stereo stretched;
    mokan::stretchBufferStereo(reversed.left, reversed.right, timing.ratio, stretched.left, stretched.right, kRate,
                               mokan::kStretchQualityHigh);
    ASSERT_EQ(stretched.left.size(), static_cast<size_t>(timing.riserFrames + timing.tailFrames));
    ExpectSameChannels(riser->left, riser->right, ref::RiserAtUnitRatio(stretched, kRate, timing, c.beatTail, true));
  }
}

// After a Lush change the cache is empty, so a re-stretch on the calling thread
// cannot stretch anything itself: a worker must run the full stage with the new
// Lush and the new tempo.
TEST(RiserReferenceTest, SynchronousRestretchAfterLushChangeRendersTheNewLush)
{
  const RiserCase& c = kRiserCases[0];
  const ref::Stereo& before = ReferenceReversed(*c.hit(), c.trims, 0.4f);
  MokanProcessor engine;
  StartRender(engine, c, ref::TempoForUnitRatio(kRate, c.beats, c.releaseMs, c.beatTail,
                                                static_cast<int>(before.left.size())));
  WaitIdle(engine);
  ASSERT_NE(engine.consumeRiser(), nullptr);

  constexpr float kNewLush = 0.6f;
  const ref::Stereo& after = ReferenceReversed(*c.hit(), c.trims, kNewLush);
  const int n = static_cast<int>(after.left.size());
  ASSERT_NE(n, static_cast<int>(before.left.size())) << "the new Lush must change the buffer's length";
  const double bpm = ref::TempoForUnitRatio(kRate, c.beats, c.releaseMs, c.beatTail, n);
  ASSERT_GT(bpm, 0.0);
  const ref::RiserTiming timing = ref::Timing(kRate, bpm, c.beats, c.releaseMs, c.beatTail, n);

  engine.setLush(kNewLush);
  engine.setBPM(bpm, true);
  WaitIdle(engine);
  const auto riser = engine.consumeRiser();
  ASSERT_NE(riser, nullptr);
  EXPECT_EQ(riser->riserFrames, timing.riserFrames);
  // The render worker fades the riser in. Only if the Lush change's own worker
  // had filled the cache before the re-stretch took its snapshot would the
  // re-stretch stretch that cache itself, without the fade-in.
  const ref::Stereo withFadeIn = ref::RiserAtUnitRatio(after, kRate, timing, c.beatTail, true);
  const ref::Stereo withoutFadeIn = ref::RiserAtUnitRatio(after, kRate, timing, c.beatTail, false);
  const bool restretchedFromCache =
    BitIdentical(riser->left, withoutFadeIn.left) && BitIdentical(riser->right, withoutFadeIn.right);
  if (!restretchedFromCache)
    ExpectSameChannels(riser->left, riser->right, withFadeIn);

  const auto [cachedLeft, cachedRight] = Access::Cache(engine);
  ASSERT_TRUE(cachedLeft && cachedRight);
  ExpectSameChannels(*cachedLeft, *cachedRight, after);
}

// A render overtaken after its reverb, while it waits for the lock to write the
// cache, must leave the cache empty: a buffer made from old settings would
// otherwise feed every later re-stretch.
TEST(RiserReferenceTest, OvertakenRenderWritesNoCacheAndPublishesNothing)
{
  if (!mokan::test::kCanSeeMutexWaiters)
    GTEST_SKIP() << "needs glibc's mutex lock word to see the render wait for the lock";
  const auto& hit = LoudHit();
  // The test must hold the lock before the render reaches its cache write; a
  // render that got there first (the test thread was not scheduled for the
  // length of a reverb) is let finish, and the test starts again.
  for (int attempt = 0; attempt < 5; ++attempt)
  {
    MokanProcessor engine;
    engine.setSampleRate(kRate);
    WaitIdle(engine);
    const long holders = hit.use_count();
    const int generation = engine.generation() + 1;
    engine.setSample(hit, 0.0, 0.0);

    // The render holds its own reference to the hit once it has taken its snapshot.
    ASSERT_TRUE(WaitUntil([&] { return hit.use_count() > holders + 1; }));
    {
      std::mutex& engineMutex = Access::Mutex(engine);
      std::lock_guard<std::mutex> lock(engineMutex);
      if (Access::CacheLocked(engine).first != nullptr)
        continue;
      // Past its snapshot, the render next takes the lock to write the cache.
      ASSERT_TRUE(WaitUntil([&] { return HasWaiter(engineMutex); }));
      // A newer request takes its number, as every setter does under this lock.
      Access::OvertakeLocked(engine);
    }
    ASSERT_TRUE(WaitUntil([&] { return engine.activeWorkerCount() == 0; }));

    const auto [cachedLeft, cachedRight] = Access::Cache(engine);
    EXPECT_EQ(cachedLeft, nullptr);
    EXPECT_EQ(cachedRight, nullptr);
    EXPECT_EQ(engine.latestRiser(), nullptr);
    EXPECT_FALSE(engine.hasFinishedRiser());
    EXPECT_LT(Access::CompletedGeneration(engine), generation);
    return;
  }
  GTEST_SKIP() << "the render reached its cache write before the test could hold it back, five times";
}

// The engine whose render StretchThenOvertake overtakes, once.
std::atomic<MokanProcessor*> gEngineToOvertake{nullptr};

// The real stretch, after which a newer request takes its number, as every
// setter does under the engine's lock.
void StretchThenOvertake(const std::vector<float>& inL, const std::vector<float>& inR, double ratio,
                         std::vector<float>& outL, std::vector<float>& outR, double sampleRate,
                         mokan::EStretchQuality quality, const mokan::CancelCheck& cancelled)
{
  mokan::stretchBufferStereo(inL, inR, ratio, outL, outR, sampleRate, quality, cancelled);
  if (MokanProcessor* engine = gEngineToOvertake.exchange(nullptr))
  {
    std::lock_guard<std::mutex> lock(Access::Mutex(*engine));
    Access::OvertakeLocked(*engine);
  }
}

// A render overtaken after its last long step, with a finished riser in hand,
// must still not publish it: the riser of the newer request would otherwise be
// preceded, or replaced, by one made from older settings.
TEST(RiserReferenceTest, RenderOvertakenAfterItsStretchPublishesNothing)
{
  MokanProcessor engine(&StretchThenOvertake);
  engine.setSampleRate(kRate);
  WaitIdle(engine);
  const int generation = engine.generation() + 1;
  gEngineToOvertake = &engine;
  engine.setSample(LoudHit(), 0.0, 0.0);

  EXPECT_TRUE(WaitUntil([&] { return gEngineToOvertake.load() == nullptr && engine.activeWorkerCount() == 0; }));
  gEngineToOvertake = nullptr;
  EXPECT_GT(engine.generation(), generation) << "the render was not overtaken";
  EXPECT_EQ(engine.latestRiser(), nullptr);
  EXPECT_FALSE(engine.hasFinishedRiser());
  EXPECT_LT(Access::CompletedGeneration(engine), generation);
}

// Lush is pushed from the audio thread on every block; a change below 1e-6 must
// not start a rebuild, a change above it must.
TEST(RiserReferenceTest, LushChangeBelowToleranceKeepsTheCacheAboveRebuilds)
{
  const RiserCase& c = kRiserCases[1];
  MokanProcessor engine;
  StartRender(engine, c, 120.0);
  WaitIdle(engine);
  const int generation = engine.generation();
  const Access::CachedChannel cachedBefore = Access::Cache(engine).first;
  const std::vector<float> cache = cachedBefore ? *cachedBefore : std::vector<float>{};
  ASSERT_FALSE(cache.empty());

  engine.setLush(0.4f + 0.9e-6f);
  EXPECT_EQ(engine.generation(), generation);
  EXPECT_EQ(engine.settings().lush, 0.4f);
  {
    const Access::CachedChannel cachedLeft = Access::Cache(engine).first;
    ASSERT_NE(cachedLeft, nullptr);
    EXPECT_EQ(*cachedLeft, cache);
  }

  engine.setLush(0.4f - 1.1e-6f);
  EXPECT_EQ(engine.generation(), generation + 1);
  EXPECT_EQ(engine.settings().lush, 0.4f - 1.1e-6f);
  WaitIdle(engine);
}

} // namespace
