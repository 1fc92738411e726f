/*
 * Runs each job on its own POSIX thread and keeps the thread handles in a list guarded by a mutex.
 * Finished threads are joined without blocking whenever a job starts or the count is read. JoinAll
 * swaps the whole list out before blocking, so Start can be called during it.
 */
#include "engine/worker_threads.h"

#include <exception>
#include <memory>

namespace mokan {

namespace {

void* RunWork(void* arg)
{
  // The thread owns the heap copy of the function and frees it when it returns, thrown or not.
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(arg));
  try
  {
    (*work)();
  }
  catch (...)
  {
    // A worker's failure stays inside the worker; its owner sees no result.
  }
  return nullptr;
}

} // namespace

bool WorkerThreads::Start(std::function<void()> work)
{
  std::lock_guard<std::mutex> lock(mMutex);
  ReapFinished();
  try
  {
    // Reserving first means push_back after a successful create cannot throw and lose the handle.
    mThreads.reserve(mThreads.size() + 1);
    auto* arg = new std::function<void()>(std::move(work));
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &RunWork, arg) != 0)
    {
      // The thread was never created, so arg is freed here.
      delete arg;
      return false;
    }
    mThreads.push_back(thread);
    return true;
  }
  catch (const std::exception&)
  {
    return false; // out of memory
  }
}

void WorkerThreads::JoinAll()
{
  std::vector<pthread_t> threads;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    threads.swap(mThreads);
  }
  for (pthread_t thread : threads)
    pthread_join(thread, nullptr);
}

int WorkerThreads::ActiveCount() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  ReapFinished();
  return static_cast<int>(mThreads.size());
}

void WorkerThreads::ReapFinished() const
{
  for (auto it = mThreads.begin(); it != mThreads.end();)
    it = pthread_tryjoin_np(*it, nullptr) == 0 ? mThreads.erase(it) : it + 1;
}

} // namespace mokan
