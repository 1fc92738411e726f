/*
 * Tests the signal helpers with exact expected values: the stereo fades, the per-sample region
 * fade that must reproduce the in-place region fade bit for bit, trailing-silence trimming and
 * linear resampling. Most groups are tables of named cases fed to parameterized tests, with case
 * names made gtest-safe by `TestName`. Every float comparison is exact, so expected gains are
 * written as the same single-precision quotients the fades produce. Extreme arguments (INT_MIN,
 * INT_MAX, negative, NaN, infinite rates) are expected to be clipped or ignored, never to crash.
 */
#include "engine/signal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Channel = std::vector<float>;

// gtest names allow only letters, digits and underscores, so "Tail 4 of 10" becomes
// "Tail_4_of_10".
std::string TestName(std::string name)
{
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return name;
}

// ---------------------------------------------------------------------------
// Fades: every case starts from a channel of 1.0 (left) and 0.5 (right), so the
// right channel must come out as exactly half the left one.

using StereoOp = std::function<void(Channel&, Channel&)>;

struct FadeCase
{
  const char* name;
  // Holds one fade with its frame arguments already bound, so all four kinds of fade share one
  // table.
  StereoOp op;
  int length;
  Channel expected;
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class FadeTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeTest, GivesExactGains)
{
  const FadeCase& c = GetParam();
  Channel left(c.length, 1.0f);
  Channel right(c.length, 0.5f);
  c.op(left, right);
  ASSERT_EQ(left.size(), c.expected.size());
  ASSERT_EQ(right.size(), c.expected.size());
  for (size_t i = 0; i < c.expected.size(); ++i)
  {
    EXPECT_EQ(left[i], c.expected[i]) << "left frame " << i;
    // Halving a float is exact, so the right channel can be compared with ==.
    EXPECT_EQ(right[i], 0.5f * c.expected[i]) << "right frame " << i;
  }
}

// Each helper captures its arguments by value, so the returned function outlives the call that
// made it.
StereoOp Tail(int fadeFrames)
{
  return [=](Channel& l, Channel& r) { mokan::applyTailFadeOutStereo(l, r, fadeFrames); };
}
StereoOp Range(int startFrame, int endFrame)
{
  return [=](Channel& l, Channel& r) { mokan::applyLinearFadeOutRangeStereo(l, r, startFrame, endFrame); };
}
StereoOp In(int fadeFrames)
{
  return [=](Channel& l, Channel& r) { applyLinearFadeInStereo(l, r, fadeFrames); };
}
StereoOp Region(int startFrame, int endFrame, int fadeFrames)
{
  return [=](Channel& l, Channel& r) { mokan::applyRegionEdgeFadeStereo(l, r, startFrame, endFrame, fadeFrames); };
}

// Gains are single-precision i / m, so thirds are written as the float quotients.
const float kThird = 1 / 3.f;
const float kTwoThirds = 2 / 3.f;

// Worked gains: the tail of 4 multiplies the last four frames by 4/4, 3/4, 2/4 and 1/4. Range 2 to
// 6 spans four frames, falling by thirds from 1 to 0. The fade-in of 4 rises by thirds from 0.
// Region fades are capped at half the region: 3 frames with fade 5 use one edge frame each side,
// giving 0, 1, 0. A region of one frame is left alone.
const FadeCase kFadeCases[] = {
    // Tail fade: stops one step short of silence.
    {"Tail 4 of 10", Tail(4), 10, {1, 1, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f}},
    {"Tail longer than channel", Tail(8), 4, {1, 0.75f, 0.5f, 0.25f}},
    {"Tail INT_MAX", Tail(INT_MAX), 4, {1, 0.75f, 0.5f, 0.25f}},
    {"Tail of one frame changes nothing", Tail(1), 3, {1, 1, 1}},
    {"Tail zero", Tail(0), 3, {1, 1, 1}},
    {"Tail negative", Tail(-5), 3, {1, 1, 1}},
    {"Tail INT_MIN", Tail(INT_MIN), 3, {1, 1, 1}},

    // Range fade: full level at the start, exactly 0 at the last frame.
    {"Range 2 to 6 of 10", Range(2, 6), 10, {1, 1, 1, 1 - kThird, 1 - kTwoThirds, 0, 1, 1, 1, 1}},
    {"Range start beyond channel", Range(12, 20), 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Range end before start", Range(6, 2), 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Range of one frame becomes 0", Range(3, 4), 5, {1, 1, 1, 0, 1}},
    {"Range clipped to channel", Range(-5, INT_MAX), 5, {1, 0.75f, 0.5f, 0.25f, 0}},
    {"Range INT_MIN", Range(INT_MIN, INT_MIN), 3, {1, 1, 1}},
    {"Range INT_MAX start", Range(INT_MAX, INT_MAX), 3, {1, 1, 1}},

    // Fade-in: exactly 0 at the first frame, full level at frame m - 1.
    {"In 4 of 6", In(4), 6, {0, kThird, kTwoThirds, 1, 1, 1}},
    {"In of one frame", In(1), 3, {0, 1, 1}},
    {"In INT_MAX", In(INT_MAX), 3, {0, 0.5f, 1}},
    {"In zero", In(0), 3, {1, 1, 1}},
    {"In negative", In(-1), 3, {1, 1, 1}},

    // Region fade: both ends from and to exactly 0, each at most half the region.
    {"Region 0 10 fade 3", Region(0, 10, 3), 10, {0, 0.5f, 1, 1, 1, 1, 1, 1, 0.5f, 0}},
    {"Region of 3 frames fade 5", Region(0, 3, 5), 3, {0, 1, 0}},
    {"Region of one frame", Region(4, 5, 3), 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Region inside channel", Region(2, 8, INT_MAX), 10, {1, 1, 0, 0.5f, 1, 1, 0.5f, 0, 1, 1}},
    {"Region clipped to channel", Region(-3, INT_MAX, 2), 6, {0, 1, 1, 1, 1, 0}},
    {"Region end before start", Region(8, 2, 3), 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Region fade zero", Region(0, 10, 0), 4, {1, 1, 1, 1}},
    {"Region fade negative", Region(0, 10, INT_MIN), 4, {1, 1, 1, 1}},
    {"Region INT_MIN INT_MIN", Region(INT_MIN, INT_MIN, 3), 4, {1, 1, 1, 1}},
};

// Case names become test names, so each name in the table must be unique after sanitizing.
INSTANTIATE_TEST_SUITE_P(Cases, FadeTest, ::testing::ValuesIn(kFadeCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(Fades, EachChannelIsFadedOverItsOwnLength)
{
  Channel left(6, 1.0f);
  Channel right(3, 1.0f);
  // The right channel has only 3 frames, so its tail of 2 covers frames 1 and 2, giving 1, 0.5.
  mokan::applyTailFadeOutStereo(left, right, 2);
  EXPECT_EQ(left, (Channel{1, 1, 1, 1, 1, 0.5f}));
  EXPECT_EQ(right, (Channel{1, 1, 0.5f}));

  left.assign(6, 1.0f);
  right.assign(3, 1.0f);
  // The region is clipped to each channel. For the right's 3 frames the fade is capped at 3 / 2 =
  // 1 edge frame, giving 0, 1, 0.
  mokan::applyRegionEdgeFadeStereo(left, right, 0, 6, 3);
  EXPECT_EQ(left, (Channel{0, 0.5f, 1, 1, 0.5f, 0}));
  EXPECT_EQ(right, (Channel{0, 1, 0}));
}

// A player fades a shared hit's region edges as it reads them; every value
// must be the bit pattern the fade leaves in the signal, negative values
// (which fade to -0), infinities and NaN included.
TEST(Fades, RegionEdgeFadedSampleGivesTheBitsOfTheRegionFade)
{
  // Lengths around 480 and fades of 240 and beyond probe where the half-region cap takes over,
  // next to the tiny and degenerate cases.
  const int regionLengths[] = {0, 1, 2, 3, 4, 5, 9, 479, 480, 481, 1000};
  const int fadeLengths[] = {INT_MIN, -1, 0, 1, 2, 3, 5, 240, INT_MAX};
  constexpr int kPadding = 7; // frames outside the region on either side
  for (const int length : regionLengths)
  {
    for (const int fade : fadeLengths)
    {
      Channel signal(static_cast<size_t>(length + 2 * kPadding));
      // Alternating signs with a slight growth make every frame distinct and include negative
      // values.
      for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = (i % 2 == 0 ? 0.75f : -0.3f) * (1.0f + 0.001f * static_cast<float>(i));
      signal[kPadding] = std::numeric_limits<float>::infinity();
      if (length > 2)
        signal[static_cast<size_t>(kPadding + length - 2)] = std::numeric_limits<float>::quiet_NaN();
      Channel faded = signal;
      Channel other = signal;
      // Only `faded` is examined; `other` just fills the second channel parameter.
      mokan::applyRegionEdgeFadeStereo(faded, other, kPadding, kPadding + length, fade);

      for (int i = 0; i < length; ++i)
      {
        const size_t frame = static_cast<size_t>(kPadding + i);
        // The per-sample function gets the source value, the index inside the region, the region
        // length and the fade, and must derive the same gain itself.
        const float onTheFly = mokan::regionEdgeFadedSample(signal[frame], i, length, fade);
        // Comparing bit patterns tells -0 from +0 and lets NaN match NaN, which float == cannot.
        ASSERT_EQ(std::bit_cast<uint32_t>(onTheFly), std::bit_cast<uint32_t>(faded[frame]))
            << "region " << length << ", fade " << fade << ", frame " << i;
      }
    }
  }
  // An index outside [0, length) returns the value unchanged.
  EXPECT_EQ(mokan::regionEdgeFadedSample(0.5f, -1, 10, 3), 0.5f) << "before the region";
  EXPECT_EQ(mokan::regionEdgeFadedSample(0.5f, 10, 10, 3), 0.5f) << "after the region";
}

TEST(Fades, EmptyChannelStaysEmptyWhileTheOtherIsFaded)
{
  // Every fade is given 4 frames on the left, so each must change the left channel while leaving
  // the empty right one untouched.
  const StereoOp ops[] = {Tail(4), Range(0, 4), In(4), Region(0, 4, 2)};
  for (const StereoOp& op : ops)
  {
    Channel left(4, 1.0f);
    Channel right;
    op(left, right);
    EXPECT_TRUE(right.empty());
    EXPECT_NE(left, Channel(4, 1.0f));
  }
}

// ---------------------------------------------------------------------------
// Silence trim

struct TrimCase
{
  const char* name;
  Channel left;
  Channel right;
  float threshold;
  int keepFrames;
  size_t expectedLength;
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

// The 0.01 background lies below every threshold used, so only the pulse counts as loud.
Channel Pulse(size_t length, size_t at, float value)
{
  Channel c(length, 0.01f);
  c[at] = value;
  return c;
}

class SilenceTrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(SilenceTrimTest, KeepsLastLoudFramePlusKeepFrames)
{
  const TrimCase& c = GetParam();
  Channel left = c.left;
  Channel right = c.right;
  // The length kept is the last frame at or above the threshold, plus one, plus `keepFrames`,
  // capped at the longer channel and never below one frame unless both are empty.
  mokan::trimTrailingSilenceStereo(left, right, c.threshold, c.keepFrames);
  ASSERT_EQ(left.size(), c.expectedLength);
  ASSERT_EQ(right.size(), c.expectedLength);
  // What is kept is the unchanged start of each channel (zero-extended).
  for (size_t i = 0; i < c.expectedLength; ++i)
  {
    EXPECT_EQ(left[i], i < c.left.size() ? c.left[i] : 0.0f) << "left frame " << i;
    EXPECT_EQ(right[i], i < c.right.size() ? c.right[i] : 0.0f) << "right frame " << i;
  }
}

// Worked lengths: a pulse at frame 3 with keep 64 gives 3 + 1 + 64 = 68. One at 950 gives 1015,
// capped at 1000. Keep -7 after frame 10 gives just 11. With nothing loud, or a NaN threshold, one
// frame is kept. A pulse exactly at 0.5 with threshold 0.5 counts as loud. A shorter channel is
// padded with zeros to the kept length.
const TrimCase kTrimCases[] = {
    {"Loud frame 3 of 1000", Pulse(1000, 3, 0.5f), Pulse(1000, 0, 0.0f), 0.5f, 64, 68},
    {"Loud frame within last 64", Pulse(1000, 950, 0.7f), Channel(1000, 0.0f), 0.5f, 64, 1000},
    {"Loud frame is the last", Pulse(1000, 999, 0.7f), Channel(1000, 0.0f), 0.5f, 64, 1000},
    {"Negative level counts", Pulse(1000, 100, -0.6f), Channel(1000, 0.0f), 0.5f, 64, 165},
    {"Right channel alone is loud", Channel(1000, 0.0f), Pulse(1000, 500, 0.6f), 0.5f, 64, 565},
    {"Nothing loud keeps one frame", Channel{0.1f, 0.2f, 0.3f}, Channel{-0.2f, 0.0f, 0.1f}, 0.5f, 64, 1},
    {"Right shorter is zero-extended", Channel(10, 1.0f), Channel{}, 0.5f, 64, 10},
    {"Left shorter is zero-extended", Channel{0.9f, 0.0f}, Pulse(20, 5, 0.9f), 0.5f, 2, 8},
    {"KeepFrames INT_MAX", Pulse(100, 10, 1.0f), Channel(100, 0.0f), 0.5f, INT_MAX, 100},
    {"Negative keepFrames keeps nothing after", Pulse(100, 10, 1.0f), Channel(100, 0.0f), 0.5f, -7, 11},
    {"NaN threshold keeps one frame", Channel(5, 1.0f), Channel(5, 1.0f), std::nanf(""), 64, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, SilenceTrimTest, ::testing::ValuesIn(kTrimCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(SilenceTrim, BothEmptyStayEmpty)
{
  Channel left;
  Channel right;
  // Unlike the "nothing loud" case, two empty channels are not grown to one frame.
  mokan::trimTrailingSilenceStereo(left, right, 0.1f, 64);
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(right.empty());
}

// ---------------------------------------------------------------------------
// Resampling

struct ResampleCase
{
  const char* name;
  Channel input;
  double fromRate;
  double toRate;
  Channel expected;
};

void PrintTo(const ResampleCase& c, std::ostream* os) { *os << c.name; }

class ResampleTest : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(ResampleTest, GivesExpectedSamples)
{
  const ResampleCase& c = GetParam();
  // `resampleLinear` returns a new vector, compared exactly with the expected one.
  EXPECT_EQ(mokan::resampleLinear(c.input, c.fromRate, c.toRate), c.expected);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const Channel kRamp{0, 1, 2, 3};
const Channel kOdd{0.1f, -0.7f, 0.33f};

// Output length is the input length times toRate / fromRate, rounded half away from zero and
// raised to one. Samples are read at steps of fromRate / toRate and interpolated, holding the last
// sample past the end. Up by two from 4 frames gives 8, the last read at 3.5 and so held at 3.
// Rates within half a hertz, or zero, negative, NaN or infinite, copy the input. A step that
// overflows gives one frame; a length beyond int, or a step that underflows to 0, gives an empty
// result.
const ResampleCase kResampleCases[] = {
    {"Down by two", kRamp, 48000, 24000, {0, 2}},
    {"Up by two holds last sample", kRamp, 24000, 48000, {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3}},
    {"Three to two", {0, 1, 2, 3, 4, 5}, 48000, 32000, {0, 1.5f, 3, 4.5f}},
    {"Length raised to one", {5, 6, 7}, 48000, 1000, {5}},
    {"Length rounds half away from zero", {0, 1, 2}, 48000, 24000, {0, 2}},
    {"Within half a hertz copies", kOdd, 44100, 44100.4, kOdd},
    {"Within half a hertz downwards copies", kOdd, 44100.4, 44100, kOdd},
    {"Equal rates copy", kOdd, 48000, 48000, kOdd},
    {"Empty input", {}, 48000, 44100, {}},
    {"From NaN copies", kOdd, kNaN, 48000, kOdd},
    {"To NaN copies", kOdd, 48000, kNaN, kOdd},
    {"From zero copies", kOdd, 0, 48000, kOdd},
    {"To zero copies", kOdd, 48000, 0, kOdd},
    {"From negative copies", kOdd, -48000, 48000, kOdd},
    {"To negative copies", kOdd, 48000, -44100, kOdd},
    {"Infinite rate copies", kOdd, kInf, 48000, kOdd},
    {"Step beyond double range keeps first sample", kOdd, 1e300, 1e-300, {0.1f}},
    {"Too long for int frames is empty", {1.0f}, 1.0, 1e10, {}},
    {"Step underflow is empty", kOdd, 1e-300, 1e300, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResampleTest, ::testing::ValuesIn(kResampleCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(Resample, LengthFollowsRateRatio)
{
  const Channel oneSecond(48000, 0.25f);
  // 48000 frames at 48000 Hz last one second, so at 44100 Hz they become exactly 44100 frames.
  const Channel out = mokan::resampleLinear(oneSecond, 48000, 44100);
  ASSERT_EQ(out.size(), 44100u);
  for (float v : out)
    ASSERT_EQ(v, 0.25f); // interpolating between equal samples keeps them
}

} // namespace
