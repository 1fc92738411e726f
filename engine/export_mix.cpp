#include "engine/export_mix.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

namespace mokan {

namespace {

using Frames = std::int64_t;

// Frame count of a two-channel signal, or 0 when it is empty, its channels
// differ in length (reading one at the other's indices would leave it) or it is
// too long for an int frame count.
Frames stereoFrames(const std::vector<float>& left, const std::vector<float>& right)
{
  if (left.size() != right.size() || left.size() > static_cast<std::size_t>(INT_MAX))
    return 0;
  return static_cast<Frames>(left.size());
}

void clearResult(ExportRenderData& result)
{
  std::vector<float>().swap(result.interleaved); // releases the storage too
  result.sampleRate = 0;
  result.numFrames = 0;
}

// Length of the riser's fade-in: riserFrames * fadeInFraction in single
// precision, truncated; 0 when no fade applies (fewer than 2 frames, or a
// fraction that is not positive). Saturates far beyond any output length.
Frames fadeInFrames(int riserFrames, float fadeInFraction)
{
  if (!(fadeInFraction > 0.0f))
    return 0;
  const float product = static_cast<float>(riserFrames) * fadeInFraction;
  if (!(product >= 2.0f))
    return 0;
  constexpr float kSaturation = 4.0e18f; // well inside int64, far beyond INT_MAX frames
  return product < kSaturation ? static_cast<Frames>(product) : static_cast<Frames>(kSaturation);
}

// masterGain clamped to 0..1; a gain that is not a number mixes silence.
float clampedMasterGain(float masterGain)
{
  return masterGain > 0.0f ? std::min(masterGain, 1.0f) : 0.0f;
}

} // namespace

bool RenderNormalExport(const RiserData& riser, const SampleData& hit, const ExportRenderConfig& config,
                        ExportRenderData& result)
{
  clearResult(result);

  if (!(riser.sampleRate > 0.0) || !(hit.sampleRate > 0.0))
    return false;
  const Frames riserLength = stereoFrames(riser.left, riser.right);
  const Frames hitLength = stereoFrames(hit.left, hit.right);
  if (riserLength <= 0 || hitLength <= 0)
    return false;

  const Frames hitOffset =
      std::max<Frames>(0, static_cast<Frames>(riser.riserFrames) - riser.crossfadeHalfFrames);
  const Frames outputLength = std::max(riserLength, hitOffset + hitLength);
  if (outputLength > INT_MAX)
    return false;

  // Halves away from zero; a rate below 0.5 Hz rounds to 0 and cannot be written.
  const double roundedRate = std::round(riser.sampleRate);
  if (!(roundedRate >= 1.0 && roundedRate <= static_cast<double>(INT_MAX)))
    return false;

  std::vector<float> mix;
  try
  {
    mix.assign(static_cast<std::size_t>(outputLength) * 2, 0.0f);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }

  const float gain = clampedMasterGain(config.masterGain);
  const Frames fadeLength = fadeInFrames(riser.riserFrames, config.fadeInFraction);
  const Frames fadedFrames = std::min(fadeLength, riserLength);
  const float fadeLast = static_cast<float>(fadeLength - 1);

  // Riser from frame 0: its first fadeLength frames from silence up to full level.
  for (Frames i = 0; i < fadedFrames; ++i)
  {
    const float fade = static_cast<float>(i) / fadeLast;
    mix[2 * i] = config.riserGain * ((riser.left[i] * fade) * gain);
    mix[2 * i + 1] = config.riserGain * ((riser.right[i] * fade) * gain);
  }
  for (Frames i = fadedFrames; i < riserLength; ++i)
  {
    mix[2 * i] = config.riserGain * (riser.left[i] * gain);
    mix[2 * i + 1] = config.riserGain * (riser.right[i] * gain);
  }

  // Hit added from its offset, at the riser's rate.
  for (Frames j = 0; j < hitLength; ++j)
  {
    const Frames i = hitOffset + j;
    mix[2 * i] += config.hitGain * (hit.left[j] * gain);
    mix[2 * i + 1] += config.hitGain * (hit.right[j] * gain);
  }

  result.interleaved = std::move(mix);
  result.sampleRate = static_cast<int>(roundedRate);
  result.numFrames = static_cast<int>(outputLength);
  return true;
}

} // namespace mokan
