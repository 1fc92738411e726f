// The rendering of a riser: the full stage (trim, resample, reverb, silence
// trim, reverse, cache) and the stretch stage (stretch, fades, publish).
#include "engine/processor.h"

#include "engine/background_release.h"
#include "engine/render_pieces.h"
#include "engine/reverb.h"
#include "engine/riser_timing.h"
#include "engine/signal.h"
#include "engine/stretch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mokan {

namespace {

constexpr int kSilenceKeepFrames = 64;
constexpr float kSilenceThresholdCeiling = 0.032f;
constexpr double kReverbTailSeconds = 5.0;
constexpr double kRiserFadeInMs = 25.0;
constexpr double kSameRateToleranceHz = 0.5;

// What a run works with, copied from the engine under its mutex.
struct Snapshot : MokanProcessor::Settings
{
  MokanProcessor::CachedChannel cachedLeft;
  MokanProcessor::CachedChannel cachedRight;
};

// x reversed, the last sample first. A trimmed buffer keeps the memory of its
// untrimmed length; when the trim cut off much of it, x is reversed into
// memory of its own length (the old memory is freed in the background), since
// the cache holds it for as long as the sample and settings stay. Otherwise
// it is reversed in place. False once cancelled answers true.
bool ReverseTrimmed(std::shared_ptr<std::vector<float>>& x, const CancelCheck& cancelled)
{
  if (x->capacity() - x->size() <= x->size() / 4)
    return ReverseInPlace(*x, cancelled);
  std::shared_ptr<std::vector<float>> reversed = ReversedCopy(*x, cancelled);
  if (reversed == nullptr)
    return false;
  ReleaseInBackground(*x);
  x = std::move(reversed);
  return true;
}

// The reverb of the hit region at the working rate, with five seconds of
// silence after it for the tail, its trailing silence cut, reversed: the
// buffer every riser of this sample and these settings is made from. The
// reverb appends straight into the cache's buffers, so no other buffer of the
// region's length is made, and none is filled before it is written. False,
// with the buffers unfinished, once cancelled answers true. Every step asks
// cancelled at least every few milliseconds, whatever the rate
// (render_pieces.h).
bool RenderReversedReverb(const Snapshot& s, std::shared_ptr<std::vector<float>>& outL,
                          std::shared_ptr<std::vector<float>>& outR, const CancelCheck& cancelled)
{
  const SampleData& source = *s.source;
  const TrimRangeFrames range = ComputeTrimRangeFrames(static_cast<int>(source.left.size()),
                                                       source.sampleRate, s.trimStartMs, s.trimEndMs,
                                                       kMinTrimRegionMs);
  // Without a usable host rate the region stays at the sample's own rate.
  const bool resample = s.sampleRate > 0.0 && std::fabs(source.sampleRate - s.sampleRate) > kSameRateToleranceHz;
  const double workingRate = resample ? s.sampleRate : source.sampleRate;
  // Room for the tail: five seconds of silence after the hit, which the
  // reverb makes itself.
  const size_t extra = static_cast<size_t>(kReverbTailSeconds * workingRate);

  // The reverb reads the region where it lies in the sample, or its
  // resampled copy.
  const float* regionL = source.left.data() + range.startFrame;
  const float* regionR = source.right.data() + range.startFrame;
  size_t regionFrames = static_cast<size_t>(range.endFrame - range.startFrame);
  // The resampled region, freed in the background however this ends.
  struct ResampledRegion
  {
    std::vector<float> left;
    std::vector<float> right;
    ~ResampledRegion()
    {
      ReleaseInBackground(left);
      ReleaseInBackground(right);
    }
  } resampled;
  if (resample)
  {
    // Resampled straight from where the region lies in the sample.
    resampled.left = resampleLinear(regionL, regionFrames, source.sampleRate, s.sampleRate, cancelled);
    if (cancelled())
      return false;
    resampled.right = resampleLinear(regionR, regionFrames, source.sampleRate, s.sampleRate, cancelled);
    if (cancelled())
      return false;
    regionL = resampled.left.data();
    regionR = resampled.right.data();
    regionFrames = resampled.left.size();
  }
  if (cancelled())
    return false;

  const AirwindowsReverbEngine reverb;
  ReverbSettings settings;
  settings.lush = s.lush;
  reverb.ProcessStereoWithTail(regionL, regionR, regionFrames, extra, *outL, *outR, workingRate, settings, cancelled);
  if (cancelled() || outL->size() != regionFrames + extra || outR->size() != regionFrames + extra)
    return false;

  const std::optional<float> peak = PeakOfStereo(*outL, *outR, cancelled);
  if (!peak)
    return false;
  const float threshold = *peak > 0.0f ? std::min(0.5f * *peak, kSilenceThresholdCeiling)
                                       : kSilenceThresholdCeiling;
  return trimTrailingSilenceStereo(*outL, *outR, threshold, kSilenceKeepFrames, cancelled) &&
         ReverseTrimmed(outL, cancelled) && ReverseTrimmed(outR, cancelled);
}

// Stretches the reversed buffer to the riser's length and fills every field;
// fadeIn is false for a re-stretch on the calling thread. Null when no riser
// can be made: the stretch was cancelled or delivered nothing, or a sample is
// not a finite number (a riser that could reach the host as NaN or infinity
// is never published).
std::shared_ptr<RiserData> MakeRiser(const Snapshot& s, const std::vector<float>& reversedL,
                                     const std::vector<float>& reversedR, bool fadeIn, StretchFunction stretch,
                                     const CancelCheck& cancelled)
{
  const RiserTiming t = ComputeRiserTiming(s.sampleRate, s.bpm, s.riserLengthBeats, s.releaseMs, s.transitionMode,
                                           static_cast<int>(reversedL.size()));
  auto riser = std::make_shared<RiserData>();
  stretch(reversedL, reversedR, t.ratio, riser->left, riser->right, s.sampleRate, s.stretchQuality, cancelled);
  if (riser->left.empty() || riser->left.size() != riser->right.size() ||
      !allFiniteStereo(riser->left, riser->right, cancelled))
  {
    ReleaseInBackground(std::move(riser));
    return nullptr;
  }

  if (fadeIn)
  {
    const long fadeInFrames = std::lround(kRiserFadeInMs * s.sampleRate / 1000.0);
    if (fadeInFrames > 0)
      applyLinearFadeInStereo(riser->left, riser->right, static_cast<int>(fadeInFrames));
  }

  riser->sampleRate = s.sampleRate;
  riser->sampleVersion = s.sampleVersion;
  riser->riserFrames = t.riserFrames;
  riser->crossfadeHalfFrames = t.crossfadeHalfFrames;
  riser->releaseFrames = t.releaseFrames;
  riser->tailFrames = t.tailFrames;
  riser->transitionMode = s.transitionMode;

  if (s.transitionMode == kTransitionBeatTail && t.fadeFrames > 0)
    applyTailFadeOutStereo(riser->left, riser->right, t.fadeFrames);
  else if (t.tailFrames > 0)
    applyLinearFadeOutRangeStereo(riser->left, riser->right, t.riserFrames, t.riserFrames + t.tailFrames);
  return riser;
}

} // namespace

void MokanProcessor::runPipeline(EPipelineStage stage, int generation)
{
  Snapshot s;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    static_cast<MokanProcessor::Settings&>(s) = mSettings;
    if (stage == kStageStretchOnly)
    {
      // The cache is shared, not copied.
      s.cachedLeft = mCachedLeft;
      s.cachedRight = mCachedRight;
    }
  }

  if (!IsValidSample(s.source.get()))
  {
    std::lock_guard<std::mutex> lock(mMutex);
    completeIfNewest(generation);
    return;
  }
  const CancelCheck superseded = supersededCheck(generation);
  if (superseded())
    return;

  CachedChannel reversedL;
  CachedChannel reversedR;
  if (stage == kStageStretchOnly && s.cachedLeft && !s.cachedLeft->empty())
  {
    reversedL = std::move(s.cachedLeft);
    reversedR = std::move(s.cachedRight);
  }
  else
  {
    // Rendered into the cache's own buffers before the lock is taken: the
    // audio thread's setters and the destructor wait for mMutex, never for
    // work on megabytes.
    auto left = std::make_shared<std::vector<float>>();
    auto right = std::make_shared<std::vector<float>>();
    if (!RenderReversedReverb(s, left, right, superseded))
    {
      ReleaseInBackground(std::move(left));
      ReleaseInBackground(std::move(right));
      return;
    }
    reversedL = std::move(left);
    reversedR = std::move(right);

    // Declared before the lock, so whatever they hold is freed after unlocking.
    CachedChannel replacedL = reversedL;
    CachedChannel replacedR = reversedR;
    std::lock_guard<std::mutex> lock(mMutex);
    if (generation != mGeneration.load())
      return;
    mCachedLeft.swap(replacedL);
    mCachedRight.swap(replacedR);
  }

  if (superseded())
    return;

  std::shared_ptr<RiserData> riser = MakeRiser(s, *reversedL, *reversedR, true, mStretch, superseded);
  std::shared_ptr<RiserData> released;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    released = publishIfNewest(std::move(riser), generation);
  }
  ReleaseInBackground(std::move(released));
}

void MokanProcessor::rebuildStretchSync()
{
  Snapshot s;
  int generation = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    generation = ++mGeneration;
    static_cast<MokanProcessor::Settings&>(s) = mSettings;
    s.cachedLeft = mCachedLeft;
    s.cachedRight = mCachedRight;
    if (!s.cachedLeft || s.cachedLeft->empty() || !IsValidSample(s.source.get()))
    {
      // Nothing to stretch here: the render thread renders what is missing.
      rebuildAsync(kStageStretchOnly);
      return;
    }
  }

  std::shared_ptr<RiserData> riser =
      MakeRiser(s, *s.cachedLeft, *s.cachedRight, false, mStretch, supersededCheck(generation));
  std::shared_ptr<RiserData> released;
  std::lock_guard<std::mutex> lock(mMutex);
  released = publishIfNewest(std::move(riser), generation);
}

CancelCheck MokanProcessor::supersededCheck(int generation) const
{
  return CancelCheck([this, generation] { return mGeneration.load(std::memory_order_relaxed) != generation; });
}

std::shared_ptr<RiserData> MokanProcessor::publishIfNewest(std::shared_ptr<RiserData> riser, int generation)
{
  if (generation != mGeneration.load())
    return riser;
  if (riser == nullptr)
  {
    // A render that failed publishes nothing; the request still ends.
    completeIfNewest(generation);
    return nullptr;
  }
  std::shared_ptr<RiserData> replaced = mLatestRiser.exchange(std::move(riser));
  mRiserReady.store(true);
  mCompletedGeneration.store(generation);
  return replaced;
}

void MokanProcessor::completeIfNewest(int generation)
{
  if (generation == mGeneration.load())
    mCompletedGeneration.store(generation);
}

} // namespace mokan
