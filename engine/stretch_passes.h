// How a stretch is split into passes of Rubber Band's offline R3 engine, so
// that no pass asks the library for a ratio where it misbehaves.
#pragma once

#include "engine/types.h"

#include <vector>

namespace mokan {

// The smallest and largest ratio (output length / input length) one pass of
// the given quality may use.
struct StretchPassLimits
{
  double minRatio = 0.0;
  double maxRatio = 0.0;
};

StretchPassLimits StretchPassLimitsForQuality(EStretchQuality quality);

// The frame count each pass ends with, from inFrames to exactly outFrames
// (both at least 1): as few passes as keep every pass's actual ratio
// (its target / the previous count) within the quality's limits, with the
// overall ratio spread evenly over them. Never empty.
std::vector<int> PlanStretchPasses(int inFrames, int outFrames, EStretchQuality quality);

} // namespace mokan
