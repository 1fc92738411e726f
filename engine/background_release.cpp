#include "engine/background_release.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace mokan {

namespace {

// One thread for the whole process, started with the first release. Its
// destructor (at exit, or when the module that holds this code is unloaded)
// frees what is still queued and waits for the thread, so the thread never
// outlives the code it runs.
class ReleaseThread
{
public:
  ~ReleaseThread()
  {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStopping = true;
    }
    mWake.notify_one();
    if (mThread.joinable())
      mThread.join();
  }

  // False when no thread could be started; object is then left with the caller.
  bool Take(std::shared_ptr<const void>& object)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mThread.joinable())
    {
      try
      {
        mThread = std::thread([this] { Run(); });
      }
      catch (const std::exception&)
      {
        return false;
      }
    }
    mQueue.push_back(std::move(object));
    mWake.notify_one();
    return true;
  }

private:
  void Run()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
      mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
      if (mQueue.empty())
        return; // stopping, and everything freed
      std::shared_ptr<const void> object = std::move(mQueue.front());
      mQueue.pop_front();
      lock.unlock();
      object.reset();
      lock.lock();
    }
  }

  std::mutex mMutex;
  std::condition_variable mWake;
  std::deque<std::shared_ptr<const void>> mQueue;
  bool mStopping = false;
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
