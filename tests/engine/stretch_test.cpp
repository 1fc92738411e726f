/*
 * Tests mokan::stretchBufferStereo and the two option helpers it relies on. Each case builds a
 * deterministic stereo input with sine or noise, runs it through the stretch helper, and checks
 * the result for exact length, finite samples, exact copies near ratio 1, silence, repeatability
 * across calls and threads, pitch and level, and where clicks land. Length, click, sine and
 * quality suites are parameterised and most cross their cases with both qualities. The last tests
 * check the library options chosen for each quality and how sample rates are rounded and clamped
 * into the library's range.
 */
#include "engine/stretch.h"
#include "engine/stretch_options.h"
#include "tests/support/engine_printers.h"

#include <gtest/gtest.h>
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using mokan::EStretchQuality;
using mokan::kStretchQualityHigh;
using mokan::kStretchQualityLow;

// Signals are generated at this rate and it is the default rate handed to the stretch;
// zeroCrossingHz also converts sample spans to seconds with it.
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
// The NaN and infinity constants feed the guard cases for both the ratio and the sample rate.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Keeps the two channels together so each test stretches and checks both channels in one call.
struct Stereo
{
  std::vector<float> left;
  std::vector<float> right;
};

// Sample i is amplitude·sin(2π·hz·i/kRate); the default amplitude of 0.5 gives an RMS of 0.5/√2,
// about −9.03 dB, the level KeepsPitchAndLevel expects back.
std::vector<float> sine(int frames, double hz, float amplitude = 0.5f)
{
  std::vector<float> x(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
    x[static_cast<std::size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * kPi * hz * i / kRate));
  return x;
}

// Deterministic broadband test signal in -0.5..0.5.
std::vector<float> noise(int frames, uint32_t seed)
{
  std::vector<float> x(static_cast<std::size_t>(frames));
  for (float& v : x)
  {
    seed = seed * 1664525u + 1013904223u;
    // A linear congruential step; seed >> 8 keeps the top 24 bits, so dividing by 2^24 gives [0,
    // 1) and the shift gives [−0.5, 0.5). Each seed gives its own sequence, so the two channels
    // differ.
    v = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return x;
}

Stereo stretch(const Stereo& in, double ratio, EStretchQuality quality, double rate = kRate)
{
  // Outputs start with junk so that a call which leaves them untouched shows.
  Stereo out{std::vector<float>(7, 9.0f), std::vector<float>(5, -9.0f)};
  // The rate is passed through as given, so the guard cases can hand the stretch zero, NaN or 1e9.
  mokan::stretchBufferStereo(in.left, in.right, ratio, out.left, out.right, rate, quality);
  return out;
}

bool allFinite(const std::vector<float>& x)
{
  return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

bool bitIdentical(const std::vector<float>& a, const std::vector<float>& b)
{
  // Sizes are compared first, so memcmp never reads past the shorter buffer; comparing bytes also
  // tells apart values that == treats as equal, such as 0.0 and −0.0.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Googletest accepts only letters, digits and underscores in parameter names, so every other
// character becomes '_'; "High_x2.5" becomes "High_x2_5".
std::string testName(std::string name)
{
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return name;
}

const char* qualityName(EStretchQuality q)
{
  return q == kStretchQualityLow ? "Low" : "High";
}

std::string caseName(EStretchQuality q, double ratio)
{
  std::ostringstream name;
  // The ratio uses default stream formatting, so 0.5 prints as "0.5" and 20 as "20" before the
  // dots are replaced.
  name << qualityName(q) << "_x" << ratio;
  return testName(name.str());
}

// ---------------------------------------------------------------------------
// Lengths and guards

struct LengthCase
{
  const char* name;
  int leftFrames;
  int rightFrames;
  double ratio;
  double sampleRate;
  int expectedFrames; // 0: both outputs empty
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
  *os << c.name;
}

// Valid cases expect lround(frames × ratio) with a floor of one frame: 10 × 0.01 = 0.1 still gives
// 1, 3 × 0.5 = 1.5 gives 2 and 4410 × 0.01 = 44.1 gives 44. 1000 × 1e7 = 1e10 is beyond the int
// range, so it is empty. The rate cases still expect 2205 × 2 = 4410 frames.
const LengthCase kLengthCases[] = {
    {"RatioZero", 100, 100, 0.0, kRate, 0},
    {"NegativeRatio", 100, 100, -1.0, kRate, 0},
    {"NaNRatio", 100, 100, kNaN, kRate, 0},
    {"InfiniteRatio", 100, 100, kInf, kRate, 0},
    {"OutputBeyondFrameRange", 1000, 1000, 1e7, kRate, 0},
    {"UnequalInputs", 100, 101, 2.0, kRate, 0},
    {"EmptyLeft", 0, 100, 2.0, kRate, 0},
    {"EmptyRight", 100, 0, 2.0, kRate, 0},
    {"ThreeFramesHalved", 3, 3, 0.5, kRate, 2},
    {"OneSecondTimes2_5", 44100, 44100, 2.5, kRate, 110250},
    {"TenFramesTimes0_01", 10, 10, 0.01, kRate, 1},
    {"Squeeze100xTwoPasses", 4410, 4410, 0.01, kRate, 44},
    {"Ratio32TwoPasses", 441, 441, 32.0, kRate, 14112},
    {"OneFrameHalved", 1, 1, 0.5, kRate, 1},
    {"OneFrameTimes1000", 1, 1, 1000.0, kRate, 1000},
    // The even split of three passes would round to a last pass above 16x.
    {"OneFrameTimes4081", 1, 1, 4081.0, kRate, 4081},
    {"TwoFramesTimes7", 2, 2, 7.0, kRate, 14},
    {"TwoFramesTimes0_2", 2, 2, 0.2, kRate, 1},
    {"ThreeFramesTimes10000FourPasses", 3, 3, 10000.0, kRate, 30000},
    {"441FramesTimes200", 441, 441, 200.0, kRate, 88200},
    {"At48k", 2400, 2400, 1.5, 48000.0, 3600},
    {"RateZero", 2205, 2205, 2.0, 0.0, 4410},
    {"RateNaN", 2205, 2205, 2.0, kNaN, 4410},
    {"RateAboveLibraryRange", 2205, 2205, 2.0, 1e9, 4410},
};

// Each LengthCase runs once per quality.
class StretchLengthTest : public ::testing::TestWithParam<std::tuple<LengthCase, EStretchQuality>> {};

bool anyNonZero(const std::vector<float>& x)
{
  return std::any_of(x.begin(), x.end(), [](float v) { return v != 0.0f; });
}

TEST_P(StretchLengthTest, OutputHasExactLengthAndCarriesTheSignal)
{
  const auto& [c, quality] = GetParam();
  const Stereo in{noise(c.leftFrames, 1), noise(c.rightFrames, 2)};
  // The stretch runs at the case's own sample rate, not always kRate.
  const Stereo out = stretch(in, c.ratio, quality, c.sampleRate);

  EXPECT_EQ(out.left.size(), static_cast<std::size_t>(c.expectedFrames));
  EXPECT_EQ(out.right.size(), static_cast<std::size_t>(c.expectedFrames));
  EXPECT_TRUE(allFinite(out.left));
  EXPECT_TRUE(allFinite(out.right));
  // The exact length is partly made by zero-filling; the signal must still
  // come through, even from a single input frame.
  if (c.expectedFrames > 0)
  {
    EXPECT_TRUE(anyNonZero(out.left));
    EXPECT_TRUE(anyNonZero(out.right));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StretchLengthTest,
                         ::testing::Combine(::testing::ValuesIn(kLengthCases),
                                            ::testing::Values(kStretchQualityHigh, kStretchQualityLow)),
                         [](const auto& info) {
                           // Names come out like "RatioZero_High".
                           return testName(std::string(std::get<0>(info.param).name) + "_" +
                                           qualityName(std::get<1>(info.param)));
                         });

TEST(StretchCopy, RatioWithinOneMillionthOfOneCopiesExactly)
{
  const Stereo in{noise(1000, 1), noise(1000, 2)};
  // The ratios differ from 1 by 5e-7, half the one-millionth tolerance, so both sides of 1 must
  // return the input unchanged.
  for (const double ratio : {1.0, 1.0000005, 0.9999995})
    for (const EStretchQuality quality : {kStretchQualityHigh, kStretchQualityLow})
    {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", " << qualityName(quality));
      const Stereo out = stretch(in, ratio, quality);
      EXPECT_EQ(out.left, in.left);
      EXPECT_EQ(out.right, in.right);
    }
}

TEST(StretchCopy, RatioJustOutsideToleranceIsStretched)
{
  // 1 + 2e-6 is no longer a copy: the library runs, and the output differs
  // from the input even though the length rounds back to the same count.
  const Stereo in{noise(4410, 3), noise(4410, 4)};
  // 4410 × 1.000002 = 4410.0088 rounds back to 4410 frames, so only the samples can show that a
  // stretch ran.
  const Stereo out = stretch(in, 1.000002, kStretchQualityHigh);
  ASSERT_EQ(out.left.size(), in.left.size());
  EXPECT_NE(out.left, in.left);
}

// ---------------------------------------------------------------------------
// Signal properties

class StretchQualityTest : public ::testing::TestWithParam<EStretchQuality> {};

TEST_P(StretchQualityTest, SilenceStaysExactlySilent)
{
  const Stereo in{std::vector<float>(4410, 0.0f), std::vector<float>(4410, 0.0f)};
  for (const double ratio : {0.5, 2.5})
  {
    const Stereo out = stretch(in, ratio, GetParam());
    // 4410 × 0.5 gives 2205 frames and 4410 × 2.5 gives 11025.
    ASSERT_EQ(out.left.size(), static_cast<std::size_t>(std::lround(4410 * ratio)));
    EXPECT_TRUE(std::all_of(out.left.begin(), out.left.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(out.right.begin(), out.right.end(), [](float v) { return v == 0.0f; }));
  }
}

TEST_P(StretchQualityTest, EqualInputGivesBitIdenticalOutput)
{
  const Stereo in{noise(4410, 5), noise(4410, 6)};
  const Stereo first = stretch(in, 3.3, GetParam());
  const Stereo second = stretch(in, 3.3, GetParam());
  // 4410 × 3.3 = 14553 frames exactly.
  ASSERT_EQ(first.left.size(), 14553u);
  EXPECT_TRUE(bitIdentical(first.left, second.left));
  EXPECT_TRUE(bitIdentical(first.right, second.right));
}

TEST_P(StretchQualityTest, ConcurrentCallsMatchASingleCall)
{
  const Stereo in{noise(2205, 7), noise(2205, 8)};
  // The reference comes from a single call made before any thread starts.
  const Stereo reference = stretch(in, 2.0, GetParam());

  constexpr int kThreads = 4;
  // The vector is sized before the threads start and each thread writes only its own slot, so it
  // never reallocates and no two threads share a slot.
  std::vector<Stereo> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { results[static_cast<std::size_t>(t)] = stretch(in, 2.0, GetParam()); });
  // Every thread is joined before any result is read.
  for (std::thread& t : threads)
    t.join();

  for (const Stereo& r : results)
  {
    EXPECT_TRUE(bitIdentical(r.left, reference.left));
    EXPECT_TRUE(bitIdentical(r.right, reference.right));
  }
}

INSTANTIATE_TEST_SUITE_P(Qualities, StretchQualityTest,
                         ::testing::Values(kStretchQualityHigh, kStretchQualityLow),
                         [](const auto& info) { return std::string(qualityName(info.param)); });

TEST(StretchQuality, LowAndHighProduceDifferentSignals)
{
  const Stereo in{noise(4410, 9), noise(4410, 10)};
  const Stereo high = stretch(in, 2.0, kStretchQualityHigh);
  const Stereo low = stretch(in, 2.0, kStretchQualityLow);
  // Both lengths are 8820 frames, so only the samples can differ.
  ASSERT_EQ(high.left.size(), low.left.size());
  EXPECT_NE(high.left, low.left);
}

TEST(StretchQuality, UnknownQualityBehavesAsHigh)
{
  const Stereo in{noise(4410, 11), noise(4410, 12)};
  const Stereo high = stretch(in, 2.0, kStretchQualityHigh);
  // A value outside the two named qualities must give the same bits as High.
  const Stereo unknown = stretch(in, 2.0, static_cast<EStretchQuality>(7));
  EXPECT_TRUE(bitIdentical(unknown.left, high.left));
  EXPECT_TRUE(bitIdentical(unknown.right, high.right));
}

// Frequency from the zero crossings of x[begin, end), located between samples
// by linear interpolation so the window edges do not bias the count.
double zeroCrossingHz(const std::vector<float>& x, std::size_t begin, std::size_t end)
{
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end; ++i)
    if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
    {
      // Signs differ at a crossing, so the denominator is never zero and x[i−1]/(x[i−1]−x[i]) is
      // the fraction of the step, in [0, 1], where the line between the samples meets zero.
      const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (crossings++ == 0)
        first = at;
      last = at;
    }
  if (crossings < 2)
    return 0.0;
  // A cycle has two crossings, and crossings − 1 half-periods span last − first samples. At 440 Hz
  // they are 50.11 samples apart, so 21 crossings give 10 / (1002.3 / 44100) ≈ 440 Hz.
  return (crossings - 1) / 2.0 / ((last - first) / kRate);
}

double rmsDb(const std::vector<float>& x, std::size_t begin, std::size_t end)
{
  double sum = 0.0;
  for (std::size_t i = begin; i < end; ++i)
    sum += static_cast<double>(x[i]) * x[i];
  // Mean square in dB, which equals 20·log10 of the RMS; it needs end > begin, and an all-zero
  // window gives −infinity.
  return 10.0 * std::log10(sum / static_cast<double>(end - begin));
}

class StretchSineTest : public ::testing::TestWithParam<std::tuple<EStretchQuality, double>> {};

TEST_P(StretchSineTest, KeepsPitchAndLevel)
{
  const auto [quality, ratio] = GetParam();
  // 6615 frames is 0.15 s; the ratios 0.5, 2.5 and 20 give 3308, 16538 and 132300 output frames.
  constexpr int kFrames = 6615;
  const Stereo in{sine(kFrames, 440.0), sine(kFrames, 660.0)};
  const Stereo out = stretch(in, ratio, quality);
  ASSERT_EQ(out.left.size(), static_cast<std::size_t>(std::lround(kFrames * ratio)));

  // The middle half, away from the edges where the stretch settles in and out.
  const std::size_t begin = out.left.size() / 4;
  const std::size_t end = out.left.size() * 3 / 4;
  const double inputRmsDb = 20.0 * std::log10(0.5 / std::sqrt(2.0));
  // A 0.5% band: ±2.2 Hz around 440 and ±3.3 Hz around 660.
  EXPECT_NEAR(zeroCrossingHz(out.left, begin, end), 440.0, 440.0 * 0.005);
  EXPECT_NEAR(zeroCrossingHz(out.right, begin, end), 660.0, 660.0 * 0.005);
  EXPECT_NEAR(rmsDb(out.left, begin, end), inputRmsDb, 1.0);
  EXPECT_NEAR(rmsDb(out.right, begin, end), inputRmsDb, 1.0);
  EXPECT_TRUE(allFinite(out.left));
  EXPECT_TRUE(allFinite(out.right));
}

TEST_P(StretchQualityTest, LargeRatioSpreadsTheSignalToTheEnd)
{
  // One library pass at 100x finishes the content early and leaves the end of
  // the output silent; the wrapper's passes must carry it to the last frames.
  const Stereo in{sine(2205, 440.0), sine(2205, 660.0)};
  const Stereo out = stretch(in, 100.0, GetParam());
  // 2205 × 100 = 220500 frames; the check window runs from frame 176400 to 209475.
  ASSERT_EQ(out.left.size(), 220500u);
  const std::size_t begin = out.left.size() * 8 / 10;
  const std::size_t end = out.left.size() * 95 / 100;
  EXPECT_GT(rmsDb(out.left, begin, end), -20.0);
  EXPECT_GT(rmsDb(out.right, begin, end), -20.0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, StretchSineTest,
                         ::testing::Combine(::testing::Values(kStretchQualityHigh, kStretchQualityLow),
                                            ::testing::Values(0.5, 2.5, 20.0)),
                         [](const auto& info) {
                           return caseName(std::get<0>(info.param), std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------
// Timing: output frame 0 is input frame 0, and events keep their place.

// First frame of x[0, end) whose magnitude reaches fraction of the peak there.
std::size_t firstFrameReaching(const std::vector<float>& x, std::size_t end, float fraction)
{
  // Finds the peak first and then the first frame reaching the given fraction of it; an all-zero
  // window has peak 0, so frame 0 already matches and 0 is returned.
  float peak = 0.0f;
  for (std::size_t i = 0; i < end; ++i)
    peak = std::max(peak, std::fabs(x[i]));
  for (std::size_t i = 0; i < end; ++i)
    if (std::fabs(x[i]) >= fraction * peak)
      return i;
  return end;
}

double energyCentroid(const std::vector<float>& x, std::size_t begin, std::size_t end)
{
  double energy = 0.0, moment = 0.0;
  for (std::size_t i = begin; i < end; ++i)
  {
    const double e = static_cast<double>(x[i]) * x[i];
    energy += e;
    moment += e * static_cast<double>(i);
  }
  // −1 stands for no energy; no window here starts below frame 0, so it cannot match an expected
  // centroid.
  return energy > 0.0 ? moment / energy : -1.0;
}

struct ClickCase
{
  EStretchQuality quality;
  double ratio;
  // Whether the click at frame 0 keeps its half-peak onset at the start. The
  // short-window engine spreads a click over a longer swell whose peak comes
  // up to ~1800 output frames late at ratios of 4 and more (its energy still
  // begins at frame 0), so there only the start of the energy is checked.
  bool clickPeakStaysAtStart;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
  *os << qualityName(c.quality) << " x" << c.ratio;
}

const ClickCase kClickCases[] = {
    {kStretchQualityHigh, 0.5, true}, {kStretchQualityHigh, 2.5, true},
    {kStretchQualityHigh, 8.0, true}, {kStretchQualityHigh, 32.0, true},
    {kStretchQualityLow, 0.5, true},  {kStretchQualityLow, 1.5, true},
    {kStretchQualityLow, 8.0, false}, {kStretchQualityLow, 32.0, false},
};

class StretchClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(StretchClickTest, ClicksKeepTheirPlace)
{
  const ClickCase& c = GetParam();
  constexpr int kFrames = 4410;
  constexpr int kSecondClick = kFrames / 2;
  Stereo in{std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)};
  // Unit clicks sit at frame 0 and frame 2205, the middle of the input.
  in.left[0] = in.right[0] = 1.0f;
  in.left[kSecondClick] = in.right[kSecondClick] = 1.0f;

  const Stereo out = stretch(in, c.ratio, c.quality);
  ASSERT_EQ(out.left.size(), static_cast<std::size_t>(std::lround(kFrames * c.ratio)));
  const double outFrames = static_cast<double>(out.left.size());
  // kFrames / 4 is integer division, 1102; at ratio 2.5 this gives 2755. The frames before it hold
  // the first click and those after it the second.
  const std::size_t split = static_cast<std::size_t>(std::lround(kFrames / 4 * c.ratio));

  for (const std::vector<float>* channel : {&out.left, &out.right})
  {
    // Energy begins at once: no start-up delay survives the wrapper.
    EXPECT_LE(firstFrameReaching(*channel, split, 0.01f), 64u);

    if (c.clickPeakStaysAtStart)
    {
      // At 32x the output has 141120 frames, so 0.5% allows 705.6 frames; at 0.5x the 64-frame
      // floor applies.
      const double onsetTolerance = std::max(64.0, 0.005 * outFrames);
      EXPECT_LE(static_cast<double>(firstFrameReaching(*channel, split, 0.5f)), onsetTolerance);

      // lround(2205 × 2.5) = lround(5512.5) = 5513, since lround rounds halves away from zero.
      const double expected = static_cast<double>(std::lround(kSecondClick * c.ratio));
      // At 32x, 1% is 1411.2 frames, so the 2048-frame floor still applies.
      const double centroidTolerance = std::max(2048.0, 0.01 * outFrames);
      EXPECT_NEAR(energyCentroid(*channel, split, channel->size()), expected, centroidTolerance);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StretchClickTest, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return caseName(info.param.quality, info.param.ratio); });

// ---------------------------------------------------------------------------
// Library configuration

TEST(StretchOptions, QualitySelectsOfflineFinerEngineOnCallingThread)
{
  using RB = RubberBand::RubberBandStretcher;
  // High is offline processing, the finer engine and no worker threads; Low adds only the short
  // window.
  const RB::Options high = RB::OptionProcessOffline | RB::OptionEngineFiner | RB::OptionThreadingNever;
  EXPECT_EQ(mokan::RubberBandOptionsForQuality(kStretchQualityHigh), high);
  EXPECT_EQ(mokan::RubberBandOptionsForQuality(kStretchQualityLow), high | RB::OptionWindowShort);
  // Values outside the two named qualities, here 2 and −1, get High's options.
  EXPECT_EQ(mokan::RubberBandOptionsForQuality(static_cast<EStretchQuality>(2)), high);
  EXPECT_EQ(mokan::RubberBandOptionsForQuality(static_cast<EStretchQuality>(-1)), high);

  for (const EStretchQuality quality : {kStretchQualityHigh, kStretchQualityLow})
  {
    // A stretcher built straight from each option set must report engine version 3.
    RB stretcher(44100, 2, mokan::RubberBandOptionsForQuality(quality));
    EXPECT_EQ(stretcher.getEngineVersion(), 3) << qualityName(quality);
  }
}

TEST(StretchOptions, RateIsRoundedAndKeptInLibraryRange)
{
  const struct
  {
    double in;
    std::size_t expected;
  } cases[] = {
      {44100.0, 44100}, {48000.0, 48000},  {44100.4, 44100}, {44100.5, 44101},
      {8000.0, 8000},   {7999.6, 8000},    {1000.0, 8000},   {0.0, 8000},
      {-48000.0, 8000}, {kNaN, 8000},      {192000.0, 192000}, {384000.0, 192000},
      {kInf, 192000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mokan::RubberBandSampleRate(c.in), c.expected) << c.in;
}

} // namespace
