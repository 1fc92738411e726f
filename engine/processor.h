// The riser engine: holds the source sample and every setting that shapes the
// riser, caches the reversed reverb of the current sample, and publishes each
// finished riser to the audio thread through a ready flag and an atomically
// replaced shared pointer. Rebuilds run on worker threads the engine tracks;
// a generation counter lets a newer request overtake an older one.
#pragma once

#include "engine/atomic_shared_ptr.h"
#include "engine/cancel_check.h"
#include "engine/stretch.h"
#include "engine/types.h"
#include "engine/worker_threads.h"

#include <atomic>
#include <memory>
#include <mutex>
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
  explicit MokanProcessor(StretchFunction stretch = &stretchBufferStereo) : mStretch(stretch) {}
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

  // Number of worker threads that have not exited yet (for tests and diagnostics).
  int activeWorkerCount() const;

private:
  // With mMutex held: empties the cache and starts a full rebuild.
  void clearCacheAndRebuild();
  // Runs compareAndStore under mMutex; when it stored a change, re-stretches
  // on a worker, or on the calling thread when synchronous.
  template <typename CompareAndStore>
  void restretchIfChanged(bool synchronous, CompareAndStore&& compareAndStore);
  void rebuildAsync(EPipelineStage stage); // called with mMutex held
  // With mMutex held: publishes riser when generation is still the newest;
  // a null riser (a failed render) only ends the request.
  void publishIfNewest(std::shared_ptr<RiserData> riser, int generation);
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
  std::vector<float> mCachedLeft;
  std::vector<float> mCachedRight;
  AtomicSharedPtr<RiserData> mLatestRiser;
  std::atomic<bool> mRiserReady{false};
  std::atomic<int> mGeneration{0};
  std::atomic<int> mCompletedGeneration{0};

private:
  const StretchFunction mStretch;
  // The render workers; the destructor joins them. Declared last, so it is
  // destroyed first and no worker outlives any other member.
  WorkerThreads mWorkers;
};

} // namespace mokan
