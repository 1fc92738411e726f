/*
 * Runs mTick every interval on a worker thread under the main-thread lock; Stop signals the worker
 * through mWakeMutex and mWake, then joins it.
 */
#include "framework/vst3/VST3IdleThread.h"

#include <chrono>
#include <system_error>

namespace iplug::vst3 {

namespace {

// How long one attempt to take the main-thread lock waits before the thread
// looks again whether it should stop.
constexpr std::chrono::milliseconds kLockAttempt{5};

} // namespace

IdleThread::IdleThread(std::recursive_timed_mutex& mainThreadLock, std::function<void()> tick)
  : mMainThreadLock(mainThreadLock), mTick(std::move(tick))
{
}

bool IdleThread::Start(int intervalMs)
{
  if (IsRunning())
    return true;
  // The flag is cleared before the thread starts, so a flag left from an earlier Stop does not end
  // the new thread at once.
  mStopping.store(false);
  try
  {
    mThread = std::thread([this, intervalMs] { Run(intervalMs); });
  }
  catch (const std::system_error&)
  {
    return false;
  }
  return true;
}

void IdleThread::Stop()
{
  if (!IsRunning())
    return;
  {
    // The flag is set under mWakeMutex so Run cannot test the predicate, miss the flag and then
    // sleep through the notify.
    std::lock_guard<std::mutex> wake(mWakeMutex);
    mStopping.store(true);
  }
  mWake.notify_all();
  mThread.join();
}

void IdleThread::Run(int intervalMs)
{
  const auto interval = std::chrono::milliseconds(intervalMs);
  for (;;)
  {
    {
      std::unique_lock<std::mutex> wake(mWakeMutex);
      if (mWake.wait_for(wake, interval, [this] { return mStopping.load(); }))
        return;
    }
    if (!LockUnlessStopping())
      return;
    mTick();
    mMainThreadLock.unlock();
  }
}

bool IdleThread::LockUnlessStopping()
{
  // Short timed attempts stand in for lock(): a Stop that holds the lock joins this thread, so
  // blocking here would never end. The check after locking covers a Stop that came during the
  // wait.
  while (!mStopping.load())
    if (mMainThreadLock.try_lock_for(kLockAttempt))
    {
      if (!mStopping.load())
        return true;
      mMainThreadLock.unlock();
    }
  return false;
}

} // namespace iplug::vst3
