#include "plugin/export_job_registry.h"

#include "framework/core/IPlugExitWaits.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace mokan {

namespace {

struct Registry
{
  std::mutex mutex;
  std::condition_variable allEnded;
  int running = 0;
  int failNextStarts = 0;
};

// Never destroyed: a detached thread may still report its end while static
// objects are torn down at process exit.
Registry& GetRegistry()
{
  static Registry* registry = new Registry();
  return *registry;
}

void ReportEnded(Registry& registry)
{
  std::unique_lock<std::mutex> lock(registry.mutex);
  --registry.running;
  // The waiters are woken (and the count can be seen) only once this thread
  // has fully ended, its thread-local objects included.
  std::notify_all_at_thread_exit(registry.allEnded, std::move(lock));
}

} // namespace

bool StartExportJobThread(std::function<void()> job)
{
  // Whoever takes the code away (the VST3 module's exit) waits for the
  // export threads first.
  static std::once_flag waitAddedAtExit;
  std::call_once(waitAddedAtExit, [] { iplug::AddExitWait(&WaitForExportJobs); });
  Registry& registry = GetRegistry();
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.failNextStarts > 0)
    {
      --registry.failNextStarts;
      return false;
    }
    ++registry.running;
  }
  try
  {
    std::thread([&registry, job = std::move(job)]() mutable {
      job();
      job = nullptr; // release what the job holds before it counts as ended
      ReportEnded(registry);
    }).detach();
    return true;
  }
  catch (const std::system_error&)
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    --registry.running;
    registry.allEnded.notify_all();
    return false;
  }
}

bool WaitForExportJobs(std::chrono::milliseconds timeout)
{
  Registry& registry = GetRegistry();
  std::unique_lock<std::mutex> lock(registry.mutex);
  return registry.allEnded.wait_for(lock, timeout, [&registry] { return registry.running == 0; });
}

int RunningExportJobCount()
{
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.running;
}

void FailNextExportJobThreadStartsForTesting(int count)
{
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.failNextStarts = count;
}

} // namespace mokan
