// Forgetting the loaded sample everywhere, and the editor's report of a file
// it will not load.
#include "plugin/MOKAN.h"

void MOKAN::ClearLoadedSampleState()
{
  // The whole clear is one hand-over and one request: a load job that is
  // still running is superseded, and one that is publishing finishes first.
  std::lock_guard<std::mutex> handOver(mHandOverMutex);
  mLoadRequestNumber.store(mLoadRequestNumber.load() + 1);

  mLoadedSamplePath.clear();
  // First, so that no trim job still running can publish its hit after the
  // pending hit has been cleared below.
  mLatestSampleVersion.store(0);
  std::shared_ptr<const void> hitInUse;
  std::shared_ptr<const void> riserInUse;
  {
    std::lock_guard<std::mutex> lock(mSampleMutex);
    mSourceSample.reset();
    mPendingPlaybackSample.reset();
    mPendingTrimStartFrame = 0;
    mPendingTrimEndFrame = 0;
    mPendingHitFadeFrames = 0;
    mPendingSampleVersion = 0;
    // The hit in use, its range and the riser change under the lock, where
    // the player takes them up, so a take-up never lands after the clear.
    hitInUse = mPlaybackSample.exchange(nullptr);
    mCommittedSampleVersion.store(0);
    mCommittedTrimStartFrame.store(0);
    mCommittedTrimEndFrame.store(0);
    mCommittedHitFadeFrames.store(0);
    riserInUse = mRiser.exchange(nullptr);
  }
  // A block running now may still hold them: freed once it has ended.
  mReleases.KeepUntilBlockEnds(std::move(hitInUse));
  mReleases.KeepUntilBlockEnds(std::move(riserInUse));
  mProcessor.setSample(nullptr, 0.0, 0.0);
  // A riser rendered for the forgotten sample, finished but not yet taken up,
  // would otherwise wait for a hit that never comes and keep the render
  // counted as pending. The empty sample above publishes no riser.
  mProcessor.consumeRiser();
  mHandOverHostRate = 0.0;
  mSampleState.store(kSampleNone);
  {
    // A clear request or pulled-back trims an earlier load left for the idle
    // handler are superseded: the idle handler must not clear again what is
    // loaded or restored after this, nor overwrite restored trims.
    std::lock_guard<std::mutex> lock(mStatusMutex);
    mClearSampleOnError = false;
    mTrimParamsPending = false;
  }

  // Both voices stop at once, without a fade.
  mRiserPos.store(-1);
  mHitPos.store(-1);

  // The idle handler then clears the waveform and the hit preview.
  mShownRiser.reset();
  mShownHit.reset();
  mShownSource.reset();
  mShownHitStart = -1;
  mShownHitEnd = -1;
}

void MOKAN::ShowUnsupportedFormatError(const char* message)
{
  if (!EditorIsOpen())
    return;
  ClearLoadedSampleState();
  QueueSampleLoadError(message, false); // the sample is cleared already
}
