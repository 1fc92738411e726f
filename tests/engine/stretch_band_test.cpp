// Stretch ratios across the compression band where Rubber Band's full (High)
// analysis reads past its own buffers and returns NaN, infinities or output
// that changes from run to run, and the ratios around it.
#include "engine/stretch.h"
#include "tests/support/engine_printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using mokan::EStretchQuality;
using mokan::kStretchQualityHigh;
using mokan::kStretchQualityLow;

constexpr double kRate = 48000.0;

// Decaying noise, like the reversed reverb tail of a hit.
std::vector<float> DecayingNoise(int frames, uint32_t seed)
{
  std::vector<float> x(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
  {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    x[static_cast<std::size_t>(i)] = static_cast<float>(noise * std::exp(-2.0 * i / kRate));
  }
  return x;
}

struct BandCase
{
  int frames;
  double ratio;
};

void PrintTo(const BandCase& c, std::ostream* os)
{
  *os << c.frames << " frames x " << c.ratio;
}

const BandCase kBandCases[] = {
    // Below, at and just above 1/16, across the band to 1/8 and beyond.
    {20000, 0.0620}, {20000, 0.0625}, {20000, 0.0626}, {20000, 0.07}, {20000, 0.08},
    {20000, 0.0833}, {20000, 0.1},    {20000, 0.124},  {20000, 0.13}, {20000, 0.2},
    {96000, 0.0626}, {96000, 0.07},   {96000, 0.0795}, {96000, 0.11},
    // Two passes of about 1/15.8 each would both land in the band.
    {96000, 0.004},
    // The riser of a 3 s hit one beat long at 120 BPM and 48 kHz.
    {288000, 0.0635}, {288000, 0.075},
};

bool BitIdentical(const std::vector<float>& a, const std::vector<float>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class StretchBandTest : public ::testing::TestWithParam<std::tuple<BandCase, EStretchQuality>> {};

TEST_P(StretchBandTest, ExactFiniteRepeatableAndSilentOnStderr)
{
  const auto& [c, quality] = GetParam();
  const std::vector<float> inL = DecayingNoise(c.frames, 1);
  const std::vector<float> inR = DecayingNoise(c.frames, 2);

  // The library's "MovingMedian: NaN encountered" bypasses every logger;
  // nothing may reach stderr.
  testing::internal::CaptureStderr();
  std::vector<float> firstL, firstR, secondL, secondR;
  mokan::stretchBufferStereo(inL, inR, c.ratio, firstL, firstR, kRate, quality);
  mokan::stretchBufferStereo(inL, inR, c.ratio, secondL, secondR, kRate, quality);
  const std::string printed = testing::internal::GetCapturedStderr();

  const std::size_t expected = static_cast<std::size_t>(std::max(1L, std::lround(c.frames * c.ratio)));
  ASSERT_EQ(firstL.size(), expected);
  ASSERT_EQ(firstR.size(), expected);
  const auto finite = [](float v) { return std::isfinite(v) && std::fabs(v) < 4.0f; };
  EXPECT_TRUE(std::all_of(firstL.begin(), firstL.end(), finite));
  EXPECT_TRUE(std::all_of(firstR.begin(), firstR.end(), finite));
  EXPECT_TRUE(BitIdentical(firstL, secondL));
  EXPECT_TRUE(BitIdentical(firstR, secondR));
  EXPECT_EQ(printed, "");
}

// "High_20000_frames_x0_0626": quality, input length and ratio.
std::string BandCaseName(const testing::TestParamInfo<std::tuple<BandCase, EStretchQuality>>& info)
{
  const auto& [c, quality] = info.param;
  std::ostringstream name;
  name << (quality == kStretchQualityLow ? "Low" : "High") << "_" << c.frames << "_frames_x" << c.ratio;
  std::string text = name.str();
  std::replace(text.begin(), text.end(), '.', '_');
  return text;
}

INSTANTIATE_TEST_SUITE_P(Ratios, StretchBandTest,
                         ::testing::Combine(::testing::ValuesIn(kBandCases),
                                            ::testing::Values(kStretchQualityHigh, kStretchQualityLow)),
                         BandCaseName);

TEST(StretchInput, NonFiniteSamplesGiveNoOutputAndNothingOnStderr)
{
  for (const float bad : {std::nanf(""), INFINITY, -INFINITY})
  {
    std::vector<float> inL = DecayingNoise(9600, 3);
    const std::vector<float> inR = DecayingNoise(9600, 4);
    inL[4800] = bad;
    std::vector<float> outL{1.0f}, outR{1.0f};
    testing::internal::CaptureStderr();
    mokan::stretchBufferStereo(inL, inR, 2.0, outL, outR, kRate, kStretchQualityHigh);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(outL.empty());
    EXPECT_TRUE(outR.empty());
  }
}

TEST(StretchCancel, ACancelledStretchStopsAtItsNextBlockWithNoOutput)
{
  const std::vector<float> inL = DecayingNoise(96000, 5);
  const std::vector<float> inR = DecayingNoise(96000, 6);
  for (const EStretchQuality quality : {kStretchQualityHigh, kStretchQualityLow})
  {
    int asked = 0;
    const mokan::CancelCheck cancelAtThirdBlock([&asked] { return ++asked >= 3; });
    std::vector<float> outL, outR;
    mokan::stretchBufferStereo(inL, inR, 2.0, outL, outR, kRate, quality, cancelAtThirdBlock);
    EXPECT_TRUE(outL.empty());
    EXPECT_TRUE(outR.empty());
    EXPECT_EQ(asked, 3) << "asked before every block, and not again once cancelled";
  }

  // A check that never cancels changes nothing.
  std::vector<float> plainL, plainR, checkedL, checkedR;
  mokan::stretchBufferStereo(inL, inR, 2.0, plainL, plainR, kRate, kStretchQualityLow);
  mokan::stretchBufferStereo(inL, inR, 2.0, checkedL, checkedR, kRate, kStretchQualityLow,
                             mokan::CancelCheck([] { return false; }));
  EXPECT_TRUE(BitIdentical(plainL, checkedL));
  EXPECT_TRUE(BitIdentical(plainR, checkedR));
}

} // namespace
