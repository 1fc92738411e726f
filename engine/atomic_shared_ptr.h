// A shared pointer that threads replace and read without a lock of their own.
//
// Loads and stores go through the standard atomic shared_ptr functions, which
// libstdc++ implements with a small pool of mutexes held for a few
// instructions. libstdc++'s std::atomic<std::shared_ptr> uses a spin lock
// hidden in the pointer's low bits instead, which ThreadSanitizer cannot see
// and reports as a race; this wrapper keeps the sanitizer builds meaningful.
#pragma once

#include <memory>

namespace mokan {

template <typename T>
class AtomicSharedPtr
{
public:
  AtomicSharedPtr() = default;
  AtomicSharedPtr(const AtomicSharedPtr&) = delete;
  AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  std::shared_ptr<T> load() const { return std::atomic_load(&mPtr); }
  void store(std::shared_ptr<T> value) { std::atomic_store(&mPtr, std::move(value)); }
#pragma GCC diagnostic pop

private:
  std::shared_ptr<T> mPtr;
};

} // namespace mokan
