/*
 * Turns host rate, tempo, length in beats and release into frame counts and a stretch ratio. Every
 * count is rounded and clamped by RoundFrames, and any length that needs a missing rate, tempo or
 * length stays 0.
 */
#include "engine/riser_timing.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mokan {

namespace {

// Rounds halves away from zero to a frame count, at least 0 and at most INT_MAX.
int RoundFrames(double frames)
{
  // The negated test also sends NaN to 0.
  if (!(frames > 0.0))
    return 0;
  const double rounded = std::round(frames);
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

} // namespace

double ClampReleaseMs(double releaseMs)
{
  if (!(releaseMs > 0.0))
    return 0.0;
  return std::min(releaseMs, kMaxReleaseMs);
}

RiserTiming ComputeRiserTiming(double hostRate, double bpm, double lengthBeats, double releaseMs,
                               int transitionMode, int reversedFrames)
{
  RiserTiming t;
  const double r = hostRate;
  const double b = bpm;
  const double L = lengthBeats;
  const bool timed = r > 0.0 && b > 0.0 && L > 0.0;

  if (timed)
    t.riserFrames = RoundFrames(60.0 * r / b * L);
  if (r > 0.0)
    t.crossfadeHalfFrames = RoundFrames(5.0 * r / 1000.0) / 2;

  const double release = ClampReleaseMs(releaseMs);
  if (release > 0.0 && r > 0.0)
    t.releaseFrames = RoundFrames(r * release / 1000.0);

  const int N = reversedFrames;
  if (timed && N > 0)
  {
    const double beatFrames = 60.0 * r / b;
    if (transitionMode == kTransitionBeatTail)
    {
      // With riser 96000, N 48000 and beatFrames 24000: y = 2 * 0.03125 = 0.0625, so both tail and
      // fade come to 1500.
      const double y = std::min(1.0, std::max(L * beatFrames / N, 1.0) * 0.03125);
      t.tailFrames = RoundFrames(beatFrames * y);
      t.fadeFrames = RoundFrames(beatFrames * std::max(y, 0.0625));
    }
    else
    {
      // The tail is the release, but never longer than the riser itself.
      t.tailFrames = std::min(t.riserFrames, t.releaseFrames);
      t.fadeFrames = t.tailFrames;
    }
    // Summed in long long so that two counts near INT_MAX cannot overflow; the ratio is, for
    // example, 97500 / 48000 = 2.03125.
    const long long total = static_cast<long long>(t.riserFrames) + t.tailFrames;
    if (total > 0)
      t.ratio = static_cast<double>(total) / static_cast<double>(N);
  }
  return t;
}

} // namespace mokan
