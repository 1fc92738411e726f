// The take-up of a finished riser on the audio thread: the engine offers its
// newest riser (mokan::MokanProcessor::takeFinishedRiser) and the player takes
// it when it was made for the hit waiting for it, together with that hit, or
// for the hit already in use. A new hit therefore never plays with a riser of
// an older sample version, and a riser published meanwhile stays announced
// for the next block.
#include "plugin/MOKAN.h"

void MOKAN::TakeUpFinishedRiser()
{
  std::shared_ptr<mokan::SampleData> replacedHit;
  std::shared_ptr<mokan::RiserData> replacedRiser;
  const auto takeUp = [&](const std::shared_ptr<mokan::RiserData>& riser) {
    // The comparison with the pending hit and the take-up are one step under
    // the lock. A clear, which empties the same members under it, so comes
    // wholly before or after, and GetCommittedTrimRangeForSample reads the
    // hit in use and its range as the pair committed here.
    std::lock_guard<std::mutex> lock(mSampleMutex);
    if (mPendingSampleVersion > 0 && mokan::IsValidSample(mPendingPlaybackSample.get()) &&
        riser->sampleVersion == mPendingSampleVersion)
    {
      replacedHit = mPlaybackSample.exchange(std::move(mPendingPlaybackSample));
      mCommittedTrimStartFrame.store(mPendingTrimStartFrame);
      mCommittedTrimEndFrame.store(mPendingTrimEndFrame);
      mCommittedHitFadeFrames.store(mPendingHitFadeFrames);
      mCommittedSampleVersion.store(mPendingSampleVersion);
      replacedRiser = mRiser.exchange(riser);
      mPendingPlaybackSample.reset();
      mPendingTrimStartFrame = 0;
      mPendingTrimEndFrame = 0;
      mPendingHitFadeFrames = 0;
      mPendingSampleVersion = 0;
      mVoices.CancelPendingHitStart();
      return true;
    }
    if (riser->sampleVersion == mCommittedSampleVersion.load())
    {
      // Rendered again for the hit already in use.
      replacedRiser = mRiser.exchange(riser);
      return true;
    }
    return false;
  };
  // Any riser the engine lets go of may hold the last reference to it by now
  // (a newer one may have been published meanwhile): the main thread frees it.
  const auto letGo = [this](std::shared_ptr<mokan::RiserData> riser) { mReleases.HandOver(std::move(riser)); };
  mProcessor.takeFinishedRiser(takeUp, letGo);
  mReleases.HandOver(std::move(replacedRiser));
  mReleases.HandOver(std::move(replacedHit));
}
