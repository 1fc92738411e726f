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
  trimTrailingSilenceStereo(left, right, threshold, keepFrames, CancelCheck{});
}

bool trimTrailingSilenceStereo(std::vector<float>& left, std::vector<float>& right, float threshold,
                               int keepFrames, const CancelCheck& cancelled)
{
  if (left.empty() && right.empty())
    return true;

  const std::size_t n = std::max(left.size(), right.size());
  left.resize(n, 0.0f);
  right.resize(n, 0.0f);

  // The search goes backwards from the end, a piece at a time.
  std::size_t newLength = 1; // nothing reaches the threshold: one frame stays
  bool found = false;
  for (std::size_t end = n; end > 0 && !found;)
  {
    if (cancelled())
      return false;
    const std::size_t begin = end > kFramesPerCancelCheck ? end - kFramesPerCancelCheck : 0;
    for (std::size_t i = end; i-- > begin;)
    {
      if (std::fabs(left[i]) >= threshold || std::fabs(right[i]) >= threshold)
      {
        // The last loud frame plus keepFrames after it, as far as the signal goes.
        const std::size_t keep = static_cast<std::size_t>(std::max(keepFrames, 0));
        newLength = i + 1 + std::min(keep, n - (i + 1));
        found = true;
        break;
      }
    }
    end = begin;
  }
  left.resize(newLength);
  right.resize(newLength);
  return true;
}

bool allFiniteStereo(const std::vector<float>& left, const std::vector<float>& right)
{
  return allFiniteStereo(left, right, CancelCheck{});
}

bool allFiniteStereo(const std::vector<float>& left, const std::vector<float>& right, const CancelCheck& cancelled)
{
  const auto finite = [](float v) { return std::isfinite(v); };
  for (const std::vector<float>* channel : {&left, &right})
  {
    for (std::size_t done = 0; done < channel->size(); done += kFramesPerCancelCheck)
    {
      if (cancelled())
        return false;
      const auto first = channel->begin() + static_cast<std::ptrdiff_t>(done);
      const auto last = channel->begin() + static_cast<std::ptrdiff_t>(std::min(channel->size(), done + kFramesPerCancelCheck));
      if (!std::all_of(first, last, finite))
        return false;
    }
  }
  return true;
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

std::vector<float> resampleLinear(const std::vector<float>& input, double fromRate, double toRate)
{
  return resampleLinear(input.data(), input.size(), fromRate, toRate, CancelCheck{});
}

std::vector<float> resampleLinear(const float* input, std::size_t n, double fromRate, double toRate,
                                  const CancelCheck& cancelled)
{
  std::vector<float> output;
  if (n == 0 || !isUsableRate(fromRate) || !isUsableRate(toRate) || std::fabs(fromRate - toRate) < 0.5)
  {
    // A copy of the input.
    output.reserve(n);
    for (std::size_t done = 0; done < n; done += kFramesPerCancelCheck)
    {
      if (cancelled())
        return {};
      output.insert(output.end(), input + done, input + std::min(n, done + kFramesPerCancelCheck));
    }
    return output;
  }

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
  const std::size_t outLength = static_cast<std::size_t>(std::max(1, static_cast<int>(exactLength)));

  // The output grows a piece at a time, so its fresh memory is touched
  // between the questions; a piece also passes over at most
  // kFramesPerCancelCheck input frames.
  output.reserve(outLength);
  const std::size_t piece =
      std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(kFramesPerCancelCheck) / std::max(1.0, r)));
  const double inputLength = static_cast<double>(n);
  for (std::size_t done = 0; done < outLength; done += piece)
  {
    if (cancelled())
      return {};
    const std::size_t end = std::min(outLength, done + piece);
    for (std::size_t i = done; i < end; ++i)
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
  }
  return output;
}

} // namespace mokan

void applyLinearFadeInStereo(std::vector<float>& left, std::vector<float>& right, int fadeFrames)
{
  linearFadeIn(left, fadeFrames);
  linearFadeIn(right, fadeFrames);
}
