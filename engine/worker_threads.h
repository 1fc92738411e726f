// Threads that an owner starts and must see finished before it goes away.
//
// Each worker is a plain POSIX thread. Finished ones are reaped without waiting
// (pthread_tryjoin_np) whenever a new one starts, and JoinAll joins the rest.
// A join returns only once a thread has fully exited, so after JoinAll no
// worker runs any code of the owner's, which matters when the owner lives in
// a plug-in module that is unloaded right after it is destroyed. (A counter
// signalled by the worker itself could not promise that: the worker still
// runs its own epilogue after the signal.)
#pragma once

#include <functional>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace mokan {

class WorkerThreads
{
public:
  WorkerThreads() = default;
  ~WorkerThreads() { JoinAll(); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Runs work on a new thread; false when the thread could not be started.
  bool Start(std::function<void()> work);
  // Waits until every started thread has exited.
  void JoinAll();
  // Threads started and not yet exited.
  int ActiveCount() const;

private:
  void ReapFinished() const; // with mMutex held

  // Reaping exited threads is bookkeeping, done by const queries as well.
  mutable std::mutex mMutex;
  mutable std::vector<pthread_t> mThreads;
};

} // namespace mokan
