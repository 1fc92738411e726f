/*
 * Keeps a process-wide list of wait callbacks. Each callback receives a millisecond budget and
 * returns whether it finished. RunExitWaits calls every callback against one shared deadline.
 */
#include "framework/core/IPlugExitWaits.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace iplug {
namespace {

using Wait = std::function<bool(std::chrono::milliseconds)>;

struct Waits
{
  std::mutex mutex;
  std::vector<Wait> waits;
};

// Never destroyed: a module's exit may run after static objects are gone.
Waits& GetWaits()
{
  static Waits* waits = new Waits();
  return *waits;
}

} // namespace

void AddExitWait(Wait wait)
{
  Waits& waits = GetWaits();
  std::lock_guard<std::mutex> lock(waits.mutex);
  waits.waits.push_back(std::move(wait));
}

bool RunExitWaits(std::chrono::milliseconds timeout)
{
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::vector<Wait> toRun;
  {
    Waits& waits = GetWaits();
    std::lock_guard<std::mutex> lock(waits.mutex);
    // Copying under the lock lets the waits run unlocked. A wait added during the run is not
    // called until the next run.
    toRun = waits.waits;
  }
  bool allDone = true;
  for (const Wait& wait : toRun)
  {
    // Each wait gets the time left. With a timeout of 100 ms and a first wait taking 70 ms, the
    // second gets about 30. After the deadline, later waits still run with 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!wait(std::max(left, std::chrono::milliseconds(0))))
      allDone = false;
  }
  // True when the list is empty.
  return allDone;
}

} // namespace iplug
