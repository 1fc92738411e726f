#include "plugin/main_thread_releases.h"

#include <algorithm>

namespace mokan {

void MainThreadReleases::HandOver(std::shared_ptr<const void> object)
{
  if (object != nullptr)
    mHandedOver.Push(std::move(object));
}

MainThreadReleases::BlockScope::BlockScope(MainThreadReleases& releases) : mReleases(releases)
{
  mReleases.mBlockEdges.fetch_add(1);
  // The block's loads of riser and hit come after this mark, as the main
  // thread's check of the mark comes after its replacement (see below).
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

MainThreadReleases::BlockScope::~BlockScope()
{
  mReleases.mBlockEdges.fetch_add(1, std::memory_order_release);
}

void MainThreadReleases::KeepUntilBlockEnds(std::shared_ptr<const void> object)
{
  if (object == nullptr)
    return;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const uint64_t edges = mBlockEdges.load(std::memory_order_acquire);
  // No block runs: any block that loaded the object has ended and dropped it,
  // and a block starting now loads the replacement.
  if (edges % 2 == 0)
    return; // object is freed here, on the main thread
  mKept.push_back({std::move(object), edges});
}

void MainThreadReleases::ReleaseDue()
{
  std::shared_ptr<const void> object;
  while (mHandedOver.Pop(object))
    object.reset();

  const uint64_t edges = mBlockEdges.load(std::memory_order_acquire);
  mKept.erase(std::remove_if(mKept.begin(), mKept.end(), [edges](const Kept& kept) { return kept.blockEdges != edges; }),
              mKept.end());
}

} // namespace mokan
