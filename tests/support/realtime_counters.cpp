/*
 * Replaces malloc, calloc, realloc, free, the global operator new and delete forms below, and
 * pthread_mutex_lock and trylock. While this thread's tCounting flag is set, each call bumps
 * thread-local counters and then hands on to glibc's __libc_ functions or, for the mutex calls, to
 * the next definition dlsym finds. CountingScope resets the counters and raises the flag, and
 * NotCounted lowers it for a stretch inside a scope.
 */
#include "tests/support/realtime_counters.h"

#if MOKAN_COUNT_ALLOCATIONS

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>

namespace {

thread_local bool tCounting = false;
thread_local int tAllocations = 0;
thread_local int tFrees = 0;
thread_local int tLocks = 0;
// The mutexes locked, in order (the first few).
thread_local pthread_mutex_t* tLocked[8] = {};
// The mutex a scope allows, and the locks of all others.
thread_local const pthread_mutex_t* tAllowed = nullptr;
thread_local int tOtherLocks = 0;

void CountAllocation()
{
  if (tCounting)
    ++tAllocations;
}

void* AllocateOrThrow(std::size_t size)
{
  CountAllocation();
  // Zero bytes becomes one, so a successful new returns a distinct non-null pointer, as operator
  // new must.
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
  CountAllocation();
  void* p = nullptr;
  // posix_memalign rejects an alignment below sizeof(void*), so an alignment of 4 on a 64-bit
  // build is raised to 8; on failure it returns nonzero.
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  if (posix_memalign(&p, align, size == 0 ? 1 : size) != 0)
    throw std::bad_alloc();
  return p;
}

template <typename Fn>
Fn NextSymbol(const char* name)
{
  // RTLD_NEXT searches the objects loaded after this one, skipping these definitions, so the
  // wrappers reach the thread library's own function instead of themselves.
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size)
{
  if (tCounting)
    ++tAllocations;
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
  if (tCounting)
    ++tAllocations;
  return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size)
{
  if (tCounting)
    ++tAllocations;
  return __libc_realloc(p, size);
}

void free(void* p)
{
  // Freeing null counts nothing, as it releases nothing.
  if (tCounting && p != nullptr)
    ++tFrees;
  __libc_free(p);
}

static void CountLock(pthread_mutex_t* mutex)
{
  if (!tCounting)
    return;
  // Only the first eight mutexes are kept for LocksOtherThan; later locks are still counted.
  if (tLocks < static_cast<int>(std::size(tLocked)))
    tLocked[tLocks] = mutex;
  ++tLocks;
  if (mutex != tAllowed)
    ++tOtherLocks;
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
  static auto next = NextSymbol<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
  CountLock(mutex);
  return next(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
  static auto next = NextSymbol<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
  // A try counts as a lock whether or not it succeeds, since the count comes before the call.
  CountLock(mutex);
  return next(mutex);
}
} // extern "C"

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  CountAllocation();
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  CountAllocation();
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace mokan::test {

CountingScope::CountingScope() : CountingScope(nullptr) {}

CountingScope::CountingScope(const pthread_mutex_t* allowed)
{
  tAllocations = 0;
  tFrees = 0;
  tLocks = 0;
  tAllowed = allowed;
  tOtherLocks = 0;
  // Counting turns on only after the resets, and only for this thread; a second scope zeroes the
  // first one's counts.
  tCounting = true;
}

CountingScope::~CountingScope() { tCounting = false; }
int CountingScope::Allocations() const { return tAllocations; }
int CountingScope::Frees() const { return tFrees; }
int CountingScope::Locks() const { return tLocks; }
int CountingScope::LocksOfOtherMutexes() const { return tOtherLocks; }

// Its destructor turns counting back on unconditionally, so it belongs inside a live
// CountingScope.
NotCounted::NotCounted() { tCounting = false; }
NotCounted::~NotCounted() { tCounting = true; }

int CountingScope::LocksOtherThan(const pthread_mutex_t* allowed) const
{
  int others = 0;
  const int recorded = std::min(tLocks, static_cast<int>(std::size(tLocked)));
  for (int i = 0; i < recorded; ++i)
    others += tLocked[i] != allowed ? 1 : 0;
  // Ten locks, three of the eight recorded on other mutexes, give 3 + (10 - 8) = 5, since
  // unrecorded locks cannot be told apart.
  return others + (tLocks - recorded);
}

} // namespace mokan::test

#endif
