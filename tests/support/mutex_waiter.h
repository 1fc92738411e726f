// Seeing that another thread waits for a mutex the test holds: with it a
// test stops a thread right at a lock it is about to take, makes something
// happen meanwhile, and lets the thread go on, without sleeping.
#pragma once

#include <mutex>

namespace mokan::test {

#if defined(__GLIBC__)
inline constexpr bool kCanSeeMutexWaiters = true;

// True while another thread waits for mutex, which the caller holds: glibc
// sets the lock word of a contended mutex to 2.
inline bool HasWaiter(std::mutex& mutex)
{
  return __atomic_load_n(&mutex.native_handle()->__data.__lock, __ATOMIC_RELAXED) > 1;
}
#else
inline constexpr bool kCanSeeMutexWaiters = false;

inline bool HasWaiter(std::mutex&) { return false; }
#endif

} // namespace mokan::test
