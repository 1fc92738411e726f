// The silent driver of the no-device mode: blocks at the asked size, paced like a device, and
// nothing after Stop.
#include "framework/app/SilentDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds timeout = 20s)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done())
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(SilentDriver, RunsBlocksOfTheAskedSizeOnItsOwnThreadUntilStopped)
{
  iplug::SilentDriver driver;
  std::atomic<int> calls{0};
  std::atomic<int> wrongSize{0};
  std::atomic<bool> onCallerThread{false};
  const auto caller = std::this_thread::get_id();
  ASSERT_TRUE(driver.Start(48000.0, 256, [&](double** outputs, int nFrames) {
    if (nFrames != 256 || !outputs[0] || !outputs[1] || outputs[1] - outputs[0] != 256)
      ++wrongSize;
    if (std::this_thread::get_id() == caller)
      onCallerThread = true;
    outputs[0][0] = 1.0; // the output is the driver's to throw away
    ++calls;
  }));
  EXPECT_TRUE(driver.IsRunning());
  ASSERT_TRUE(WaitFor([&] { return calls.load() >= 20; }));
  driver.Stop();
  EXPECT_FALSE(driver.IsRunning());
  const int afterStop = calls.load();
  EXPECT_EQ(driver.BlocksRun(), afterStop);
  EXPECT_EQ(wrongSize.load(), 0);
  EXPECT_FALSE(onCallerThread.load());
  // Stop has joined the thread: no call can come any more.
  EXPECT_EQ(calls.load(), afterStop);
}

TEST(SilentDriver, IsPacedLikeADeviceNotAsFastAsItCan)
{
  // 4800 frames a block at 48 kHz: ten blocks a second. Running flat out would give thousands.
  iplug::SilentDriver driver;
  std::atomic<int> calls{0};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(driver.Start(48000.0, 4800, [&](double**, int) { ++calls; }));
  ASSERT_TRUE(WaitFor([&] { return calls.load() >= 3; }));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  driver.Stop();
  // The third block starts two periods after the first: at least 200 ms, however fast the machine.
  EXPECT_GE(elapsed, 200ms);
}

TEST(SilentDriver, RefusesNonsenseAndStopsAStopTwice)
{
  iplug::SilentDriver driver;
  EXPECT_FALSE(driver.Start(0.0, 512, [](double**, int) {}));
  EXPECT_FALSE(driver.Start(48000.0, 0, [](double**, int) {}));
  EXPECT_FALSE(driver.Start(48000.0, 512, nullptr));
  EXPECT_FALSE(driver.IsRunning());
  driver.Stop();
  driver.Stop();
}

} // namespace
