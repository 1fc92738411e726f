#include "framework/platform/TimerQueue.h"

#include <algorithm>

namespace iplug::igraphics {

TimerQueue::TimerId TimerQueue::AddTimer(std::chrono::milliseconds interval, std::function<void()> callback,
                                         Clock::time_point now)
{
  const TimerId id = mNextId++;
  if (interval.count() < 1)
    interval = std::chrono::milliseconds(1);
  mTimers.push_back({id, interval, now + interval, std::move(callback)});
  return id;
}

void TimerQueue::RemoveTimer(TimerId id)
{
  mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [id](const Timer& t) { return t.id == id; }),
                mTimers.end());
}

void TimerQueue::RunDue(Clock::time_point now)
{
  // Callbacks may add or remove timers, so collect the due ids first and look each one up again.
  std::vector<TimerId> due;
  for (const Timer& t : mTimers)
    if (t.due <= now)
      due.push_back(t.id);

  for (TimerId id : due)
  {
    auto it = std::find_if(mTimers.begin(), mTimers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == mTimers.end())
      continue; // removed by an earlier callback
    it->due += it->interval;
    if (it->due <= now)
      it->due = now + it->interval;
    // Copy the callback: it may remove its own timer and so destroy the stored function.
    std::function<void()> callback = it->callback;
    callback();
  }
}

int TimerQueue::MillisecondsUntilNext(Clock::time_point now) const
{
  if (mTimers.empty())
    return -1;
  Clock::time_point next = mTimers.front().due;
  for (const Timer& t : mTimers)
    next = std::min(next, t.due);
  if (next <= now)
    return 0;
  // Round up so that a loop waking after this many milliseconds finds the timer due.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
  return static_cast<int>(wait.count());
}

} // namespace iplug::igraphics
