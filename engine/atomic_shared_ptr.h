// A shared pointer that threads replace and read as a whole, the audio thread
// included.
//
// The normal builds use std::atomic<std::shared_ptr>: libstdc++ guards each
// access with a bit of the pointer itself for a few instructions and takes no
// mutex. (The older std::atomic_load / std::atomic_store functions lock one
// of a process-wide pool of mutexes instead, which the audio thread must not
// do.) Under ThreadSanitizer those older functions are used after all: the
// sanitizer cannot see the hidden bit and would report every access as a
// race, while it understands the mutex pool.
#pragma once

#include <atomic>
#include <memory>

namespace mokan {

template <typename T>
class AtomicSharedPtr
{
public:
  AtomicSharedPtr() = default;
  AtomicSharedPtr(const AtomicSharedPtr&) = delete;
  AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  std::shared_ptr<T> load() const { return std::atomic_load(&mPtr); }
  void store(std::shared_ptr<T> value) { std::atomic_store(&mPtr, std::move(value)); }
  std::shared_ptr<T> exchange(std::shared_ptr<T> value) { return std::atomic_exchange(&mPtr, std::move(value)); }
#pragma GCC diagnostic pop

private:
  std::shared_ptr<T> mPtr;
#else
  std::shared_ptr<T> load() const { return mPtr.load(); }
  void store(std::shared_ptr<T> value) { mPtr.store(std::move(value)); }
  // Stores value and returns what was there, so the caller decides where the
  // old object is freed.
  std::shared_ptr<T> exchange(std::shared_ptr<T> value) { return mPtr.exchange(std::move(value)); }

private:
  std::atomic<std::shared_ptr<T>> mPtr;
#endif
};

} // namespace mokan
