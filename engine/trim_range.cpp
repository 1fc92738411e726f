/*
 * Turns the trim settings in milliseconds into a frame range. A minimum region is reserved first.
 * Each cut is then rounded to frames and capped at what is left, and when the two cuts together
 * overrun, the start cut shrinks.
 */
#include "engine/types.h"

#include <algorithm>
#include <cmath>

namespace mokan {

namespace {

int CutFrames(double trimMs, double sampleRate, int available)
{
  // Zero, negative and NaN trims all cut nothing.
  if (!(trimMs > 0.0))
    return 0;
  const double frames = std::round(trimMs * sampleRate / 1000.0); // halves away from zero
  if (frames >= static_cast<double>(available))
    return available;
  return static_cast<int>(std::max(0.0, frames));
}

} // namespace

TrimRangeFrames ComputeTrimRangeFrames(int numFrames, double sampleRate, double trimStartMs,
                                       double trimEndMs, double minRegionMs)
{
  if (numFrames <= 0 || !(sampleRate > 0.0))
    return {0, 0};

  const double minFramesExact = std::ceil(minRegionMs * sampleRate / 1000.0);
  const int minFrames = minFramesExact >= static_cast<double>(numFrames)
                            ? numFrames
                            : std::max(1, static_cast<int>(std::max(1.0, minFramesExact)));
  if (numFrames <= minFrames)
    return {0, numFrames};

  const int available = numFrames - minFrames;
  int startCut = CutFrames(trimStartMs, sampleRate, available);
  const int endCut = CutFrames(trimEndMs, sampleRate, available);
  // Example: with 1000 frames and 480 reserved, 520 are available; cuts of 400 and 300 overrun, so
  // the start cut drops to 220 and the range is {220, 700}.
  if (startCut + endCut > available)
    startCut = available - endCut;
  return {startCut, numFrames - endCut};
}

} // namespace mokan
