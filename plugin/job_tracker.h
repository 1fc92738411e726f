// Background jobs that use their owner: each runs on a thread of its own,
// and the owner's destruction cancels them and waits until every one has
// returned, so no job touches a destroyed owner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace mokan {

// What a running job may ask: whether it should stop at its next step.
class JobToken
{
public:
  explicit JobToken(const std::atomic<bool>& cancelled) : mCancelled(cancelled) {}
  bool IsCancelled() const { return mCancelled.load(std::memory_order_acquire); }

private:
  const std::atomic<bool>& mCancelled;
};

class JobTracker
{
public:
  using Job = std::function<void(const JobToken& token)>;

  JobTracker();
  // Cancels and waits, like CancelAndWait.
  ~JobTracker();
  JobTracker(const JobTracker&) = delete;
  JobTracker& operator=(const JobTracker&) = delete;

  // Runs job on a new thread. Returns false, without running it, when the
  // tracker has been cancelled or the thread cannot be started.
  bool Start(Job job);

  // Asks every running job to stop, refuses new ones, and returns once every
  // job has returned. The job's own captures are released before that.
  void CancelAndWait();

  int ActiveCount() const;

private:
  // Shared with the job threads, so the tail of a thread (after it reported
  // itself done) never touches a destroyed tracker.
  struct State
  {
    std::mutex mutex;
    std::condition_variable allDone;
    int active = 0;
    std::atomic<bool> cancelled{false};
  };
  std::shared_ptr<State> mState;
};

} // namespace mokan
