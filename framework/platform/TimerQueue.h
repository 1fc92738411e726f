#pragma once
// Repeating timers for a single-threaded event loop: the loop asks how long it may sleep, sleeps
// (waiting for window events at the same time) and then runs the timers that are due.

#include <chrono>
#include <functional>
#include <vector>

namespace iplug::igraphics {

class TimerQueue
{
public:
  using Clock = std::chrono::steady_clock;
  using TimerId = int;

  // Adds a timer that first fires one interval from now and then every interval.
  // Returns an id for RemoveTimer (never 0).
  TimerId AddTimer(std::chrono::milliseconds interval, std::function<void()> callback,
                   Clock::time_point now = Clock::now());
  // Removes a timer; safe to call from inside any timer's callback, including its own.
  void RemoveTimer(TimerId id);

  // Runs every timer whose time has come, each at most once per call. A timer that fell more than
  // one interval behind (a long frame, a blocked loop) is rescheduled from now instead of firing
  // again and again to catch up.
  void RunDue(Clock::time_point now = Clock::now());

  // How long a loop may wait before the next timer is due: zero when one is due already,
  // -1 when there are no timers.
  int MillisecondsUntilNext(Clock::time_point now = Clock::now()) const;

  bool Empty() const { return mTimers.empty(); }

private:
  struct Timer
  {
    TimerId id;
    std::chrono::milliseconds interval;
    Clock::time_point due;
    std::function<void()> callback;
  };

  std::vector<Timer> mTimers;
  TimerId mNextId = 1;
};

} // namespace iplug::igraphics
