// Background jobs that may outlive the plug-in object that started them but
// never the module whose code they run: the module waits for them, and for
// the threads other parts of it count themselves (IPlugExitWaits.h), before
// it is unloaded.
#pragma once

#include <chrono>
#include <functional>

namespace iplug {

class ModuleJobs
{
public:
  // Runs job on a thread of its own. Returns false, without running it, when
  // the thread cannot be started. Any thread may call it.
  static bool Start(std::function<void()> job);

  // Waits until every job started so far has returned and its thread has
  // ended, and then every exit wait (RunExitWaits) has succeeded, for at most timeout in
  // all. Returns true when nothing is left running. When something still
  // runs after the timeout, the module is kept loaded for good so that the
  // code those threads run stays in place (jobs of this class are let go).
  static bool WaitForAll(std::chrono::milliseconds timeout);

  // Jobs started and not yet waited for (running or finished).
  static int Count();

  // Keeps this module loaded until the process ends, whatever the host does:
  // for when code of it may still run on a thread nobody waits for.
  static void KeepModuleLoaded();
};

} // namespace iplug
