// Test access to what no public call of the engine shows: its mutex (to
// count or hold that lock), the cache of the reversed reverb, a finished
// riser the test makes up, a newer request that overtakes a render without
// changing anything, and a render that stays pending as long as the test
// wants. Everything else a test checks through the public interface.
#pragma once

#include "engine/processor.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace mokan {

struct MokanProcessorTestAccess
{
  using CachedChannel = MokanProcessor::CachedChannel;

  static std::mutex& Mutex(MokanProcessor& engine) { return engine.mMutex; }

  // The cached channels, read under the engine's mutex (null when there is
  // no cache). Call without holding Mutex.
  static std::pair<CachedChannel, CachedChannel> Cache(MokanProcessor& engine)
  {
    std::lock_guard<std::mutex> lock(engine.mMutex);
    return {engine.mCachedLeft, engine.mCachedRight};
  }
  // The same, for a caller that holds Mutex already.
  static std::pair<CachedChannel, CachedChannel> CacheLocked(MokanProcessor& engine)
  {
    return {engine.mCachedLeft, engine.mCachedRight};
  }

  // What a render does when it publishes: stores the riser, then announces it.
  static void Publish(MokanProcessor& engine, std::shared_ptr<RiserData> riser)
  {
    engine.mLatestRiser.store(std::move(riser));
    engine.mRiserReady.store(true);
  }

  // A newer request takes its number, as every setter does, without
  // changing a setting or starting a render. Call with Mutex held.
  static void OvertakeLocked(MokanProcessor& engine) { ++engine.mGeneration; }

  static int CompletedGeneration(const MokanProcessor& engine) { return engine.mCompletedGeneration.load(); }

  // Makes a render count as pending (a newer request than the last one
  // finished) or finished, without a render running. Request numbers only grow.
  static void SetRenderPending(MokanProcessor& engine, bool pending)
  {
    std::lock_guard<std::mutex> lock(engine.mMutex);
    if (pending)
      engine.mGeneration.store(engine.mCompletedGeneration.load() + 1);
    else
      engine.mCompletedGeneration.store(engine.mGeneration.load());
  }
};

} // namespace mokan
