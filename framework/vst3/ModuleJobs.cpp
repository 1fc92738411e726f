#include "framework/vst3/ModuleJobs.h"

#include "framework/core/IPlugExitWaits.h"

#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace iplug {
namespace {

struct Job
{
  std::thread thread;
  // Shared with the thread, which may outlive its entry when it is let go.
  std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

struct Registry
{
  std::mutex mutex;
  std::condition_variable changed;
  std::list<Job> jobs;
};

Registry& GetRegistry()
{
  static Registry registry;
  return registry;
}

// Joins the jobs that have finished. Their threads are past the job and end
// at once, so the joins are short. Called with the registry locked.
void JoinFinished(Registry& registry)
{
  for (auto it = registry.jobs.begin(); it != registry.jobs.end();)
  {
    if (*it->done)
    {
      it->thread.join();
      it = registry.jobs.erase(it);
    }
    else
      ++it;
  }
}

} // namespace

bool ModuleJobs::Start(std::function<void()> job)
{
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  JoinFinished(registry);
  Job& entry = registry.jobs.emplace_back();
  try
  {
    entry.thread = std::thread([&registry, done = entry.done, job = std::move(job)]() mutable {
      job();
      job = nullptr; // the job's captures go before anyone is told it is done
      std::lock_guard<std::mutex> doneLock(registry.mutex);
      *done = true;
      registry.changed.notify_all();
    });
  }
  catch (const std::system_error&)
  {
    registry.jobs.pop_back();
    return false;
  }
  return true;
}

bool ModuleJobs::WaitForAll(std::chrono::milliseconds timeout)
{
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  Registry& registry = GetRegistry();
  bool allDone = false;
  {
    std::unique_lock<std::mutex> lock(registry.mutex);
    allDone = registry.changed.wait_until(lock, deadline, [&registry] {
      for (const Job& job : registry.jobs)
        if (!*job.done)
          return false;
      return true;
    });
    JoinFinished(registry);
    if (!allDone)
    {
      for (Job& job : registry.jobs)
        job.thread.detach();
      registry.jobs.clear();
    }
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (!RunExitWaits(std::max(left, std::chrono::milliseconds(0))))
    allDone = false;
  if (!allDone)
    KeepModuleLoaded();
  return allDone;
}

void ModuleJobs::KeepModuleLoaded()
{
  // Opening the shared object that holds this code again with NODELETE
  // keeps it mapped after the host's last dlclose.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleJobs::KeepModuleLoaded), &info) != 0 && info.dli_fname != nullptr)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

int ModuleJobs::Count()
{
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return static_cast<int>(registry.jobs.size());
}

} // namespace iplug
