// Repeating timers of the window's event loop, driven by a clock the test moves by hand.
#include "framework/platform/TimerQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace iplug::igraphics {
namespace {

using std::chrono::milliseconds;

TEST(TimerQueue, TimersFireAtTheirIntervalsAndReportTheWait)
{
  TimerQueue timers;
  const auto start = TimerQueue::Clock::now();
  std::string log;
  // Both intervals count from start, so the timers are first due at 16 and 20 ms.
  timers.AddTimer(milliseconds(16), [&] { log += 'f'; }, start);
  timers.AddTimer(milliseconds(20), [&] { log += 'i'; }, start);

  // The wait is the time until the earliest due timer.
  EXPECT_EQ(timers.MillisecondsUntilNext(start), 16);
  timers.RunDue(start + milliseconds(10));
  EXPECT_EQ(log, "");
  timers.RunDue(start + milliseconds(16));
  EXPECT_EQ(log, "f");
  // The 16 ms timer is now due at 32, so the 20 ms one is next, 4 ms away.
  EXPECT_EQ(timers.MillisecondsUntilNext(start + milliseconds(16)), 4);
  timers.RunDue(start + milliseconds(20));
  EXPECT_EQ(log, "fi");
  timers.RunDue(start + milliseconds(32));
  EXPECT_EQ(log, "fif");
  // Due times are now 40 and 48; at 45 one is overdue, and an overdue wait is 0, not negative.
  EXPECT_EQ(timers.MillisecondsUntilNext(start + milliseconds(45)), 0);
}

TEST(TimerQueue, ALateLoopFiresOnceAndDoesNotCatchUp)
{
  TimerQueue timers;
  const auto start = TimerQueue::Clock::now();
  int count = 0;
  timers.AddTimer(milliseconds(20), [&] { ++count; }, start);
  // Fired 980 ms late, it runs once and the next due time is counted from this run: 1020, so 20 ms
  // away.
  timers.RunDue(start + milliseconds(1000));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(timers.MillisecondsUntilNext(start + milliseconds(1000)), 20);
}

TEST(TimerQueue, CallbacksMayRemoveTimersIncludingTheirOwn)
{
  TimerQueue timers;
  const auto start = TimerQueue::Clock::now();
  int first = 0, second = 0;
  TimerQueue::TimerId secondId = 0;
  TimerQueue::TimerId firstId = 0;
  // firstId is read through the reference when the callback runs, by which time AddTimer has
  // returned and set it.
  firstId = timers.AddTimer(milliseconds(10), [&] {
    ++first;
    timers.RemoveTimer(firstId);
    timers.RemoveTimer(secondId);
  }, start);
  secondId = timers.AddTimer(milliseconds(10), [&] { ++second; }, start);

  // Both are due at 10; the first runs first and removes the second, which then does not run in
  // the same pass.
  timers.RunDue(start + milliseconds(10));
  timers.RunDue(start + milliseconds(20));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(timers.Empty());
  // With no timers the wait is -1.
  EXPECT_EQ(timers.MillisecondsUntilNext(start), -1);
}

} // namespace
} // namespace iplug::igraphics
