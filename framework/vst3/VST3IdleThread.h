// The instance's own thread for the idle tick, for the time the host offers
// no run loop to run it on (many Linux hosts give one only with an editor,
// some not at all). Each tick holds the instance's main-thread lock, which
// the wrapper's UI-thread entry points hold as well, so a tick never runs
// beside a UI-thread call of the host.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace iplug::vst3 {

class IdleThread
{
public:
  IdleThread(std::recursive_timed_mutex& mainThreadLock, std::function<void()> tick);
  ~IdleThread() { Stop(); }
  IdleThread(const IdleThread&) = delete;
  IdleThread& operator=(const IdleThread&) = delete;

  // Starts ticking every intervalMs; a running thread goes on as it is.
  // False when no thread can be started.
  bool Start(int intervalMs);
  // Returns once the thread has ended; a tick in progress finishes first.
  // May be called with the main-thread lock held.
  void Stop();
  bool IsRunning() const { return mThread.joinable(); }

private:
  void Run(int intervalMs);
  // Takes the main-thread lock, giving up when asked to stop (the thread
  // that stops this one may hold the lock).
  bool LockUnlessStopping();

  std::recursive_timed_mutex& mMainThreadLock;
  std::function<void()> mTick;
  std::mutex mWakeMutex;
  std::condition_variable mWake;
  std::atomic<bool> mStopping{false};
  std::thread mThread;
};

} // namespace iplug::vst3
