// The rendering of a riser: the full stage (trim, resample, reverb, silence
// trim, reverse, cache) and the stretch stage (stretch, fades, publish).
#include "engine/processor.h"

#include "engine/reverb.h"
#include "engine/riser_timing.h"
#include "engine/signal.h"
#include "engine/stretch.h"

#include <algorithm>
#include <cmath>

namespace mokan {

namespace {

constexpr int kSilenceKeepFrames = 64;
constexpr float kSilenceThresholdCeiling = 0.032f;
constexpr double kReverbTailSeconds = 5.0;
constexpr double kRiserFadeInMs = 25.0;
constexpr double kSameRateToleranceHz = 0.5;

// What a run works with, copied from the engine under its mutex.
struct Snapshot
{
  std::shared_ptr<SampleData> source;
  float lush = 0.0f;
  double riserLengthBeats = 0.0;
  double bpm = 0.0;
  double hostRate = 0.0;
  double trimStartMs = 0.0;
  double trimEndMs = 0.0;
  double releaseMs = 0.0;
  EStretchQuality quality = kStretchQualityHigh;
  ETransitionMode mode = kTransitionFixedRelease;
  int sampleVersion = 0;
  std::vector<float> cachedLeft;
  std::vector<float> cachedRight;
};

// The reverb of the hit region at the working rate, its trailing silence cut,
// reversed: the buffer every riser of this sample and these settings is made from.
void RenderReversedReverb(const Snapshot& s, std::vector<float>& outL, std::vector<float>& outR)
{
  const SampleData& source = *s.source;
  const TrimRangeFrames range = ComputeTrimRangeFrames(static_cast<int>(source.left.size()),
                                                       source.sampleRate, s.trimStartMs, s.trimEndMs,
                                                       kMinTrimRegionMs);
  std::vector<float> left(source.left.begin() + range.startFrame, source.left.begin() + range.endFrame);
  std::vector<float> right(source.right.begin() + range.startFrame, source.right.begin() + range.endFrame);

  // Without a usable host rate the region stays at the sample's own rate.
  double workingRate = source.sampleRate;
  if (s.hostRate > 0.0 && std::fabs(source.sampleRate - s.hostRate) > kSameRateToleranceHz)
  {
    left = resampleLinear(left, source.sampleRate, s.hostRate);
    right = resampleLinear(right, source.sampleRate, s.hostRate);
    workingRate = s.hostRate;
  }

  // Room for the tail: five seconds of silence after the hit.
  const size_t extra = static_cast<size_t>(kReverbTailSeconds * workingRate);
  left.resize(left.size() + extra, 0.0f);
  right.resize(left.size(), 0.0f);

  outL.assign(left.size(), 0.0f);
  outR.assign(left.size(), 0.0f);
  const AirwindowsReverbEngine reverb;
  ReverbSettings settings;
  settings.lush = s.lush;
  reverb.ProcessStereo(left.data(), right.data(), outL.data(), outR.data(), left.size(), workingRate,
                       settings);

  float peak = 0.0f;
  for (size_t i = 0; i < outL.size(); ++i)
    peak = std::max(peak, std::max(std::fabs(outL[i]), std::fabs(outR[i])));
  const float threshold = peak > 0.0f ? std::min(0.5f * peak, kSilenceThresholdCeiling)
                                      : kSilenceThresholdCeiling;
  trimTrailingSilenceStereo(outL, outR, threshold, kSilenceKeepFrames);
}

// Stretches the reversed buffer to the riser's length and fills every field;
// fadeIn is false for a re-stretch on the calling thread.
std::shared_ptr<RiserData> MakeRiser(const Snapshot& s, const std::vector<float>& reversedL,
                                     const std::vector<float>& reversedR, bool fadeIn)
{
  const RiserTiming t = ComputeRiserTiming(s.hostRate, s.bpm, s.riserLengthBeats, s.releaseMs, s.mode,
                                           static_cast<int>(reversedL.size()));
  auto riser = std::make_shared<RiserData>();
  stretchBufferStereo(reversedL, reversedR, t.ratio, riser->left, riser->right, s.hostRate, s.quality);

  if (fadeIn)
  {
    const long fadeInFrames = std::lround(kRiserFadeInMs * s.hostRate / 1000.0);
    if (fadeInFrames > 0)
      applyLinearFadeInStereo(riser->left, riser->right, static_cast<int>(fadeInFrames));
  }

  riser->sampleRate = s.hostRate;
  riser->sampleVersion = s.sampleVersion;
  riser->riserFrames = t.riserFrames;
  riser->crossfadeHalfFrames = t.crossfadeHalfFrames;
  riser->releaseFrames = t.releaseFrames;
  riser->tailFrames = t.tailFrames;
  riser->transitionMode = s.mode;

  if (s.mode == kTransitionBeatTail && t.fadeFrames > 0)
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
    s.source = mSource;
    s.lush = mLush;
    s.riserLengthBeats = mRiserLengthBeats;
    s.bpm = mBpm;
    s.hostRate = mSampleRate;
    s.trimStartMs = mTrimStartMs;
    s.trimEndMs = mTrimEndMs;
    s.releaseMs = mReleaseMs;
    s.quality = mStretchQuality;
    s.mode = mTransitionMode;
    s.sampleVersion = mSampleVersion;
    if (stage == kStageStretchOnly)
    {
      s.cachedLeft = mCachedLeft;
      s.cachedRight = mCachedRight;
    }
  }

  if (!IsValidSample(s.source.get()))
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (generation == mGeneration.load())
      mCompletedGeneration.store(generation);
    return;
  }
  if (generation != mGeneration.load())
    return;

  std::vector<float> reversedL;
  std::vector<float> reversedR;
  if (stage == kStageStretchOnly && !s.cachedLeft.empty())
  {
    reversedL = std::move(s.cachedLeft);
    reversedR = std::move(s.cachedRight);
  }
  else
  {
    RenderReversedReverb(s, reversedL, reversedR);
    if (generation != mGeneration.load())
      return;
    std::reverse(reversedL.begin(), reversedL.end());
    std::reverse(reversedR.begin(), reversedR.end());
    std::lock_guard<std::mutex> lock(mMutex);
    if (generation != mGeneration.load())
      return;
    mCachedLeft = reversedL;
    mCachedRight = reversedR;
  }

  if (generation != mGeneration.load())
    return;

  std::shared_ptr<RiserData> riser = MakeRiser(s, reversedL, reversedR, true);
  std::lock_guard<std::mutex> lock(mMutex);
  publishIfNewest(std::move(riser), generation);
}

void MokanProcessor::rebuildStretchSync()
{
  Snapshot s;
  int generation = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    generation = ++mGeneration;
    s.source = mSource;
    s.riserLengthBeats = mRiserLengthBeats;
    s.bpm = mBpm;
    s.hostRate = mSampleRate;
    s.releaseMs = mReleaseMs;
    s.quality = mStretchQuality;
    s.mode = mTransitionMode;
    s.sampleVersion = mSampleVersion;
    s.cachedLeft = mCachedLeft;
    s.cachedRight = mCachedRight;
    if (s.cachedLeft.empty() || !IsValidSample(s.source.get()))
    {
      // Nothing to stretch here: a worker renders what is missing.
      rebuildAsync(kStageStretchOnly);
      return;
    }
  }

  std::shared_ptr<RiserData> riser = MakeRiser(s, s.cachedLeft, s.cachedRight, false);
  std::lock_guard<std::mutex> lock(mMutex);
  publishIfNewest(std::move(riser), generation);
}

void MokanProcessor::publishIfNewest(std::shared_ptr<RiserData> riser, int generation)
{
  if (generation != mGeneration.load())
    return;
  mLatestRiser.store(std::move(riser));
  mRiserReady.store(true);
  mCompletedGeneration.store(generation);
}

} // namespace mokan
