#include "engine/wakeable_thread.h"

#include <system_error>

namespace mokan {

bool WakeableThread::Start()
{
  if (mThread.joinable())
    return true;
  try
  {
    mThread = std::thread([this] { Run(); });
    return true;
  }
  catch (const std::system_error&)
  {
    return false; // no thread to be had
  }
}

void WakeableThread::Wake()
{
  mWakes.fetch_add(1);
  // A futex wake only when the thread sleeps on the counter.
  mWakes.notify_one();
}

void WakeableThread::Stop()
{
  mStopping.store(true);
  Wake();
  if (mThread.joinable())
    mThread.join();
}

void WakeableThread::Run()
{
  uint32_t seen = 0;
  for (;;)
  {
    // Returns at once when a wake came since the counter was last seen.
    mWakes.wait(seen);
    seen = mWakes.load();
    if (mStopping.load())
      return;
    mWork();
  }
}

} // namespace mokan
