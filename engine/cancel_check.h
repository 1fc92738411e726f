// The question long-running engine loops ask between steps: is this work
// still wanted? A render asks whether its generation is still the newest, a
// load whether its job has been cancelled.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace mokan {

// Frames a long pass over a buffer handles between two questions whether its
// work is still wanted: at most a few milliseconds of work at any sample
// rate, also where the pass touches fresh memory.
inline constexpr std::size_t kFramesPerCancelCheck = 65536;

class CancelCheck
{
public:
  // Never cancels.
  CancelCheck() = default;
  explicit CancelCheck(std::function<bool()> isCancelled) : mIsCancelled(std::move(isCancelled)) {}

  // True once the work is no longer wanted. Any thread, and several at once:
  // the reverb asks from both of its channel threads.
  bool operator()() const { return mIsCancelled && mIsCancelled(); }

private:
  std::function<bool()> mIsCancelled;
};

} // namespace mokan
