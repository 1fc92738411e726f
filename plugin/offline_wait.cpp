// Offline renders wait for what they play. While the host renders offline
// (a bounce, an export, a freeze), nothing is gained by playing before the
// sample has loaded or the riser has rendered: a block in which playback
// starts first waits for that work, so the bounce holds what a host that
// had waited in real time would have got. Real-time blocks never wait.
//
// What a start needs, and who does it while this thread waits:
// - the sample load job and the trim job run on threads of their own;
// - the riser renders on the engine's render thread;
// - the hand-overs the idle tick makes (the sample again at a new host rate,
//   a trim change the host made in a processing call) are made here, on the
//   waiting thread, under the same hand-over lock the idle tick takes. The
//   tick runs on the host's UI thread, which may be this very thread (hosts
//   may process offline on it) or may be held by the host until the render
//   ends; waiting for it could last until the limit or for ever.
// None of these needs the main-thread lock of a plug-in API or a host call,
// so the wait cannot deadlock with the host.
#include "plugin/MOKAN.h"

#include <thread>

namespace {

// How long the waiting thread sleeps between looks; the work it waits for
// lasts from milliseconds (a short load) to seconds (a long render).
constexpr std::chrono::milliseconds kOfflineWaitPoll{1};

} // namespace

MOKAN::PendingWork MOKAN::CurrentPendingWork() const
{
  return {mLoadRequestNumber.load(), mLatestSampleVersion.load(), mProcessor.generation()};
}

bool MOKAN::PlaybackWorkPending()
{
  // In this order: a load or trim job hands its work to the engine before it
  // ends, so once no job runs, the engine's generation counts that work.
  if (mJobs.ActiveCount() > 0)
    return true;
  if (DeferredHandOverDue())
    return true;
  return mProcessor.isRendering();
}

void MOKAN::WaitForPlaybackWorkOffline()
{
  if (mOfflineWaitGaveUp && CurrentPendingWork() == mOfflineWaitGaveUpOn)
    return;
  mOfflineWaitGaveUp = false;

  const auto deadline = std::chrono::steady_clock::now() + mOfflineWaitLimit;
  for (;;)
  {
    RunDeferredHandOvers(false);
    if (!PlaybackWorkPending())
      return;
    if (std::chrono::steady_clock::now() >= deadline)
    {
      // Played with what there is; the same work is not waited for again.
      mOfflineWaitGaveUp = true;
      mOfflineWaitGaveUpOn = CurrentPendingWork();
      ++mOfflineWaitsRunOut;
      return;
    }
    std::this_thread::sleep_for(kOfflineWaitPoll);
  }
}
