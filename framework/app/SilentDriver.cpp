#include "framework/app/SilentDriver.h"

#include <chrono>
#include <system_error>

namespace iplug {

bool SilentDriver::Start(double sampleRate, int blockSize, BlockFunc block)
{
  Stop();
  if (!(sampleRate > 0.0) || blockSize <= 0 || !block)
    return false;
  mBlock = std::move(block);
  // All memory the thread uses is taken here, before it runs.
  mBuffer.assign(static_cast<size_t>(blockSize) * 2, 0.0);
  mBlocksRun.store(0, std::memory_order_relaxed);
  mStopRequested = false;
  try
  {
    mThread = std::thread([this, sampleRate, blockSize] { Run(sampleRate, blockSize); });
  }
  catch (const std::system_error&)
  {
    return false;
  }
  return true;
}

void SilentDriver::Stop()
{
  if (!mThread.joinable())
    return;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStopRequested = true;
  }
  mWake.notify_all();
  mThread.join();
}

void SilentDriver::Run(double sampleRate, int blockSize)
{
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(blockSize / sampleRate));
  double* outputs[2] = {mBuffer.data(), mBuffer.data() + blockSize};
  auto next = Clock::now();
  std::unique_lock<std::mutex> lock(mMutex);
  while (!mStopRequested)
  {
    lock.unlock();
    mBlock(outputs, blockSize);
    mBlocksRun.fetch_add(1, std::memory_order_relaxed);
    lock.lock();
    next += period;
    // After a long stall (a suspended machine) go on from now instead of racing to catch up.
    if (Clock::now() - next > std::chrono::seconds(1))
      next = Clock::now();
    mWake.wait_until(lock, next, [this] { return mStopRequested; });
  }
}

} // namespace iplug
