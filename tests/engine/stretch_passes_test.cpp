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
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(static_cast<int>(targets.size()), c.expectedPasses);
    EXPECT_EQ(targets.back(), c.outFrames);

    const mokan::StretchPassLimits limits = mokan::StretchPassLimitsForQuality(c.quality);
    int from = c.inFrames;
    for (const int to : targets)
    {
      const double ratio = static_cast<double>(to) / from;
      EXPECT_GE(ratio, limits.minRatio) << from << " -> " << to;
      EXPECT_LE(ratio, limits.maxRatio) << from << " -> " << to;
      if (c.quality == kStretchQualityHigh)
      {
        EXPECT_FALSE(ratio > kFaultyHighBandLow && ratio < kFaultyHighBandHigh) << from << " -> " << to;
      }
      from = to;
    }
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
