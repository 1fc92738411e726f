#include "engine/signal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Positions are worked out in 64 bits so that any int argument (INT_MIN,
// INT_MAX, negative lengths) stays well defined against any channel length.
using Frames = std::int64_t;

Frames lengthOf(const std::vector<float>& channel)
{
  return static_cast<Frames>(channel.size());
}

Frames clampFrames(Frames value, Frames low, Frames high)
{
  return std::min(std::max(value, low), high);
}

// Multiplies count samples from `first` by i / (count - 1), i = 0 .. count - 1:
// exactly 0 at the first sample, full level at the last. count is at least 2.
void rampUp(float* first, Frames count)
{
  const float last = static_cast<float>(count - 1);
  for (Frames i = 0; i < count; ++i)
    first[i] *= static_cast<float>(i) / last;
}

// Multiplies count samples from `first` by (count - 1 - i) / (count - 1):
// full level at the first sample, exactly 0 at the last. count is at least 2.
void rampDown(float* first, Frames count)
{
  const float last = static_cast<float>(count - 1);
  for (Frames i = 0; i < count; ++i)
    first[i] *= static_cast<float>(count - 1 - i) / last;
}

void tailFadeOut(std::vector<float>& channel, int fadeFrames)
{
  if (channel.empty() || fadeFrames <= 0)
    return;
  const Frames n = lengthOf(channel);
  const Frames m = std::min<Frames>(fadeFrames, n);
  float* first = channel.data() + (n - m);
  // Stops one step short of silence: the last gain is 1 / m.
  for (Frames i = 0; i < m; ++i)
    first[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(m);
}

void linearFadeOutRange(std::vector<float>& channel, int startFrame, int endFrame)
{
  if (channel.empty())
    return;
  const Frames n = lengthOf(channel);
  const Frames s = clampFrames(startFrame, 0, n);
  const Frames count = std::min<Frames>(n, endFrame) - s;
  if (count <= 0)
    return;
  if (count == 1)
  {
    channel[static_cast<std::size_t>(s)] = 0.0f;
    return;
  }
  float* first = channel.data() + s;
  const float last = static_cast<float>(count - 1);
  for (Frames i = 0; i < count; ++i)
    first[i] *= 1.0f - static_cast<float>(i) / last;
}

void linearFadeIn(std::vector<float>& channel, int fadeFrames)
{
  if (channel.empty() || fadeFrames <= 0)
    return;
  const Frames m = std::min<Frames>(fadeFrames, lengthOf(channel));
  if (m == 1)
  {
    channel[0] = 0.0f;
    return;
  }
  rampUp(channel.data(), m);
}

void regionEdgeFade(std::vector<float>& channel, int startFrame, int endFrame, int fadeFrames)
{
  if (channel.empty() || fadeFrames <= 0)
    return;
  const Frames n = lengthOf(channel);
  const Frames s = clampFrames(startFrame, 0, n);
  const Frames e = std::max<Frames>(std::min<Frames>(n, endFrame), s);
  const Frames count = e - s;
  if (count < 2)
    return;
  // At most half the region, so the fade-in and the fade-out never overlap.
  const Frames m = std::min<Frames>(count / 2, fadeFrames);
  if (m == 1)
  {
    channel[static_cast<std::size_t>(s)] = 0.0f;
    channel[static_cast<std::size_t>(e - 1)] = 0.0f;
    return;
  }
  rampUp(channel.data() + s, m);
  rampDown(channel.data() + (e - m), m);
}

bool isUsableRate(double rate)
{
  return std::isfinite(rate) && rate > 0.0;
}

} // namespace

namespace mokan {

void trimTrailingSilenceStereo(std::vector<float>& left, std::vector<float>& right, float threshold,
                               int keepFrames)
{
  if (left.empty() && right.empty())
    return;

  const std::size_t n = std::max(left.size(), right.size());
  left.resize(n, 0.0f);
  right.resize(n, 0.0f);

  std::size_t newLength = 1; // nothing reaches the threshold: one frame stays
  for (std::size_t i = n; i-- > 0;)
  {
    if (std::fabs(left[i]) >= threshold || std::fabs(right[i]) >= threshold)
    {
      // The last loud frame plus keepFrames after it, as far as the signal goes.
      const std::size_t keep = static_cast<std::size_t>(std::max(keepFrames, 0));
      newLength = i + 1 + std::min(keep, n - (i + 1));
      break;
    }
  }
  left.resize(newLength);
  right.resize(newLength);
}

bool allFiniteStereo(const std::vector<float>& left, const std::vector<float>& right)
{
  const auto finite = [](float v) { return std::isfinite(v); };
  return std::all_of(left.begin(), left.end(), finite) && std::all_of(right.begin(), right.end(), finite);
}

void applyTailFadeOutStereo(std::vector<float>& left, std::vector<float>& right, int fadeFrames)
{
  tailFadeOut(left, fadeFrames);
  tailFadeOut(right, fadeFrames);
}

void applyLinearFadeOutRangeStereo(std::vector<float>& left, std::vector<float>& right, int startFrame,
                                   int endFrame)
{
  linearFadeOutRange(left, startFrame, endFrame);
  linearFadeOutRange(right, startFrame, endFrame);
}

// The gains of regionEdgeFade, worked out for one sample. Written out on its
// own rather than shared with the fade, so that the test that holds the two
// to the same bits compares two separate computations.
float regionEdgeFadedSample(float sample, int index, int regionFrames, int fadeFrames)
{
  if (regionFrames < 2 || fadeFrames <= 0 || index < 0 || index >= regionFrames)
    return sample;
  // At most half the region, so the fade-in and the fade-out never overlap.
  const int m = std::min(regionFrames / 2, fadeFrames);
  const int fromEnd = regionFrames - 1 - index;
  if (m == 1)
    return index == 0 || fromEnd == 0 ? 0.0f : sample;
  const float last = static_cast<float>(m - 1);
  if (index < m)
    return sample * (static_cast<float>(index) / last);
  if (fromEnd < m)
    return sample * (static_cast<float>(fromEnd) / last);
  return sample;
}

void applyRegionEdgeFadeStereo(std::vector<float>& left, std::vector<float>& right, int startFrame,
                               int endFrame, int fadeFrames)
{
  regionEdgeFade(left, startFrame, endFrame, fadeFrames);
  regionEdgeFade(right, startFrame, endFrame, fadeFrames);
}

std::vector<float> resampleLinear(const float* input, std::size_t n, double fromRate, double toRate)
{
  if (n == 0 || !isUsableRate(fromRate) || !isUsableRate(toRate) || std::fabs(fromRate - toRate) < 0.5)
    return std::vector<float>(input, input + n);

  const double r = fromRate / toRate; // input step per output sample

  // A step beyond the double range leaves one output sample, taken at position 0.
  if (std::isinf(r))
    return std::vector<float>(1, input[0]);

  // A length that int frame counts cannot hold is refused with an empty
  // result; so is a step that underflows to 0 (an endless output).
  if (r == 0.0)
    return {};
  const double exactLength = std::round(static_cast<double>(n) / r); // halves away from zero
  if (!(exactLength <= static_cast<double>(INT_MAX)))
    return {};
  const int outLength = std::max(1, static_cast<int>(exactLength));

  // Every sample is appended once: the output is never filled before it is
  // written.
  std::vector<float> output;
  output.reserve(static_cast<std::size_t>(outLength));
  const double inputLength = static_cast<double>(n);
  for (int i = 0; i < outLength; ++i)
  {
    const double p = static_cast<double>(i) * r;
    if (!(p < inputLength))
    {
      output.push_back(0.0f);
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(p);
    const float f = static_cast<float>(p - static_cast<double>(k));
    const float next = input[std::min(k + 1, n - 1)]; // the last sample is held at the end
    output.push_back((1.0f - f) * input[k] + f * next);
  }
  return output;
}

std::vector<float> resampleLinear(const std::vector<float>& input, double fromRate, double toRate)
{
  return resampleLinear(input.data(), input.size(), fromRate, toRate);
}

} // namespace mokan

void applyLinearFadeInStereo(std::vector<float>& left, std::vector<float>& right, int fadeFrames)
{
  linearFadeIn(left, fadeFrames);
  linearFadeIn(right, fadeFrames);
}
