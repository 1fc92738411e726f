// The riser engine: holds the source sample and every setting that shapes the
// riser, caches the reversed reverb of the current sample, and publishes each
// finished riser to the audio thread through a ready flag and an atomically
// replaced shared pointer. Rebuilds run on the engine's render thread; a
// generation counter lets a newer request overtake an older one.
//
// The setters run on the audio thread too, so none of them ever waits for a
// render: under the engine's mutex they only compare, store, swap pointers
// and post a request; every copy and every computation happens outside it,
// and nothing large is freed on the setter's thread or under the mutex. A
// request wakes the one render thread, which skips every request overtaken
// before it got to it and stops an overtaken render at its next check.
#pragma once

#include "engine/atomic_shared_ptr.h"
#include "engine/cancel_check.h"
#include "engine/stretch.h"
#include "engine/types.h"
#include "engine/wakeable_thread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mokan {

class MokanProcessor
{
public:
  enum EPipelineStage : int32_t
  {
    kStageFull = 0,        // trim, resample, reverb, silence trim, reverse, cache, stretch, fade
    kStageStretchOnly = 1  // stretch and fade the cache; the full stage when it is empty
  };

  // stretch is the time-stretch every riser is made with; tests pass a
  // stand-in.
  explicit MokanProcessor(StretchFunction stretch = &stretchBufferStereo);
  ~MokanProcessor();
  MokanProcessor(const MokanProcessor&) = delete;
  MokanProcessor& operator=(const MokanProcessor&) = delete;

  // Always stores sample and trims, bumps and returns the sample version, full rebuild.
  int setSample(std::shared_ptr<SampleData> sample, double trimStartMs, double trimEndMs);
  // Returns the sample version after the call; unchanged trims change nothing.
  int setTrimMs(double trimStartMs, double trimEndMs);
  void setLush(float lush);
  void setSampleRate(double rate);
  void setBPM(double bpm, bool synchronous);
  void setRiserLength(double beats, bool synchronous);
  void setStretchQuality(EStretchQuality quality, bool synchronous);
  void setRiserRelease(double releaseMs, ETransitionMode mode, bool synchronous);

  // Clears the ready flag and returns the latest riser (may be empty).
  std::shared_ptr<RiserData> consumeRiser();

  // True while a rebuild is running or a published riser waits to be taken.
  bool hasPendingRender() const
  {
    return mCompletedGeneration.load() < mGeneration.load() || mRiserReady.load();
  }

  // Renders under way or waiting for the render thread: 0 to 2 (a render
  // still stopping and the request that overtook it). For tests and diagnostics.
  int activeWorkerCount() const;

  // A cached channel: the reversed reverb, shared with the renders that read
  // it and never changed once cached.
  using CachedChannel = std::shared_ptr<const std::vector<float>>;

private:
  struct RenderRequest
  {
    EPipelineStage stage = kStageFull;
    int generation = 0;
  };

  // With mMutex held: empties the cache and starts a full rebuild.
  void clearCacheAndRebuild();
  // Runs compareAndStore under mMutex; when it stored a change, re-stretches
  // on a worker, or on the calling thread when synchronous.
  template <typename CompareAndStore>
  void restretchIfChanged(bool synchronous, CompareAndStore&& compareAndStore);
  void rebuildAsync(EPipelineStage stage); // called with mMutex held
  // The render thread's work: runs the newest request until none is left.
  void runRequests();
  // runPipeline, with a failure inside (out of memory) ending the request.
  void runRequest(const RenderRequest& request);
  // With mMutex held: publishes riser when generation is still the newest;
  // a null riser (a failed render) only ends the request. Returns what the
  // caller releases after unlocking: the riser it replaced, or the riser
  // itself when it was not published.
  [[nodiscard]] std::shared_ptr<RiserData> publishIfNewest(std::shared_ptr<RiserData> riser, int generation);
  // With mMutex held: records generation as finished when it is the newest.
  void completeIfNewest(int generation);
  // True once a newer request (or the destructor) has overtaken generation;
  // asked by the render's long loops.
  CancelCheck supersededCheck(int generation) const;
  void runPipeline(EPipelineStage stage, int generation);
  void rebuildStretchSync();

public:
  std::mutex mMutex;
  std::shared_ptr<SampleData> mSource;
  float mLush = 0.4f;
  double mRiserLengthBeats = 4.0;
  double mBpm = 120.0;
  double mSampleRate = 44100.0;
  double mTrimStartMs = 0.0;
  double mTrimEndMs = 0.0;
  double mReleaseMs = 50.0;
  ETransitionMode mTransitionMode = kTransitionFixedRelease;
  EStretchQuality mStretchQuality = kStretchQualityHigh;
  int mSampleVersion = 0;
  CachedChannel mCachedLeft;  // empty pointer: no cache
  CachedChannel mCachedRight;
  AtomicSharedPtr<RiserData> mLatestRiser;
  std::atomic<bool> mRiserReady{false};
  std::atomic<int> mGeneration{0};
  std::atomic<int> mCompletedGeneration{0};

private:
  const StretchFunction mStretch;
  // The newest request not yet taken by the render thread (under mMutex).
  std::optional<RenderRequest> mPendingRequest;
  // Caches a setter emptied, let go of by the render thread (under mMutex):
  // the audio thread's setters free nothing.
  CachedChannel mReleasedCacheLeft;
  CachedChannel mReleasedCacheRight;
  // For activeWorkerCount: a request waits, the render thread runs one.
  std::atomic<bool> mRequestWaiting{false};
  std::atomic<bool> mRendering{false};
  // Declared last, so it is stopped first and never outlives another member.
  WakeableThread mRenderThread;
};

} // namespace mokan
