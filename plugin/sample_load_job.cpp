// Loading a sample: the request on the main thread, the job that reads the
// file and builds the host-rate hit, and the load error it may leave for the
// idle handler. Only the newest load or clear request publishes anything.
#include "plugin/MOKAN.h"

#include "engine/playback_copies.h"
#include "engine/sample_loader.h"
#include "framework/core/WDL_String.h"
#include "plugin/trim_clamp.h"

#include <utility>

namespace mokan {

std::string FormatSampleLine(const SampleData& sample)
{
  const double seconds = SampleFrameCount(sample) / sample.sampleRate;
  WDL_String line;
  line.SetFormatted(kSampleLineMaxBytes, "%s (%d Hz, %s, %.1fs)", sample.fileName.c_str(),
                    static_cast<int>(sample.sampleRate), sample.numChannels == 1 ? "mono" : "stereo", seconds);
  return line.Get();
}

std::string FormatMissingSampleLine(const std::string& path)
{
  WDL_String line;
  line.SetFormatted(kSampleLineMaxBytes, "Missing: %s", ExtractFileName(path).c_str());
  return line.Get();
}

} // namespace mokan

void MOKAN::LoadSampleFromFile(const char* path, bool keepTrims)
{
  int number = 0;
  {
    // Counting this request supersedes every running load job. A job that is
    // publishing holds the lock, so its publication ends before this request
    // takes effect and can never land after it.
    std::lock_guard<std::mutex> handOver(mHandOverMutex);
    number = mLoadRequestNumber.load() + 1;
    mLoadRequestNumber.store(number);
  }

  mLoadedSamplePath = path != nullptr ? path : "";
  mSampleState.store(kSampleLoading);
  {
    std::lock_guard<std::mutex> lock(mStatusMutex);
    mSampleStatusText = mokan::kLoadingText;
    mShownSampleStatusText.clear(); // the next sample line is written even if it equals the last one shown
    // What an earlier request left for the idle handler belongs to the
    // sample this request replaces: the clear after a failed load must not
    // clear this one, nor pulled-back trims overwrite this one's.
    mClearSampleOnError = false;
    mTrimParamsPending = false;
  }
  SetSampleNameText(mokan::kLoadingText);

  if (!keepTrims)
  {
    for (const int paramIdx : {kParamTrimStart, kParamTrimEnd})
    {
      GetParam(paramIdx)->Set(0.0);
      ShowParamValueInEditor(paramIdx, 0.0);
    }
  }

  mokan::SampleLoadRequest request;
  request.path = mLoadedSamplePath;
  request.trimStartMs = GetParam(kParamTrimStart)->Value();
  request.trimEndMs = GetParam(kParamTrimEnd)->Value();
  request.hostRate = GetSampleRate();
  request.number = number;
  const bool started = mJobs.Start([this, request = std::move(request)](const mokan::JobToken& token) {
    RunSampleLoadJob(request, token);
  });
  if (!started)
    QueueSampleLoadError(mokan::kLoadNotStartedText, true);
}

bool MOKAN::IsNewestLoadRequest(int requestNumber, const mokan::JobToken& token) const
{
  return !token.IsCancelled() && requestNumber == mLoadRequestNumber.load();
}

void MOKAN::RunSampleLoadJob(const mokan::SampleLoadRequest& request, const mokan::JobToken& token)
{
  // The read stops as soon as a newer request comes or the plug-in goes
  // away, so neither waits for a slow file.
  const mokan::CancelCheck superseded([this, &request, &token] { return !IsNewestLoadRequest(request.number, token); });
  mokan::SampleLoadResult result = mReadSampleFile ? mReadSampleFile(request.path, superseded)
                                                   : mokan::LoadSample(request.path, superseded);
  if (!IsNewestLoadRequest(request.number, token))
    return;

  if (!result.success)
  {
    std::lock_guard<std::mutex> handOver(mHandOverMutex);
    if (IsNewestLoadRequest(request.number, token))
      QueueSampleLoadError(result.errorMessage.c_str(), true);
    return;
  }

  // Everything that takes time happens before the publication, on copies no
  // other thread can see yet.
  auto source = std::make_shared<mokan::SampleData>(std::move(result.sample));
  const mokan::ClampedTrims clamped = mokan::ClampTrimsToSample(*source, request.trimStartMs, request.trimEndMs);
  // The sample itself when it is at the host's rate: one copy of it in memory.
  std::shared_ptr<mokan::SampleData> playback = BuildPlaybackSampleFromSource(source, request.hostRate);
  mokan::TrimRangeFrames playRange;
  int playFadeFrames = 0;
  if (playback != nullptr)
  {
    playRange = mokan::ComputeTrimRangeFrames(mokan::SampleFrameCount(*playback), playback->sampleRate,
                                              clamped.startMs, clamped.endMs, mokan::kMinTrimRegionMs);
    playFadeFrames = mokan::HitEdgeFadeFrames(playback->sampleRate);
  }
  const std::string sampleLine = mokan::FormatSampleLine(*source);
  const bool trimsPulledBack = mokan::TrimNeedsPullBack(request.trimStartMs, clamped.startMs) ||
                               mokan::TrimNeedsPullBack(request.trimEndMs, clamped.endMs);

  // The publication: the engine has the sample and mLatestSampleVersion names
  // its version before the pending hit appears, and the pending hit exists
  // before the state says loaded.
  std::lock_guard<std::mutex> handOver(mHandOverMutex);
  if (!IsNewestLoadRequest(request.number, token))
    return;
  const int version = mProcessor.setSample(source, clamped.startMs, clamped.endMs);
  mLatestSampleVersion.store(version);
  mHandOverHostRate = request.hostRate;
  if (request.hostRate != GetSampleRate())
  {
    // The host changed its rate while the file was read: a hit built for the
    // old rate is not offered, and the next idle tick hands the sample over
    // again with a hit at the new one.
    playback.reset();
    playRange = {};
    playFadeFrames = 0;
  }
  {
    std::lock_guard<std::mutex> lock(mSampleMutex);
    mSourceSample = std::move(source);
    mPendingPlaybackSample = std::move(playback);
    mPendingTrimStartFrame = playRange.startFrame;
    mPendingTrimEndFrame = playRange.endFrame;
    mPendingHitFadeFrames = playFadeFrames;
    mPendingSampleVersion = version;
  }
  mSampleState.store(kSampleLoaded);
  {
    std::lock_guard<std::mutex> lock(mStatusMutex);
    mSampleStatusText = sampleLine;
    if (trimsPulledBack)
    {
      mTrimParamsPending = true;
      mPendingTrimStartMs = clamped.startMs;
      mPendingTrimEndMs = clamped.endMs;
    }
  }
}

void MOKAN::QueueSampleLoadError(const char* message, bool clearSample)
{
  std::lock_guard<std::mutex> lock(mStatusMutex);
  mSampleStatusText = mokan::kNoSampleLoadedText;
  mPendingLoadError = message != nullptr ? message : mokan::kUnsupportedFormatText;
  mClearSampleOnError = clearSample;
}
