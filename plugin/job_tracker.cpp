/*
 * Runs each job on a WorkerThreads thread with a token over the shared cancel flag; the mutex
 * makes each Start either see the cancellation and refuse, or register its thread before JoinAll.
 */
#include "plugin/job_tracker.h"

namespace mokan {

JobTracker::JobTracker() = default;

JobTracker::~JobTracker()
{
  CancelAndWait();
}

bool JobTracker::Start(Job job)
{
  std::lock_guard<std::mutex> lock(mMutex);
  if (mCancelled.load())
    return false;
  return mThreads.Start([this, job = std::move(job)]() mutable {
    job(JobToken(mCancelled));
    job = nullptr; // release the job's captures while the owner still waits
  });
}

void JobTracker::CancelAndWait()
{
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mCancelled.store(true, std::memory_order_release);
  }
  mThreads.JoinAll();
}

int JobTracker::ActiveCount() const
{
  return mThreads.ActiveCount();
}

} // namespace mokan
