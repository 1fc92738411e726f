// Peak reduction shared by the waveform view and the hit preview: a signal is
// reduced once, when it changes, to one minimum and one maximum per pixel
// column; drawing then maps those peaks onto however many columns the control
// has at the time, without touching the signal again.
#pragma once

#include <cmath>
#include <vector>

namespace mokan {

// Per-pixel extremes of one signal for one control width.
struct WaveformPeaks
{
  std::vector<float> minPeaks; // per pixel, the smallest value of its bucket, never above 0
  std::vector<float> maxPeaks; // per pixel, the largest value of its bucket, never below 0
  int numPixels = 0;           // both vectors hold exactly this many values; 0 when empty
};

// The peak bucket rule. Pixel i of width covers samples
// [trunc(i * f), trunc((i + 1) * f)) with f = numSamples / width in single
// precision, widened to at least one sample and cut at the signal's end, so
// a signal shorter than the width repeats samples over neighbouring pixels.
// Null samples, numSamples < 1 or width < 1 empty out.
void ReducePeaks(const float* samples, int numSamples, int width, WaveformPeaks& out);

// Extremes of one drawing column: min never above 0, max never below 0.
struct ColumnPeaks
{
  const float* min = nullptr;
  const float* max = nullptr;
};

// The same rule applied to peaks instead of samples: column c of cols takes
// the extremes (and 0) of peaks [trunc(c * step), trunc((c + 1) * step)) with
// step = numPeaks / cols; columns past the last peak get 0. The cols values
// live in scratch storage of the calling thread, which grows to the widest
// call and is then reused, so steady drawing allocates nothing; they stay
// valid until the thread's next call.
ColumnPeaks BucketPeaksToColumns(const WaveformPeaks& peaks, int cols);

// The x at which column c of a view whose left edge is left is drawn: the
// centre of the pixel that holds left + c. A one-pixel line there fills its
// pixel exactly; at left + c itself it would straddle two pixels and show
// only a blend of its colour with the background.
inline float ColumnCentreX(float left, int column) { return std::floor(left + static_cast<float>(column)) + 0.5f; }

inline constexpr float kMinPeakScale = 0.001f;

// The largest absolute value among the peaks, but at least atLeast. Chain it
// to give two peak sets one scale: PeakScale(a, PeakScale(b)).
float PeakScale(const WaveformPeaks& peaks, float atLeast = kMinPeakScale);

} // namespace mokan
