// Lengths and stretch ratio of one riser, computed from the host rate, the
// tempo, the riser length and the release before the stretch runs.
#pragma once

#include "engine/types.h"

namespace mokan {

struct RiserTiming
{
  int riserFrames = 0;         // body: the riser length in beats at the tempo
  int crossfadeHalfFrames = 0; // half of a 5 ms crossfade
  int releaseFrames = 0;       // requested release (clamped to 0..500 ms)
  int tailFrames = 0;          // extension past the body
  int fadeFrames = 0;          // frames faded at the end (beat-tail mode)
  double ratio = 1.0;          // stretch ratio for the reversed buffer
};

inline constexpr double kMaxReleaseMs = 500.0;

// Clamps a release time to 0..500 ms.
double ClampReleaseMs(double releaseMs);

// hostRate in Hz, bpm, lengthBeats, releaseMs; reversedFrames is the length
// of the buffer that will be stretched.
RiserTiming ComputeRiserTiming(double hostRate, double bpm, double lengthBeats, double releaseMs,
                               int transitionMode, int reversedFrames);

} // namespace mokan
