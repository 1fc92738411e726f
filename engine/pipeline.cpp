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
// Frames filled between two questions whether the render is still wanted.
// First touches of fresh memory are slow enough on some systems (about 10 ms
// per megabyte in a virtual machine) that one long buffer would hold up a
// cancellation for a noticeable time.
constexpr size_t kFillFramesPerCancelCheck = 65536;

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

// Appends count values to x, copied from source or zeros when source is null,
// a piece at a time; false, with x unfinished, once cancelled.
bool AppendInPieces(std::vector<float>& x, const float* source, size_t count, const CancelCheck& cancelled)
{
  for (size_t done = 0; done < count; done += kFillFramesPerCancelCheck)
  {
    if (cancelled())
      return false;
    const size_t piece = std::min(kFillFramesPerCancelCheck, count - done);
    if (source != nullptr)
      x.insert(x.end(), source + done, source + done + piece);
    else
      x.resize(x.size() + piece, 0.0f);
  }
  return true;
}

// The reverb of the hit region at the working rate, its trailing silence cut:
// reversed, the buffer every riser of this sample and these settings is made
// from. Stops early, with unfinished outputs, once cancelled answers true.
void RenderReverbTail(const Snapshot& s, std::vector<float>& outL, std::vector<float>& outR,
                      const CancelCheck& cancelled)
{
  const SampleData& source = *s.source;
  const TrimRangeFrames range = ComputeTrimRangeFrames(static_cast<int>(source.left.size()),
                                                       source.sampleRate, s.trimStartMs, s.trimEndMs,
                                                       kMinTrimRegionMs);
  // Without a usable host rate the region stays at the sample's own rate.
  const bool resample = s.hostRate > 0.0 && std::fabs(source.sampleRate - s.hostRate) > kSameRateToleranceHz;
  const double workingRate = resample ? s.hostRate : source.sampleRate;
  // Room for the tail: five seconds of silence after the hit.
  const size_t extra = static_cast<size_t>(kReverbTailSeconds * workingRate);

  // Each buffer is made at its final length in one allocation and filled a
  // piece at a time; the cancellation is asked between the pieces.
  const auto regionWithTailRoom = [&](const std::vector<float>& channel, std::vector<float>& x) {
    const float* region = channel.data() + range.startFrame;
    const size_t regionFrames = static_cast<size_t>(range.endFrame - range.startFrame);
    if (resample)
    {
      x = resampleLinear(std::vector<float>(region, region + regionFrames), source.sampleRate, s.hostRate);
      x.reserve(x.size() + extra);
      return AppendInPieces(x, nullptr, extra, cancelled);
    }
    x.reserve(regionFrames + extra);
    return AppendInPieces(x, region, regionFrames, cancelled) && AppendInPieces(x, nullptr, extra, cancelled);
  };
  std::vector<float> left;
  std::vector<float> right;
  if (!regionWithTailRoom(source.left, left) || !regionWithTailRoom(source.right, right))
    return;
  outL.clear();
  outR.clear();
  outL.reserve(left.size());
  outR.reserve(left.size());
  if (!AppendInPieces(outL, nullptr, left.size(), cancelled) || !AppendInPieces(outR, nullptr, left.size(), cancelled))
    return;

  const AirwindowsReverbEngine reverb;
  ReverbSettings settings;
  settings.lush = s.lush;
  reverb.ProcessStereo(left.data(), right.data(), outL.data(), outR.data(), left.size(), workingRate,
                       settings, cancelled);
  if (cancelled())
    return;

  float peak = 0.0f;
  for (size_t i = 0; i < outL.size(); ++i)
    peak = std::max(peak, std::max(std::fabs(outL[i]), std::fabs(outR[i])));
  const float threshold = peak > 0.0f ? std::min(0.5f * peak, kSilenceThresholdCeiling)
                                      : kSilenceThresholdCeiling;
  if (cancelled())
    return;
  trimTrailingSilenceStereo(outL, outR, threshold, kSilenceKeepFrames);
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
  const RiserTiming t = ComputeRiserTiming(s.hostRate, s.bpm, s.riserLengthBeats, s.releaseMs, s.mode,
                                           static_cast<int>(reversedL.size()));
  auto riser = std::make_shared<RiserData>();
  stretch(reversedL, reversedR, t.ratio, riser->left, riser->right, s.hostRate, s.quality, cancelled);
  if (riser->left.empty() || riser->left.size() != riser->right.size() ||
      !allFiniteStereo(riser->left, riser->right))
    return nullptr;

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
    completeIfNewest(generation);
    return;
  }
  const CancelCheck superseded = supersededCheck(generation);
  if (superseded())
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
    RenderReverbTail(s, reversedL, reversedR, superseded);
    if (superseded())
      return;
    std::reverse(reversedL.begin(), reversedL.end());
    std::reverse(reversedR.begin(), reversedR.end());
    // Copied before the lock is taken: the audio thread's setters and the
    // destructor wait for mMutex, never for a copy of megabytes.
    std::vector<float> cacheLeft;
    std::vector<float> cacheRight;
    cacheLeft.reserve(reversedL.size());
    cacheRight.reserve(reversedR.size());
    if (!AppendInPieces(cacheLeft, reversedL.data(), reversedL.size(), superseded) ||
        !AppendInPieces(cacheRight, reversedR.data(), reversedR.size(), superseded))
      return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (generation != mGeneration.load())
      return;
    mCachedLeft.swap(cacheLeft);
    mCachedRight.swap(cacheRight);
  }

  if (superseded())
    return;

  std::shared_ptr<RiserData> riser = MakeRiser(s, reversedL, reversedR, true, mStretch, superseded);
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

  std::shared_ptr<RiserData> riser =
      MakeRiser(s, s.cachedLeft, s.cachedRight, false, mStretch, supersededCheck(generation));
  std::lock_guard<std::mutex> lock(mMutex);
  publishIfNewest(std::move(riser), generation);
}

CancelCheck MokanProcessor::supersededCheck(int generation) const
{
  return CancelCheck([this, generation] { return mGeneration.load(std::memory_order_relaxed) != generation; });
}

void MokanProcessor::publishIfNewest(std::shared_ptr<RiserData> riser, int generation)
{
  if (generation != mGeneration.load())
    return;
  if (riser == nullptr)
  {
    // A render that failed publishes nothing; the request still ends.
    completeIfNewest(generation);
    return;
  }
  mLatestRiser.store(std::move(riser));
  mRiserReady.store(true);
  mCompletedGeneration.store(generation);
}

void MokanProcessor::completeIfNewest(int generation)
{
  if (generation == mGeneration.load())
    mCompletedGeneration.store(generation);
}

} // namespace mokan
