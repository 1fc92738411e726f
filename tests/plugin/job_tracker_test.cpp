// Background jobs are cancelled and waited for before their owner goes.
#include "plugin/job_tracker.h"
#include "tests/plugin/mokan_test_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using mokan::JobToken;
using mokan::JobTracker;
using namespace std::chrono_literals;

namespace {

// Waits until flag is set or about 5 s have passed.
bool WaitFor(const std::atomic<bool>& flag)
{
  // Polls once per millisecond for at most 5000 rounds, so the wait is about 5 s plus any sleep
  // overrun; the final load reports a flag that was set after the last check.
  for (int i = 0; i < 5000 && !flag.load(); ++i)
    std::this_thread::sleep_for(1ms);
  return flag.load();
}

} // namespace

TEST(JobTracker, CancelAndWaitReturnsOnlyAfterEveryJobHasReturned)
{
  JobTracker tracker;
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  // The job sets started before it loops, so the count can be checked while the job is surely
  // running; the loop ends only once cancellation is signalled.
  ASSERT_TRUE(tracker.Start([&](const JobToken& token) {
    started = true;
    while (!token.IsCancelled())
      std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms); // work after the cancel is still waited for
    finished = true;
  }));
  ASSERT_TRUE(WaitFor(started));
  EXPECT_EQ(tracker.ActiveCount(), 1);

  // This call must both signal the cancellation, or the job's loop never ends, and block through
  // the 20 ms that follow it; finished being true right afterwards shows that it waited.
  tracker.CancelAndWait();
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(tracker.ActiveCount(), 0);
}

TEST(JobTracker, RefusesJobsAfterCancellation)
{
  JobTracker tracker;
  tracker.CancelAndWait();
  bool ran = false;
  // Start refuses with false once the tracker has been cancelled, and the job is never invoked, so
  // ran stays false.
  EXPECT_FALSE(tracker.Start([&](const JobToken&) { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(JobTracker, ReleasesTheJobsCapturesBeforeReportingDone)
{
  auto shared = std::make_shared<int>(1);
  std::weak_ptr<int> watch = shared;
  {
    JobTracker tracker;
    // After the move, the lambda holds the only strong reference; watch expires right after
    // CancelAndWait only if the stored job is destroyed before that call returns, not later with
    // the tracker.
    tracker.Start([held = std::move(shared)](const JobToken&) {});
    tracker.CancelAndWait();
    EXPECT_TRUE(watch.expired());
  }
}

TEST(JobTracker, ManyShortJobsAllRunAndTheCountReturnsToZero)
{
  std::atomic<int> runs{0};
  {
    JobTracker tracker;
    for (int i = 0; i < 50; ++i)
      ASSERT_TRUE(tracker.Start([&](const JobToken&) { runs.fetch_add(1); }));
  } // the destructor waits
  // runs is read after the tracker's scope ends, so it is 50 only if the destructor waited for all
  // 50 jobs.
  EXPECT_EQ(runs.load(), 50);
}

TEST(PluginLifetime, DestroyingThePluginWaitsForItsJobs)
{
  auto plug = std::make_unique<MOKAN>(iplug::InstanceInfo{});
  std::atomic<bool> started{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> finished{false};
  // The job captures raw by value because reset stores null in plug before it deletes the object,
  // so plug cannot reach the plug-in while its destructor runs.
  MOKAN* raw = plug.get();
  ASSERT_TRUE(MOKANTestAccess::StartJob(*plug, [&, raw](const JobToken& token) {
    started = true;
    while (!token.IsCancelled())
      std::this_thread::sleep_for(1ms);
    sawCancel = true;
    // Still allowed to use the object: its destruction waits for this.
    EXPECT_EQ(raw->GetParam(kParamLush)->Value(), 40.0);
    finished = true;
  }));
  ASSERT_TRUE(WaitFor(started));
  // Runs the plug-in's destructor, which has to cancel the job, since its loop exits only on
  // cancellation, and then wait for it; sawCancel and finished both being true shows both
  // happened.
  plug.reset();
  EXPECT_TRUE(sawCancel.load());
  EXPECT_TRUE(finished.load());
}
