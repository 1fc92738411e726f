#include "engine/stretch_passes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mokan::EStretchQuality;
using mokan::kStretchQualityHigh;
using mokan::kStretchQualityLow;

// Rubber Band's full (High) analysis misbehaves for compressing passes with
// ratios inside this open interval (see stretch_passes.cpp).
constexpr double kFaultyHighBandLow = 1.0 / 16.0;
constexpr double kFaultyHighBandHigh = 1.0 / 8.0;

// The plan ends at exactly outFrames, and every pass's real ratio (its
// target over the frame count before it) lies within the quality's limits,
// for High also outside the band where the library misbehaves.
testing::AssertionResult PlanEndsExactlyWithinLimits(int inFrames, int outFrames, EStretchQuality quality,
                                                     const std::vector<int>& targets)
{
  const char* name = quality == kStretchQualityLow ? "Low" : "High";
  if (targets.empty())
    return testing::AssertionFailure() << inFrames << " -> " << outFrames << " (" << name << "): no pass";
  if (targets.back() != outFrames)
    return testing::AssertionFailure() << inFrames << " -> " << outFrames << " (" << name << "): ends at "
                                       << targets.back();
  const mokan::StretchPassLimits limits = mokan::StretchPassLimitsForQuality(quality);
  int from = inFrames;
  for (const int to : targets)
  {
    const double ratio = static_cast<double>(to) / from;
    const bool inFaultyBand =
        quality != kStretchQualityLow && ratio > kFaultyHighBandLow && ratio < kFaultyHighBandHigh;
    if (to < 1 || ratio < limits.minRatio || ratio > limits.maxRatio || inFaultyBand)
      return testing::AssertionFailure() << inFrames << " -> " << outFrames << " (" << name << "): the pass "
                                         << from << " -> " << to << " has ratio " << ratio;
    from = to;
  }
  return testing::AssertionSuccess();
}

struct PlanCase
{
  int inFrames;
  int outFrames;
  EStretchQuality quality;
  int expectedPasses;
};

TEST(StretchPasses, EveryPassStaysWithinItsQualitysLimitsAndTheLastEndsExactly)
{
  const PlanCase cases[] = {
      // The riser of a 3 s hit, 1 beat at 120 BPM: ~0.07, inside the faulty band.
      {300000, 21000, kStretchQualityHigh, 2},
      {300000, 21000, kStretchQualityLow, 1},
      {100000, 12400, kStretchQualityHigh, 2},  // 0.124, just below the band's top
      {100000, 12600, kStretchQualityHigh, 2},  // 0.126: clear of the band, but beyond 6x
      {100000, 20000, kStretchQualityHigh, 1},  // 0.2
      {100000, 6250, kStretchQualityHigh, 2},   // exactly 1/16
      {100000, 6250, kStretchQualityLow, 1},
      {100000, 400, kStretchQualityHigh, 4},    // 1/250: even 2 passes would be 1/15.8 each
      {100000, 400, kStretchQualityLow, 2},
      {1680000, 2400, kStretchQualityHigh, 4},  // 35 s into 1/4 beat at 300 BPM
      {10, 1, kStretchQualityHigh, 2},
      {7, 1, kStretchQualityHigh, 2},
      {13, 2, kStretchQualityHigh, 2},
      {3, 2, kStretchQualityHigh, 1},
      {1, 89578, kStretchQualityHigh, 5},
      {441, 88200, kStretchQualityLow, 2},
      {44100, 44100, kStretchQualityHigh, 1},
  };
  for (const PlanCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.inFrames << " -> " << c.outFrames << " frames, "
                                    << (c.quality == kStretchQualityLow ? "Low" : "High"));
    const std::vector<int> targets = mokan::PlanStretchPasses(c.inFrames, c.outFrames, c.quality);
    EXPECT_EQ(static_cast<int>(targets.size()), c.expectedPasses);
    EXPECT_TRUE(PlanEndsExactlyWithinLimits(c.inFrames, c.outFrames, c.quality, targets));
  }
}

// Lengths where the even split, rounded to whole frames, puts one pass past
// its quality's limit: from one frame, 4081^(1/3) rounds to 16 and
// 4081^(2/3) to 255, leaving 4081 / 255 > 16 for the last of three passes;
// 211 frames into one leave 15 / 4 < 1/6 for a High pass. Very short
// reversed buffers (one frame is what a silent hit leaves) and squeezes into
// one frame are where rounding weighs most.
TEST(StretchPasses, RoundingAPassToWholeFramesNeverPushesItPastItsLimit)
{
  const struct
  {
    int inFrames;
    int outFrames;
    EStretchQuality quality;
  } cases[] = {
      {1, 4081, kStretchQualityHigh}, {1, 4081, kStretchQualityLow},  {1, 4084, kStretchQualityLow},
      {4081, 1, kStretchQualityLow},  {211, 1, kStretchQualityHigh},  {1253, 1, kStretchQualityHigh},
      {1292, 1, kStretchQualityHigh}, {7449, 1, kStretchQualityHigh},
  };
  for (const auto& c : cases)
  {
    EXPECT_TRUE(PlanEndsExactlyWithinLimits(c.inFrames, c.outFrames, c.quality,
                                            mokan::PlanStretchPasses(c.inFrames, c.outFrames, c.quality)));
  }
}

TEST(StretchPasses, EveryPlanFromOrIntoAFewFramesEndsExactlyWithinTheLimits)
{
  for (const EStretchQuality quality : {kStretchQualityHigh, kStretchQualityLow})
    for (int few = 1; few <= 16; ++few)
      for (int many = 1; many <= 8192; ++many)
      {
        // Stops at the first bad plan of each kind; one message is enough.
        ASSERT_TRUE(PlanEndsExactlyWithinLimits(few, many, quality, mokan::PlanStretchPasses(few, many, quality)));
        ASSERT_TRUE(PlanEndsExactlyWithinLimits(many, few, quality, mokan::PlanStretchPasses(many, few, quality)));
      }
}

TEST(StretchPasses, HighKeepsAMarginAboveTheFaultyBand)
{
  const mokan::StretchPassLimits high = mokan::StretchPassLimitsForQuality(kStretchQualityHigh);
  EXPECT_GE(high.minRatio, kFaultyHighBandHigh * 1.25);
  EXPECT_EQ(high.maxRatio, 16.0);

  const mokan::StretchPassLimits low = mokan::StretchPassLimitsForQuality(kStretchQualityLow);
  EXPECT_EQ(low.minRatio, 1.0 / 16.0);
  EXPECT_EQ(low.maxRatio, 16.0);

  // Any value other than Low plans as High.
  EXPECT_EQ(mokan::StretchPassLimitsForQuality(static_cast<EStretchQuality>(5)).minRatio, high.minRatio);
}

} // namespace
