#include "editor/waveform_peaks.h"

#include <algorithm>
#include <cmath>

namespace mokan {

namespace {

// [start, end) of bucket i when count items are spread over n buckets with
// per = count / n items each (single precision), widened to at least one item.
void BucketBounds(int i, float per, int count, int& start, int& end)
{
  start = static_cast<int>(static_cast<float>(i) * per);
  end = static_cast<int>(static_cast<float>(i + 1) * per);
  if (end < start + 1)
    end = start + 1;
  if (end > count)
    end = count;
}

} // namespace

void ReducePeaks(const float* samples, int numSamples, int width, WaveformPeaks& out)
{
  if (samples == nullptr || numSamples < 1 || width < 1)
  {
    out.minPeaks.clear();
    out.maxPeaks.clear();
    out.numPixels = 0;
    return;
  }

  out.minPeaks.resize(static_cast<size_t>(width));
  out.maxPeaks.resize(static_cast<size_t>(width));
  out.numPixels = width;

  const float perPixel = static_cast<float>(numSamples) / static_cast<float>(width);
  for (int i = 0; i < width; ++i)
  {
    int start = 0;
    int end = 0;
    BucketBounds(i, perPixel, numSamples, start, end);
    // Rounding of the single-precision product must not leave the last pixel
    // without a sample.
    if (start > numSamples - 1)
    {
      start = numSamples - 1;
      end = numSamples;
    }
    float lo = 0.f;
    float hi = 0.f;
    for (int j = start; j < end; ++j)
    {
      hi = std::max(hi, samples[j]);
      lo = std::min(lo, samples[j]);
    }
    out.minPeaks[static_cast<size_t>(i)] = lo;
    out.maxPeaks[static_cast<size_t>(i)] = hi;
  }
}

ColumnPeaks BucketPeaksToColumns(const WaveformPeaks& peaks, int cols)
{
  thread_local std::vector<float> columnMin;
  thread_local std::vector<float> columnMax;
  if (cols < 1)
    return {};
  columnMin.resize(static_cast<size_t>(cols));
  columnMax.resize(static_cast<size_t>(cols));
  const float perColumn = static_cast<float>(peaks.numPixels) / static_cast<float>(cols);
  for (int c = 0; c < cols; ++c)
  {
    float lo = 0.f;
    float hi = 0.f;
    int start = 0;
    int end = 0;
    BucketBounds(c, perColumn, peaks.numPixels, start, end);
    for (int p = start; p < end; ++p) // empty when start is past the last peak
    {
      lo = std::min(lo, peaks.minPeaks[static_cast<size_t>(p)]);
      hi = std::max(hi, peaks.maxPeaks[static_cast<size_t>(p)]);
    }
    columnMin[static_cast<size_t>(c)] = lo;
    columnMax[static_cast<size_t>(c)] = hi;
  }
  return {columnMin.data(), columnMax.data()};
}

float PeakScale(const WaveformPeaks& peaks, float atLeast)
{
  float largest = atLeast;
  for (size_t i = 0; i < static_cast<size_t>(peaks.numPixels); ++i)
    largest = std::max({largest, std::fabs(peaks.minPeaks[i]), std::fabs(peaks.maxPeaks[i])});
  return largest;
}

} // namespace mokan
