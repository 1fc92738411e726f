// Two independent jobs run side by side: the second on a thread of its own,
// the first on the calling thread.
#pragma once

#include <functional>
#include <thread>

namespace mokan {

// Starts a thread that runs work; throws std::system_error when no thread
// can be started (as std::thread does).
using ThreadStarter = std::thread (*)(std::function<void()> work);

// Runs first and second and returns once both have finished. With more than
// one core, second runs on a new thread while first runs on the calling one;
// on a machine with one core, or when no thread can be started, both run on
// the calling thread, one after the other. An exception of either job is
// passed on to the caller once both have finished. cores and startThread are
// for tests; 0 cores counts as one.
void RunPair(const std::function<void()>& first, const std::function<void()>& second,
             unsigned cores = std::thread::hardware_concurrency(), ThreadStarter startThread = nullptr);

} // namespace mokan
