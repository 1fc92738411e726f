// Risers and hits are freed on the main thread, never on the audio thread:
// freeing one gives megabytes back to the allocator, which may lock or unmap.
//
// - What the audio thread lets go of (the riser and hit a take-up replaces,
//   the riser it looked at) goes to HandOver, a lock-free queue that never
//   allocates; the main thread frees it in ReleaseDue.
// - When the main thread replaces a riser or hit that a running block may
//   still hold, it passes the old one to KeepUntilBlockEnds, which frees it
//   once that block has ended. Each block is marked by a BlockScope.
#pragma once

#include "framework/core/IPlugQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace mokan {

class MainThreadReleases
{
public:
  // Objects the audio thread can hand over between two idle ticks.
  static constexpr int kCapacity = 64;

  // Audio thread. Takes object over; only when the queue is full (no idle
  // tick for a long time) is it freed here after all.
  void HandOver(std::shared_ptr<const void> object);

  // Audio thread: a block runs while one lives.
  class BlockScope
  {
  public:
    explicit BlockScope(MainThreadReleases& releases);
    ~BlockScope();
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

  private:
    MainThreadReleases& mReleases;
  };

  // Main thread, after object was taken from where the audio thread loads it:
  // frees it now when no block runs, else once the running block has ended.
  void KeepUntilBlockEnds(std::shared_ptr<const void> object);

  // Main thread: frees what was handed over and what no block holds any more.
  void ReleaseDue();

private:
  iplug::IPlugQueue<std::shared_ptr<const void>> mHandedOver{kCapacity};
  // Counts block starts and ends: odd while a block runs.
  std::atomic<uint64_t> mBlockEdges{0};
  struct Kept
  {
    std::shared_ptr<const void> object;
    uint64_t blockEdges; // the count when it was kept; a block was running
  };
  std::vector<Kept> mKept; // main thread
};

} // namespace mokan
