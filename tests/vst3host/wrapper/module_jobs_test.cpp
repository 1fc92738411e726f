// Background jobs that the module waits for before it goes away.
#include "framework/core/IPlugExitWaits.h"
#include "framework/vst3/ModuleJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Three jobs each sleep 50 ms and then count themselves, so a true result from WaitForAll is only
// consistent with the counter at 3 and no jobs left.
TEST(ModuleJobs, WaitsUntilEveryJobHasEnded)
{
  std::atomic<int> finished{0};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(iplug::ModuleJobs::Start([&finished] {
      std::this_thread::sleep_for(50ms);
      ++finished;
    }));
  EXPECT_TRUE(iplug::ModuleJobs::WaitForAll(20s));
  EXPECT_EQ(finished.load(), 3);
  EXPECT_EQ(iplug::ModuleJobs::Count(), 0);
}

TEST(ModuleJobs, AJobStillRunningAtTheTimeoutIsReported)
{
  // The job blocks on a shared copy of this promise's future, so it is still running when the wait
  // times out; the promise is set afterwards so the job can end.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(iplug::ModuleJobs::Start([released] { released.wait(); }));
  EXPECT_FALSE(iplug::ModuleJobs::WaitForAll(20ms));
  release.set_value();
}

TEST(ModuleJobs, ExitWaitsRunWithTheTimeLeftAndCount)
{
  // Shared with the wait, which stays registered for the rest of the process.
  auto othersRunning = std::make_shared<std::atomic<bool>>(true);
  // Starts at -1 so that, if the exit wait were never called, the check for a positive time left
  // fails.
  auto given = std::make_shared<std::atomic<long long>>(-1);
  // While this wait returns false, WaitForAll is expected to report false; the time it receives
  // must lie in (0, 5000] ms of the 5 s given.
  iplug::AddExitWait([othersRunning, given](std::chrono::milliseconds left) {
    *given = left.count();
    return !othersRunning->load();
  });
  EXPECT_FALSE(iplug::ModuleJobs::WaitForAll(5s));
  EXPECT_GT(given->load(), 0);
  EXPECT_LE(given->load(), 5000);
  *othersRunning = false;
  EXPECT_TRUE(iplug::ModuleJobs::WaitForAll(5s));
}

} // namespace
