/*
 * Builds hit samples from a loaded sample without changing it. The playback path returns either a
 * copy resampled to the host rate or the source itself, shared, when the rates are close. The
 * export path copies a trimmed slice and fades both of its edges. Both return null for an invalid
 * source.
 */
#include "engine/playback_copies.h"

#include "engine/signal.h"

#include <climits>
#include <cmath>
#include <cstddef>

namespace {

constexpr double kHitEdgeFadeMs = 5.0;
constexpr double kSameRateToleranceHz = 0.5;

// lround(ms * rate / 1000), saturated at INT_MAX for absurd rates; a fade that
// long is cut to half the slice anyway.
int framesForMs(double ms, double sampleRate)
{
  const double frames = std::round(ms * sampleRate / 1000.0);
  // Written as a negated less-than so that a NaN result also saturates to INT_MAX. For example, 5
  // ms at 48000 Hz gives round(240.0), which is 240 frames.
  if (!(frames < static_cast<double>(INT_MAX)))
    return INT_MAX;
  return static_cast<int>(frames);
}

} // namespace

std::shared_ptr<mokan::SampleData> BuildPlaybackSampleFromSource(
    const std::shared_ptr<mokan::SampleData>& source, double hostSampleRate)
{
  if (!mokan::IsValidSample(source.get()))
    return nullptr;

  // A NaN, infinite or non-positive host rate keeps the source as it is. So does a gap of 0.5 Hz
  // or less: with 44100 against 44100.3, the source is shared unresampled.
  const bool needsResampling = std::isfinite(hostSampleRate) && hostSampleRate > 0.0 &&
                               std::fabs(hostSampleRate - source->sampleRate) > kSameRateToleranceHz;
  if (!needsResampling)
    return source;

  auto copy = std::make_shared<mokan::SampleData>();
  copy->left = mokan::resampleLinear(source->left, source->sampleRate, hostSampleRate);
  copy->right = mokan::resampleLinear(source->right, source->sampleRate, hostSampleRate);
  // Only the left channel is checked; an empty left result means the copy is dropped.
  if (copy->left.empty())
    return nullptr;
  copy->sampleRate = hostSampleRate;
  copy->numChannels = source->numChannels;
  copy->filePath = source->filePath;
  copy->fileName = source->fileName;
  return copy;
}

std::shared_ptr<mokan::SampleData> BuildTrimmedSampleCopy(const std::shared_ptr<mokan::SampleData>& source,
                                                          const mokan::TrimRangeFrames& range)
{
  if (!mokan::IsValidSample(source.get()))
    return nullptr;
  if (range.endFrame <= range.startFrame)
    return nullptr;
  // Never read outside the source, whichever channel is shorter.
  const std::size_t end = static_cast<std::size_t>(range.endFrame);
  // Both channels are bounded separately, so a shorter right channel also rejects the range.
  if (range.startFrame < 0 || end > source->left.size() || end > source->right.size())
    return nullptr;

  auto slice = std::make_shared<mokan::SampleData>();
  const auto first = static_cast<std::ptrdiff_t>(range.startFrame);
  const auto last = static_cast<std::ptrdiff_t>(range.endFrame);
  slice->left.assign(source->left.begin() + first, source->left.begin() + last);
  slice->right.assign(source->right.begin() + first, source->right.begin() + last);
  slice->sampleRate = source->sampleRate;
  slice->numChannels = source->numChannels;
  slice->filePath = source->filePath;
  slice->fileName = source->fileName;

  const int length = range.endFrame - range.startFrame;
  // The fade length is taken at the slice's own rate, which is the source's rate because the slice
  // is not resampled.
  mokan::applyRegionEdgeFadeStereo(slice->left, slice->right, 0, length,
                                   framesForMs(kHitEdgeFadeMs, slice->sampleRate));
  return slice;
}
