// Setters, generation protocol and worker bookkeeping of the riser engine.
// The rendering itself is in pipeline.cpp.
#include "engine/processor.h"

#include "engine/riser_timing.h"

#include <cmath>
#include <exception>

namespace mokan {

namespace {

constexpr double kDoubleTolerance = 1e-9;
constexpr float kLushTolerance = 1e-6f;

bool Unchanged(double a, double b)
{
  return std::fabs(a - b) < kDoubleTolerance;
}

} // namespace

MokanProcessor::~MokanProcessor()
{
  // A new generation makes every running worker stop at its next comparison;
  // then wait until all of them have exited before any member goes away.
  {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mGeneration;
  }
  mWorkers.JoinAll();
}

int MokanProcessor::setSample(std::shared_ptr<SampleData> sample, double trimStartMs, double trimEndMs)
{
  std::lock_guard<std::mutex> lock(mMutex);
  mSource = std::move(sample);
  mTrimStartMs = trimStartMs;
  mTrimEndMs = trimEndMs;
  ++mSampleVersion;
  clearCacheAndRebuild();
  return mSampleVersion;
}

int MokanProcessor::setTrimMs(double trimStartMs, double trimEndMs)
{
  std::lock_guard<std::mutex> lock(mMutex);
  if (Unchanged(trimStartMs, mTrimStartMs) && Unchanged(trimEndMs, mTrimEndMs))
    return mSampleVersion;
  mTrimStartMs = trimStartMs;
  mTrimEndMs = trimEndMs;
  ++mSampleVersion;
  clearCacheAndRebuild();
  return mSampleVersion;
}

void MokanProcessor::setLush(float lush)
{
  std::lock_guard<std::mutex> lock(mMutex);
  if (std::fabs(lush - mLush) < kLushTolerance)
    return;
  mLush = lush;
  clearCacheAndRebuild();
}

void MokanProcessor::setSampleRate(double rate)
{
  std::lock_guard<std::mutex> lock(mMutex);
  if (Unchanged(rate, mSampleRate))
    return;
  mSampleRate = rate;
  clearCacheAndRebuild();
}

void MokanProcessor::setBPM(double bpm, bool synchronous)
{
  restretchIfChanged(synchronous, [&] {
    if (Unchanged(bpm, mBpm))
      return false;
    mBpm = bpm;
    return true;
  });
}

void MokanProcessor::setRiserLength(double beats, bool synchronous)
{
  restretchIfChanged(synchronous, [&] {
    if (Unchanged(beats, mRiserLengthBeats))
      return false;
    mRiserLengthBeats = beats;
    return true;
  });
}

void MokanProcessor::setStretchQuality(EStretchQuality quality, bool synchronous)
{
  restretchIfChanged(synchronous, [&] {
    if (quality == mStretchQuality)
      return false;
    mStretchQuality = quality;
    return true;
  });
}

void MokanProcessor::setRiserRelease(double releaseMs, ETransitionMode mode, bool synchronous)
{
  const double clamped = ClampReleaseMs(releaseMs);
  restretchIfChanged(synchronous, [&] {
    if (Unchanged(clamped, mReleaseMs) && mode == mTransitionMode)
      return false;
    mReleaseMs = clamped;
    mTransitionMode = mode;
    return true;
  });
}

void MokanProcessor::clearCacheAndRebuild()
{
  mCachedLeft.clear();
  mCachedRight.clear();
  rebuildAsync(kStageFull);
}

template <typename CompareAndStore>
void MokanProcessor::restretchIfChanged(bool synchronous, CompareAndStore&& compareAndStore)
{
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!compareAndStore())
      return;
    if (!synchronous)
    {
      rebuildAsync(kStageStretchOnly);
      return;
    }
  }
  // Re-stretched on the calling thread, so the riser exists before it returns.
  rebuildStretchSync();
}

std::shared_ptr<RiserData> MokanProcessor::consumeRiser()
{
  mRiserReady.store(false);
  return mLatestRiser.load();
}

int MokanProcessor::activeWorkerCount() const
{
  return mWorkers.ActiveCount();
}

void MokanProcessor::rebuildAsync(EPipelineStage stage)
{
  const int generation = ++mGeneration;
  const bool started = mWorkers.Start([this, stage, generation] {
    try
    {
      runPipeline(stage, generation);
    }
    catch (const std::exception&)
    {
      // Out of memory inside a render: nothing is published. The request still
      // counts as finished so that the pending state does not stay on forever.
      std::lock_guard<std::mutex> lock(mMutex);
      completeIfNewest(generation);
    }
  });
  // A thread that could not start (mMutex is held by our caller) ends this
  // request without a riser; it no longer counts as pending.
  if (!started)
    completeIfNewest(generation);
}

} // namespace mokan
