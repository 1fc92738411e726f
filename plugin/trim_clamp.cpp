/*
 * Turns requested trims into the milliseconds of the frames the trim rule really cuts, measured
 * from each end of the sample.
 */
#include "plugin/trim_clamp.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mokan {

ClampedTrims ClampTrimsToSample(int numFrames, double sampleRate, double trimStartMs, double trimEndMs)
{
  const TrimRangeFrames range = ComputeTrimRangeFrames(numFrames, sampleRate, trimStartMs, trimEndMs,
                                                       kMinTrimRegionMs);
  ClampedTrims clamped;
  // A zero, negative or NaN rate gives zero trims.
  if (!(sampleRate > 0.0))
    return clamped;
  if (range.startFrame >= 1)
    clamped.startMs = range.startFrame * 1000.0 / sampleRate;
  // For example, 48000 frames with endFrame 47520 at 48 kHz give 480 frames, so 10 ms.
  if (numFrames - range.endFrame >= 1)
    clamped.endMs = (numFrames - range.endFrame) * 1000.0 / sampleRate;
  return clamped;
}

ClampedTrims ClampTrimsToSample(const SampleData& sample, double trimStartMs, double trimEndMs)
{
  return ClampTrimsToSample(SampleFrameCount(sample), sample.sampleRate, trimStartMs, trimEndMs);
}

bool TrimNeedsPullBack(double requestedMs, double clampedMs)
{
  return std::fabs(requestedMs - clampedMs) > kTrimPullBackToleranceMs;
}

int SampleFrameCount(const SampleData& sample)
{
  // The shorter channel sets the count.
  const size_t frames = std::min(sample.left.size(), sample.right.size());
  return frames > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(frames);
}

} // namespace mokan
