#include "plugin/job_tracker.h"

#include <system_error>
#include <thread>

namespace mokan {

JobTracker::JobTracker()
  : mState(std::make_shared<State>())
{
}

JobTracker::~JobTracker()
{
  CancelAndWait();
}

bool JobTracker::Start(Job job)
{
  {
    std::lock_guard<std::mutex> lock(mState->mutex);
    if (mState->cancelled.load())
      return false;
    ++mState->active;
  }
  try
  {
    std::thread([state = mState, job = std::move(job)]() mutable {
      job(JobToken(state->cancelled));
      job = nullptr; // release the job's captures before reporting done
      std::lock_guard<std::mutex> lock(state->mutex);
      if (--state->active == 0)
        state->allDone.notify_all();
    }).detach();
  }
  catch (const std::system_error&)
  {
    std::lock_guard<std::mutex> lock(mState->mutex);
    if (--mState->active == 0)
      mState->allDone.notify_all();
    return false;
  }
  return true;
}

void JobTracker::CancelAndWait()
{
  std::unique_lock<std::mutex> lock(mState->mutex);
  mState->cancelled.store(true, std::memory_order_release);
  mState->allDone.wait(lock, [this] { return mState->active == 0; });
}

int JobTracker::ActiveCount() const
{
  std::lock_guard<std::mutex> lock(mState->mutex);
  return mState->active;
}

} // namespace mokan
