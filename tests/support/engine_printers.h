// How test output and test names show the engine's enumerations: by name,
// not as the number or the bytes that GoogleTest prints for an enum.
#pragma once

#include "engine/types.h"

#include <ostream>

namespace mokan {

inline void PrintTo(EStretchQuality quality, std::ostream* os)
{
  *os << (quality == kStretchQualityLow ? "Low" : "High");
}

} // namespace mokan
