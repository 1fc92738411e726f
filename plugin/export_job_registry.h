// The threads of running exports, counted for the whole process. Export jobs
// hold no pointer to the plug-in and may outlive it, but not the module's
// code: the first start adds WaitForExportJobs to the framework's exit waits,
// which the module's exit runs, and the application's quit calls it, so that
// no export thread still runs when the code that it executes goes away.
#pragma once

#include <chrono>
#include <functional>

namespace mokan {

// Runs job on a new detached thread, counted as a running export job until
// the thread has ended. Returns false, without running job, when the thread
// cannot be started.
bool StartExportJobThread(std::function<void()> job);

// Waits until no export job thread runs, at most timeout. Returns true when
// none runs any more. Any thread.
bool WaitForExportJobs(std::chrono::milliseconds timeout);

// Export job threads started and not yet ended.
int RunningExportJobCount();

// Makes the next count calls of StartExportJobThread fail as if the system
// had no thread left to give, so tests can reach that path.
void FailNextExportJobThreadStartsForTesting(int count);

} // namespace mokan
