// A shared pointer replaced and read as a whole by several threads.
//
// The audio thread loads these every block, so the normal builds use
// std::atomic<std::shared_ptr>, which takes no mutex. Under ThreadSanitizer
// the engine's mutex-pool variant is used instead: the sanitizer cannot see
// the lock bit that libstdc++ hides in the atomic pointer and would report
// its accesses as races.
#pragma once

#include <atomic>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#include "engine/atomic_shared_ptr.h"
#endif

namespace mokan {

#if defined(__SANITIZE_THREAD__)
template <typename T>
using AtomicShared = AtomicSharedPtr<T>;
#else
template <typename T>
using AtomicShared = std::atomic<std::shared_ptr<T>>;
#endif

} // namespace mokan
