// Setters, generation protocol and worker bookkeeping of the riser engine.
// The rendering itself is in pipeline.cpp.
#include "engine/processor.h"

#include "engine/background_release.h"
#include "engine/riser_timing.h"

#include <cmath>
#include <exception>
#include <utility>

namespace mokan {

namespace {

constexpr double kDoubleTolerance = 1e-9;
constexpr float kLushTolerance = 1e-6f;

bool Unchanged(double a, double b)
{
  return std::fabs(a - b) < kDoubleTolerance;
}

} // namespace

MokanProcessor::MokanProcessor(StretchFunction stretch)
  : mStretch(stretch), mRenderThread([this] { runRequests(); })
{
  // Started here, so that a setter on the audio thread never starts a
  // thread. Should it fail, the first request tries again.
  mRenderThread.Start();
}

MokanProcessor::~MokanProcessor()
{
  // A new generation makes a running render stop at its next comparison and
  // no waiting request is run; then wait until the render thread has exited
  // before any member goes away.
  {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mGeneration;
    mPendingRequest.reset();
    mRequestWaiting.store(false);
  }
  mRenderThread.Stop();

  // What is left can be hundreds of megabytes at high rates: the host's
  // thread does not wait while it is given back. No other thread uses the
  // engine any more, so no lock is needed.
  ReleaseInBackground(std::move(mCachedLeft));
  ReleaseInBackground(std::move(mCachedRight));
  ReleaseInBackground(std::move(mReleasedCacheLeft));
  ReleaseInBackground(std::move(mReleasedCacheRight));
  ReleaseInBackground(mLatestRiser.exchange(nullptr));
}

int MokanProcessor::setSample(std::shared_ptr<SampleData> sample, double trimStartMs, double trimEndMs)
{
  int version = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // The previous sample is let go of after unlocking: if this was its last
    // reference, freeing it must not hold up the audio thread's setters.
    mSettings.source.swap(sample);
    mSettings.trimStartMs = trimStartMs;
    mSettings.trimEndMs = trimEndMs;
    version = ++mSettings.sampleVersion;
    clearCacheAndRebuild();
  }
  return version;
}

int MokanProcessor::setTrimMs(double trimStartMs, double trimEndMs)
{
  std::lock_guard<std::mutex> lock(mMutex);
  if (Unchanged(trimStartMs, mSettings.trimStartMs) && Unchanged(trimEndMs, mSettings.trimEndMs))
    return mSettings.sampleVersion;
  mSettings.trimStartMs = trimStartMs;
  mSettings.trimEndMs = trimEndMs;
  ++mSettings.sampleVersion;
  clearCacheAndRebuild();
  return mSettings.sampleVersion;
}

void MokanProcessor::setLush(float lush)
{
  std::lock_guard<std::mutex> lock(mMutex);
  if (std::fabs(lush - mSettings.lush) < kLushTolerance)
    return;
  mSettings.lush = lush;
  clearCacheAndRebuild();
}

void MokanProcessor::setSampleRate(double rate)
{
  std::lock_guard<std::mutex> lock(mMutex);
  if (Unchanged(rate, mSettings.sampleRate))
    return;
  mSettings.sampleRate = rate;
  clearCacheAndRebuild();
}

void MokanProcessor::setBPM(double bpm, bool synchronous)
{
  restretchIfChanged(synchronous, [&] {
    if (Unchanged(bpm, mSettings.bpm))
      return false;
    mSettings.bpm = bpm;
    return true;
  });
}

void MokanProcessor::setRiserLength(double beats, bool synchronous)
{
  restretchIfChanged(synchronous, [&] {
    if (Unchanged(beats, mSettings.riserLengthBeats))
      return false;
    mSettings.riserLengthBeats = beats;
    return true;
  });
}

void MokanProcessor::setStretchQuality(EStretchQuality quality, bool synchronous)
{
  restretchIfChanged(synchronous, [&] {
    if (quality == mSettings.stretchQuality)
      return false;
    mSettings.stretchQuality = quality;
    return true;
  });
}

void MokanProcessor::setRiserRelease(double releaseMs, ETransitionMode mode, bool synchronous)
{
  const double clamped = ClampReleaseMs(releaseMs);
  restretchIfChanged(synchronous, [&] {
    if (Unchanged(clamped, mSettings.releaseMs) && mode == mSettings.transitionMode)
      return false;
    mSettings.releaseMs = clamped;
    mSettings.transitionMode = mode;
    return true;
  });
}

void MokanProcessor::clearCacheAndRebuild()
{
  // The render thread lets go of the emptied cache. It takes the earlier one
  // before every render, and only a render that starts after that can fill
  // the cache again, so the slot is free whenever there is a cache to empty.
  if (mCachedLeft)
  {
    mReleasedCacheLeft = std::move(mCachedLeft);
    mReleasedCacheRight = std::move(mCachedRight);
  }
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

MokanProcessor::Settings MokanProcessor::settings() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mSettings;
}

int MokanProcessor::activeWorkerCount() const
{
  // Read in this order: the render thread sets mRendering before it clears
  // mRequestWaiting, so a request on its way between them is counted.
  const bool waiting = mRequestWaiting.load();
  const bool rendering = mRendering.load();
  return (waiting ? 1 : 0) + (rendering ? 1 : 0);
}

void MokanProcessor::rebuildAsync(EPipelineStage stage)
{
  const int generation = ++mGeneration;
  // Only the newest request matters: an older one still waiting would stop
  // at its first comparison anyway.
  mPendingRequest = RenderRequest{stage, generation};
  mRequestWaiting.store(true);
  // Only when the thread could not be started at construction does a
  // request try again here; if that fails too, the request ends without a
  // riser so that it no longer counts as pending.
  if (!mRenderThread.IsRunning() && !mRenderThread.Start())
  {
    mPendingRequest.reset();
    mRequestWaiting.store(false);
    completeIfNewest(generation);
    return;
  }
  mRenderThread.Wake();
}

void MokanProcessor::runRequests()
{
  for (;;)
  {
    std::optional<RenderRequest> request;
    CachedChannel releasedLeft;
    CachedChannel releasedRight;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      releasedLeft.swap(mReleasedCacheLeft);
      releasedRight.swap(mReleasedCacheRight);
      if (mPendingRequest)
      {
        mRendering.store(true);
        request.swap(mPendingRequest);
        mRequestWaiting.store(false);
      }
    }
    // An emptied cache is let go of here, outside the mutex, and freed in
    // the background.
    ReleaseInBackground(std::move(releasedLeft));
    ReleaseInBackground(std::move(releasedRight));
    if (!request)
      return;
    runRequest(*request);
    mRendering.store(false);
  }
}

void MokanProcessor::runRequest(const RenderRequest& request)
{
  try
  {
    runPipeline(request.stage, request.generation);
  }
  catch (const std::exception&)
  {
    // Out of memory inside a render: nothing is published. The request
    // still counts as finished so that the pending state does not stay on
    // forever.
    std::lock_guard<std::mutex> lock(mMutex);
    completeIfNewest(request.generation);
  }
}

} // namespace mokan
