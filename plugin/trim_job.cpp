// A trim change: the trims clamped to the loaded sample and handed to the
// engine, and the trim job that builds the matching host-rate hit and leaves
// it as the pending hit while its hand-over is still the newest.
#include "plugin/trim_job.h"

#include "engine/playback_copies.h"
#include "plugin/MOKAN.h"
#include "plugin/trim_clamp.h"

#include <cmath>

namespace mokan {

int HitEdgeFadeFrames(double sampleRate)
{
  return static_cast<int>(std::lround(sampleRate * kHitEdgeFadeMs / 1000.0));
}

} // namespace mokan

void MOKAN::QueueSequenceForCurrentTrim(bool onMainThread)
{
  mokan::TrimRequest request;
  bool pullStartBack = false;
  bool pullEndBack = false;
  {
    // Reading the sample, telling the engine and naming the version form one
    // hand-over, so the trims always apply to the sample the engine holds.
    std::lock_guard<std::mutex> handOver(mHandOverMutex);
    {
      std::lock_guard<std::mutex> lock(mSampleMutex);
      request.source = mSourceSample;
    }
    if (!mokan::IsValidSample(request.source.get()))
      return; // no sample: the change stays in the parameter only

    const double startMs = GetParam(kParamTrimStart)->Value();
    const double endMs = GetParam(kParamTrimEnd)->Value();
    const mokan::ClampedTrims clamped = mokan::ClampTrimsToSample(*request.source, startMs, endMs);
    pullStartBack = mokan::TrimNeedsPullBack(startMs, clamped.startMs);
    pullEndBack = mokan::TrimNeedsPullBack(endMs, clamped.endMs);
    request.trimStartMs = pullStartBack ? clamped.startMs : startMs;
    request.trimEndMs = pullEndBack ? clamped.endMs : endMs;
    // Stored without telling the host and without a new parameter change.
    if (pullStartBack)
      GetParam(kParamTrimStart)->Set(request.trimStartMs);
    if (pullEndBack)
      GetParam(kParamTrimEnd)->Set(request.trimEndMs);

    request.hostRate = GetSampleRate();
    const int previousVersion = mLatestSampleVersion.load();
    request.version = mProcessor.setTrimMs(request.trimStartMs, request.trimEndMs);
    mLatestSampleVersion.store(request.version);
    // Unchanged trims keep the version, and with it the hit already built.
    if (request.version != previousVersion)
      mHandOverHostRate = request.hostRate;
  }

  if (onMainThread)
  {
    if (pullStartBack)
      ShowParamValueInEditor(kParamTrimStart, request.trimStartMs);
    if (pullEndBack)
      ShowParamValueInEditor(kParamTrimEnd, request.trimEndMs);
  }
  else if (pullStartBack || pullEndBack)
  {
    // Only the main thread touches the editor.
    mTrimsToShowInEditor.store(true);
  }
  StartTrimJob(request);
}

void MOKAN::StartTrimJob(const mokan::TrimRequest& request)
{
  // A job that cannot start is skipped: the hit of the last hand-over stays.
  mJobs.Start([this, request](const mokan::JobToken& token) { RunTrimJob(request, token); });
}

void MOKAN::RunTrimJob(const mokan::TrimRequest& request, const mokan::JobToken& token)
{
  auto isCurrent = [&] { return !token.IsCancelled() && mLatestSampleVersion.load() == request.version; };
  if (!isCurrent())
    return; // overtaken before it began

  // The loaded sample itself when no resampling is needed: a trim change
  // then copies nothing.
  std::shared_ptr<mokan::SampleData> playback = BuildPlaybackSampleFromSource(request.source, request.hostRate);
  if (!mokan::IsValidSample(playback.get()))
    return;
  const mokan::TrimRangeFrames range =
      mokan::ComputeTrimRangeFrames(mokan::SampleFrameCount(*playback), playback->sampleRate, request.trimStartMs,
                                    request.trimEndMs, mokan::kMinTrimRegionMs);
  const int edgeFadeFrames = mokan::HitEdgeFadeFrames(playback->sampleRate);

  if (!isCurrent())
    return;
  std::lock_guard<std::mutex> lock(mSampleMutex);
  if (!isCurrent())
    return; // a newer trim change, load or clear was handed over meanwhile
  mPendingPlaybackSample = std::move(playback);
  mPendingTrimStartFrame = range.startFrame;
  mPendingTrimEndFrame = range.endFrame;
  mPendingHitFadeFrames = edgeFadeFrames;
  mPendingSampleVersion = request.version;
}

mokan::TrimRangeFrames MOKAN::GetCommittedTrimRangeForSample(const std::shared_ptr<mokan::SampleData>& sample) const
{
  int edgeFadeFrames = 0;
  return GetCommittedTrimRangeForSample(sample, edgeFadeFrames);
}

mokan::TrimRangeFrames MOKAN::GetCommittedTrimRangeForSample(const std::shared_ptr<mokan::SampleData>& sample,
                                                             int& edgeFadeFrames) const
{
  edgeFadeFrames = 0;
  if (!mokan::IsValidSample(sample.get()))
    return {};
  // The player and the clear write the hit in use and its region under this
  // lock, so they are read here as what was committed together.
  std::lock_guard<std::mutex> lock(mSampleMutex);
  if (mPlaybackSample.load() != sample)
    return {}; // no longer the hit in use
  edgeFadeFrames = mCommittedHitFadeFrames.load();
  return {mCommittedTrimStartFrame.load(), mCommittedTrimEndFrame.load()};
}
