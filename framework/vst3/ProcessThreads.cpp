/*
 * Reads the entries of /proc/self/task, whose names are kernel thread IDs, to snapshot this
 * process's threads. It then polls that snapshot every millisecond until only threads from an
 * earlier snapshot remain, the caller aside.
 */
#include "framework/vst3/ProcessThreads.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace iplug {

ThreadIdSet CurrentThreadIds()
{
  ThreadIdSet ids;
  if (DIR* dir = opendir("/proc/self/task"))
  {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.')
        ids.insert(std::strtol(entry->d_name, nullptr, 10));
    closedir(dir);
  }
  return ids;
}

bool WaitForThreadsNotIn(const ThreadIdSet& before, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const long self = static_cast<long>(gettid());
  for (;;)
  {
    ThreadIdSet now = CurrentThreadIds();
    now.erase(self);
    // std::includes needs both ranges sorted, which std::set guarantees; it is true when every
    // current ID was already in before.
    const bool onlyOld = std::includes(before.begin(), before.end(), now.begin(), now.end());
    if (onlyOld)
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

} // namespace iplug
