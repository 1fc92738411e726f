#include "engine/background_release.h"

#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace mokan {

namespace {

// One thread at a time for the whole process. It runs while there is
// something to free and ends when the queue is empty, so no thread of this
// code is left running once the engines are gone (a plug-in module must not
// leave threads behind when the host lets it go). The destructor (at exit, or
// when the module that holds this code is unloaded) waits for the last one,
// so a thread never outlives the code it runs.
class ReleaseThread
{
public:
  ~ReleaseThread()
  {
    std::thread last;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      last.swap(mThread);
    }
    if (last.joinable())
      last.join(); // returns once the queue is empty
  }

  // False when no thread could be started; object is then left with the caller.
  bool Take(std::shared_ptr<const void>& object)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back(std::move(object));
    if (mRunning)
      return true;
    // A thread that has ended (or is ending) never takes the mutex again
    // after it cleared mRunning, so it can be waited for here.
    if (mThread.joinable())
      mThread.join();
    try
    {
      mThread = std::thread([this] { Run(); });
    }
    catch (const std::exception&)
    {
      object = std::move(mQueue.back());
      mQueue.pop_back();
      return false;
    }
    mRunning = true;
    return true;
  }

private:
  void Run()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mQueue.empty())
    {
      std::shared_ptr<const void> object = std::move(mQueue.front());
      mQueue.pop_front();
      lock.unlock();
      object.reset();
      lock.lock();
    }
    mRunning = false;
  }

  std::mutex mMutex;
  std::deque<std::shared_ptr<const void>> mQueue;
  bool mRunning = false; // a thread runs and will free what is queued
  std::thread mThread;
};

// Made on first use, so a program that never releases anything starts no
// thread.
ReleaseThread& TheReleaseThread()
{
  static ReleaseThread thread;
  return thread;
}

} // namespace

void ReleaseInBackground(std::shared_ptr<const void> object)
{
  if (object == nullptr)
    return;
  try
  {
    TheReleaseThread().Take(object);
  }
  catch (const std::exception&)
  {
    // No memory for the queue: the object is freed here after all.
  }
}

void ReleaseInBackground(std::vector<float>& buffer)
{
  if (buffer.capacity() == 0)
    return;
  try
  {
    ReleaseInBackground(std::make_shared<std::vector<float>>(std::move(buffer)));
  }
  catch (const std::exception&)
  {
    std::vector<float>().swap(buffer); // no memory for the holder: freed here
  }
  buffer = std::vector<float>();
}

} // namespace mokan
