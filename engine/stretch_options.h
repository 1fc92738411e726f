// How the time-stretch configures Rubber Band for each stretch quality.
#pragma once

#include "engine/types.h"

#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <cstddef>

namespace mokan {

// Offline R3 ("Finer") engine on the calling thread. High uses the engine's
// full multi-resolution analysis; Low adds the short window, which is the
// engine's cheaper draft mode. Any value other than Low is treated as High.
inline constexpr RubberBand::RubberBandStretcher::Options RubberBandOptionsForQuality(
    EStretchQuality quality)
{
  using RB = RubberBand::RubberBandStretcher;
  constexpr RB::Options kHigh = RB::OptionProcessOffline | RB::OptionEngineFiner | RB::OptionThreadingNever;
  return quality == kStretchQualityLow ? (kHigh | RB::OptionWindowShort) : kHigh;
}

// The rate handed to Rubber Band: the signal's rate rounded to whole Hz and
// kept inside the library's supported 8 kHz..192 kHz (it only picks window
// sizes). A rate that is not a number counts as the lowest.
inline std::size_t RubberBandSampleRate(double sampleRate)
{
  constexpr double kMinRate = 8000.0;
  constexpr double kMaxRate = 192000.0;
  if (!(sampleRate > kMinRate))
    return static_cast<std::size_t>(kMinRate);
  if (sampleRate > kMaxRate)
    return static_cast<std::size_t>(kMaxRate);
  return static_cast<std::size_t>(std::lround(sampleRate));
}

} // namespace mokan
