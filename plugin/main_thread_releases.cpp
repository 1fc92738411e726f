#include "plugin/main_thread_releases.h"

#include <algorithm>

namespace mokan {

namespace {

// Orders this thread's store before its later load of another variable (the
// block's mark before its loads of riser and hit; the main thread's
// replacement before its look at the mark). ThreadSanitizer does not model
// fences; its builds replace riser and hit under the shared-pointer mutex
// pool (atomic_shared_ptr.h), whose locks give that order already.
void FullFence()
{
#if !defined(__SANITIZE_THREAD__)
  std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}

} // namespace

void MainThreadReleases::HandOver(std::shared_ptr<const void> object)
{
  if (object != nullptr)
    mHandedOver.Push(std::move(object));
}

MainThreadReleases::BlockScope::BlockScope(MainThreadReleases& releases) : mReleases(releases)
{
  mReleases.mBlockEdges.fetch_add(1);
  FullFence();
}

MainThreadReleases::BlockScope::~BlockScope()
{
  mReleases.mBlockEdges.fetch_add(1, std::memory_order_release);
}

void MainThreadReleases::KeepUntilBlockEnds(std::shared_ptr<const void> object)
{
  if (object == nullptr)
    return;
  FullFence();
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
