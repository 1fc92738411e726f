// "Trim Start" and "Trim End" clamped to one sample: the exact milliseconds
// of the cut the trim rule really makes on it, so they never ask for more
// than the sample gives and always leave the minimum hit region.
#pragma once

#include "engine/types.h"

#include <memory>

namespace mokan {

struct ClampedTrims
{
  double startMs = 0.0;
  double endMs = 0.0;
};

// The trims of a sample of numFrames frames at sampleRate Hz. A cut of no
// frames, or a sample without frames or rate, gives 0.
ClampedTrims ClampTrimsToSample(int numFrames, double sampleRate, double trimStartMs, double trimEndMs);

// The same for a sample's own frame count and rate.
ClampedTrims ClampTrimsToSample(const SampleData& sample, double trimStartMs, double trimEndMs);

// A parameter is pulled back to its clamped value only when the two differ
// by more than half a millisecond; closer values are passed on unchanged.
inline constexpr double kTrimPullBackToleranceMs = 0.5;
bool TrimNeedsPullBack(double requestedMs, double clampedMs);

// Frames of a sample as an int (both channels have them), saturated for
// buffers no int can count.
int SampleFrameCount(const SampleData& sample);

} // namespace mokan
