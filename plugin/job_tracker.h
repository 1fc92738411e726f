// Background jobs that use their owner: each runs on a thread of its own,
// and the owner's destruction cancels them and waits until every thread has
// exited, so no job touches a destroyed owner or runs code of an unloaded
// plug-in module.
#pragma once

#include "engine/worker_threads.h"

#include <atomic>
#include <functional>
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
  std::mutex mMutex; // makes a start and a cancellation one step each
  std::atomic<bool> mCancelled{false};
  WorkerThreads mThreads;
};

} // namespace mokan
