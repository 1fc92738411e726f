// Hand-overs to the engine that the main thread makes on behalf of others: a
// trim change the host made on the audio thread, and the sample handed over
// again when the host's sample rate is not the one its hit was built for.
#include "plugin/MOKAN.h"

#include "plugin/trim_clamp.h"

void MOKAN::RunDeferredHandOvers(bool onMainThread)
{
  // The rate first: it always makes a new version with a hit at the new rate.
  // A trim hand-over with unchanged trims would keep the old version, and the
  // player would take the new riser up alone beside the old-rate hit.
  HandSampleAgainIfHostRateChanged();
  if (mTrimChangeDeferred.exchange(false))
    QueueSequenceForCurrentTrim(onMainThread);
}

bool MOKAN::DeferredHandOverDue()
{
  if (mTrimChangeDeferred.load())
    return true;
  std::lock_guard<std::mutex> handOver(mHandOverMutex);
  if (GetSampleRate() == mHandOverHostRate)
    return false;
  std::lock_guard<std::mutex> lock(mSampleMutex);
  return mokan::IsValidSample(mSourceSample.get());
}

void MOKAN::HandSampleAgainIfHostRateChanged()
{
  mokan::TrimRequest request;
  {
    std::lock_guard<std::mutex> handOver(mHandOverMutex);
    const double hostRate = GetSampleRate();
    if (hostRate == mHandOverHostRate)
      return;
    {
      std::lock_guard<std::mutex> lock(mSampleMutex);
      request.source = mSourceSample;
      if (mokan::IsValidSample(request.source.get()))
      {
        // A hit still waiting for its riser was built for the old rate: it
        // must not be taken up now; the hit built below replaces it.
        mPendingPlaybackSample.reset();
        mPendingTrimStartFrame = 0;
        mPendingTrimEndFrame = 0;
        mPendingHitFadeFrames = 0;
        mPendingSampleVersion = 0;
      }
    }
    if (!mokan::IsValidSample(request.source.get()))
      return;

    // The sample with its current trims as a new version, so that the riser
    // rendered at the new rate and the hit rebuilt for it are taken up
    // together.
    const mokan::ClampedTrims clamped = mokan::ClampTrimsToSample(
        *request.source, GetParam(kParamTrimStart)->Value(), GetParam(kParamTrimEnd)->Value());
    request.trimStartMs = clamped.startMs;
    request.trimEndMs = clamped.endMs;
    request.hostRate = hostRate;
    request.version = mProcessor.setSample(request.source, clamped.startMs, clamped.endMs);
    mLatestSampleVersion.store(request.version);
    mHandOverHostRate = hostRate;
  }
  StartTrimJob(request);
}
