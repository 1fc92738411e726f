#include "engine/stretch_passes.h"

#include <algorithm>
#include <cmath>

namespace mokan {

namespace {

// Measured on librubberband 3.1.2 (Debian 12), offline R3 engine, stereo
// decaying noise at 48 kHz, inputs of 4 000 to 1 000 000 frames, through this
// wrapper and through the library's plainest documented offline use alike
// (bench/probes/stretch_band_probe.cpp measures them again):
//
// - High (full multi-resolution analysis), compressing passes:
//   - ratios from just above 1/16 (0.062505; exactly 0.0625 is clean) to about
//     0.0830 give NaN, +-Inf and values near 3.4e38 in the output, and the
//     library prints "MovingMedian: NaN encountered" to stderr past any logger;
//   - up to about 0.0833 (1/12) the output differs between identical runs;
//   - up to 0.1247 valgrind still reports 8-byte reads past the end of a
//     32 768-byte block the engine allocates itself (R3Stretcher::analyseChannel);
//     0.1249, 0.125, 0.13, 0.14, 0.15, 0.16, 0.2, 0.3 and 0.5 are clean.
//   So the faulty band is (1/16, 1/8). High passes compress by at most 6x:
//   the smallest ratio, 1/6, lies a third above the band's upper edge.
// - Low (short window): finite and identical between runs at every ratio from
//   0.05 to 1 (steps of 0.0025), valgrind-clean at 0.0625, 0.065, 0.07, 0.08,
//   0.09 and 0.11. Low passes keep the 16x compression they always had.
// - Expanding passes, both qualities: finite and identical between runs from
//   1.1 to 16 (steps of 0.1), valgrind-clean at 2.5, 4, 8, 12, 15.9 and 16.
//   Beyond about 30 the engine falls short of the requested length, so one
//   pass stretches by at most 16x.
constexpr double kMaxExpansionPerPass = 16.0;
constexpr double kMaxHighCompressionPerPass = 6.0;
constexpr double kMaxLowCompressionPerPass = 16.0;

// Enough for a frame count that ends within int, whatever the rounding does.
constexpr int kMaxPasses = 64;

std::vector<int> EvenPasses(int inFrames, int outFrames, int passes)
{
  const double ratio = static_cast<double>(outFrames) / static_cast<double>(inFrames);
  std::vector<int> targets;
  targets.reserve(static_cast<std::size_t>(passes));
  for (int i = 1; i < passes; ++i)
  {
    const double frames = inFrames * std::pow(ratio, static_cast<double>(i) / passes);
    targets.push_back(std::max(1, static_cast<int>(std::lround(frames))));
  }
  targets.push_back(outFrames);
  return targets;
}

// Rounding to whole frames moves the ratios of short passes away from the
// even split; each pass's actual ratio must still be within the limits.
bool WithinLimits(int inFrames, const std::vector<int>& targets, const StretchPassLimits& limits)
{
  int from = inFrames;
  for (const int to : targets)
  {
    const double ratio = static_cast<double>(to) / static_cast<double>(from);
    if (ratio < limits.minRatio || ratio > limits.maxRatio)
      return false;
    from = to;
  }
  return true;
}

} // namespace

StretchPassLimits StretchPassLimitsForQuality(EStretchQuality quality)
{
  const double maxCompression =
      quality == kStretchQualityLow ? kMaxLowCompressionPerPass : kMaxHighCompressionPerPass;
  return {1.0 / maxCompression, kMaxExpansionPerPass};
}

std::vector<int> PlanStretchPasses(int inFrames, int outFrames, EStretchQuality quality)
{
  inFrames = std::max(1, inFrames);
  outFrames = std::max(1, outFrames);
  const StretchPassLimits limits = StretchPassLimitsForQuality(quality);
  const double ratio = static_cast<double>(outFrames) / static_cast<double>(inFrames);
  const double perPassLimit = ratio >= 1.0 ? limits.maxRatio : 1.0 / limits.minRatio;
  const double distance = std::fabs(std::log(ratio));

  int passes = std::max(1, static_cast<int>(std::ceil(distance / std::log(perPassLimit))));
  std::vector<int> targets = EvenPasses(inFrames, outFrames, passes);
  while (!WithinLimits(inFrames, targets, limits) && passes < kMaxPasses)
    targets = EvenPasses(inFrames, outFrames, ++passes);
  return targets;
}

} // namespace mokan
