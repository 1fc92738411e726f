// A thread that sleeps until it is woken, runs its work, and sleeps again,
// until it is stopped. Waking it takes no lock, allocates nothing and never
// waits, so the audio thread may do it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace mokan {

class WakeableThread
{
public:
  // work runs on the thread after each wake; wakes that arrive while it runs
  // make it run once more afterwards (not once per wake).
  explicit WakeableThread(std::function<void()> work) : mWork(std::move(work)) {}
  ~WakeableThread() { Stop(); }
  WakeableThread(const WakeableThread&) = delete;
  WakeableThread& operator=(const WakeableThread&) = delete;

  // Starts the thread; false when it could not be started. A wake given
  // before the start is not lost. Call again after a failure to retry.
  bool Start();
  bool IsRunning() const { return mThread.joinable(); }

  // Any thread, the audio thread included: lock-free, no allocation.
  void Wake();

  // Lets the running work return, then waits until the thread has exited;
  // the work is not started again. The owner makes its work return soon.
  void Stop();

private:
  void Run();

  const std::function<void()> mWork;
  std::atomic<uint32_t> mWakes{0};
  std::atomic<bool> mStopping{false};
  std::thread mThread;
};

} // namespace mokan
