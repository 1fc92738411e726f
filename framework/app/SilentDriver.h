// The audio "device" of the no-device mode: a thread that asks for blocks at the pace a sound card
// would (block size / sample rate apart) and throws the output away. It opens nothing, yet the
// plug-in's processing runs, so finished risers are taken up and settings reach the engine.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace iplug {

class SilentDriver
{
public:
  // Called on the driver's thread with two output channels of nFrames each.
  using BlockFunc = std::function<void(double** outputs, int nFrames)>;

  SilentDriver() = default;
  ~SilentDriver() { Stop(); }
  SilentDriver(const SilentDriver&) = delete;
  SilentDriver& operator=(const SilentDriver&) = delete;

  // Starts the thread (stopping a running one first). False when the rate or block size is not
  // positive or no thread can be started.
  bool Start(double sampleRate, int blockSize, BlockFunc block);
  // Stops the thread and waits until it has ended; the block function is not called afterwards.
  void Stop();
  bool IsRunning() const { return mThread.joinable(); }

  // Blocks run since the last Start.
  long long BlocksRun() const { return mBlocksRun.load(std::memory_order_relaxed); }

private:
  void Run(double sampleRate, int blockSize);

  BlockFunc mBlock;
  std::vector<double> mBuffer;
  std::thread mThread;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStopRequested = false;
  std::atomic<long long> mBlocksRun{0};
};

} // namespace iplug
