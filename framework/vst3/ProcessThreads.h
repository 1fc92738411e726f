// The threads of this process, by their kernel IDs: a module takes a
// snapshot when it is entered and, before it is unloaded, waits for the
// threads that came since to end. A thread that reported its work done may
// still be running the last instructions of the module's code; unloading
// under it would crash the host.
#pragma once

#include <chrono>
#include <set>

namespace iplug {

using ThreadIdSet = std::set<long>;

// The IDs of the threads running now.
ThreadIdSet CurrentThreadIds();

// Waits until no thread runs that is not in before (the calling thread
// aside), for at most timeout.
// True when none is left. Threads the host started meanwhile count too, so
// false means only that the wait cannot tell.
bool WaitForThreadsNotIn(const ThreadIdSet& before, std::chrono::milliseconds timeout);

} // namespace iplug
