// Counts the memory allocations (operator new, malloc, calloc, realloc), frees and mutex locks that the
// calling thread makes while a CountingScope is alive, so tests can show that real-time code does
// neither. A test binary that uses CountingScope gets replacements of those functions linked in.
//
// AddressSanitizer and ThreadSanitizer bring their own allocator and mutex interceptors, which
// cannot be replaced from here: under them MOKAN_COUNT_ALLOCATIONS is 0 and there is no
// CountingScope, and tests are skipped.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOKAN_COUNT_ALLOCATIONS 0
#else
#define MOKAN_COUNT_ALLOCATIONS 1
#endif

#if MOKAN_COUNT_ALLOCATIONS

#include <pthread.h>

namespace mokan::test {

// Counts allocations, frees and locks of this thread while it lives.
class CountingScope
{
public:
  CountingScope();
  // Also counts, however many there are, the locks of mutexes other than
  // `allowed`: LocksOfOtherMutexes.
  explicit CountingScope(const pthread_mutex_t* allowed);
  ~CountingScope();
  CountingScope(const CountingScope&) = delete;
  CountingScope& operator=(const CountingScope&) = delete;
  int Allocations() const;
  int Frees() const;
  int Locks() const;
  // The locks of mutexes other than `allowed` (the first few locks are told
  // apart; any beyond them count as others).
  int LocksOtherThan(const pthread_mutex_t* allowed) const;
  // The locks of mutexes other than the one given at construction.
  int LocksOfOtherMutexes() const;
};

// Pauses the counting of this thread while it lives: the test's own work
// inside a counting scope, which is not the code under test.
class NotCounted
{
public:
  NotCounted();
  ~NotCounted();
  NotCounted(const NotCounted&) = delete;
  NotCounted& operator=(const NotCounted&) = delete;
};

} // namespace mokan::test

#endif
