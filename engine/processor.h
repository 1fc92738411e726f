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
//
// Everything the plug-in core needs is the public interface below: the
// setters, the hand-over of a finished riser (takeFinishedRiser), the render
// state and a read-back of the settings. The mutex, the settings, the cache,
// the latest riser and its ready flag stay private, so the hand-over protocol
// lives here alone.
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

  // ---- Setters (audio thread, main thread, load job) ----
  // Each compares under the engine's mutex and, on a change, stores and
  // requests a rebuild; a value within the tolerance changes nothing.
  // Always stores sample and trims, bumps and returns the sample version, full rebuild.
  int setSample(std::shared_ptr<SampleData> sample, double trimStartMs, double trimEndMs);
  // Returns the sample version after the call; unchanged trims change nothing.
  int setTrimMs(double trimStartMs, double trimEndMs);
  void setLush(float lush);
  void setSampleRate(double rate);
  // With synchronous true (the host renders offline) the re-stretch runs on
  // the calling thread and the riser is published before the call returns.
  void setBPM(double bpm, bool synchronous);
  void setRiserLength(double beats, bool synchronous);
  void setStretchQuality(EStretchQuality quality, bool synchronous);
  void setRiserRelease(double releaseMs, ETransitionMode mode, bool synchronous);

  // ---- The finished riser (audio thread; lock-free) ----
  // A finished riser is announced and waits to be taken.
  bool hasFinishedRiser() const { return mRiserReady.load(); }
  // The last published riser, without taking it: the announcement stays.
  // Empty before the first riser.
  std::shared_ptr<RiserData> latestRiser() const { return mLatestRiser.load(); }
  // The hand-over of a finished riser, in one call. While a riser is
  // announced, loads the newest one and, when it has audio, offers it to
  // takeUp(const std::shared_ptr<RiserData>&), which returns true when it
  // took that riser (the caller compares its sampleVersion and keeps it).
  // Only then is the announcement cleared, and only for the riser taken: a
  // riser that a render published in between stays announced for the next
  // call, so the riser taken is always the one takeUp compared. Every
  // reference to a riser the call lets go of is passed to
  // letGo(std::shared_ptr<RiserData>), so the caller decides where the last
  // one is freed. Takes no lock and allocates nothing itself. Returns
  // whether a riser was taken.
  template <typename TakeUp, typename LetGo>
  bool takeFinishedRiser(TakeUp&& takeUp, LetGo&& letGo);
  // Clears the announcement and returns the latest riser (may be empty),
  // whichever it is.
  std::shared_ptr<RiserData> consumeRiser();

  // ---- Render state (any thread; lock-free) ----
  // The number of the newest rebuild request; every request takes a higher one.
  int generation() const { return mGeneration.load(); }
  // The newest rebuild request has not finished yet.
  bool isRendering() const { return mCompletedGeneration.load() < mGeneration.load(); }
  // True while a rebuild is running or a published riser waits to be taken.
  bool hasPendingRender() const { return isRendering() || mRiserReady.load(); }

  // Renders under way or waiting for the render thread: 0 to 2 (a render
  // still stopping and the request that overtook it). For tests and diagnostics.
  int activeWorkerCount() const;

  // ---- What the engine holds (main thread, tests; takes the mutex) ----
  // The sample and every setting a riser is made from, as last stored.
  struct Settings
  {
    std::shared_ptr<SampleData> source;
    float lush = 0.4f;
    double riserLengthBeats = 4.0;
    double bpm = 120.0;
    double sampleRate = 44100.0; // the host's: the riser is made at this rate
    double trimStartMs = 0.0;
    double trimEndMs = 0.0;
    double releaseMs = 50.0;
    ETransitionMode transitionMode = kTransitionFixedRelease;
    EStretchQuality stretchQuality = kStretchQualityHigh;
    int sampleVersion = 0; // version of sample and trims
  };
  Settings settings() const;

  // A cached channel: the reversed reverb, shared with the renders that read
  // it and never changed once cached.
  using CachedChannel = std::shared_ptr<const std::vector<float>>;

private:
  // Tests reach what no public call shows: the mutex, the cache, a finished
  // riser made up by the test, and a request that overtakes a render.
  friend struct MokanProcessorTestAccess;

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

  mutable std::mutex mMutex; // guards mSettings, mCachedLeft and mCachedRight
  Settings mSettings;
  CachedChannel mCachedLeft;  // empty pointer: no cache
  CachedChannel mCachedRight;
  // The hand-over: the last published riser (atomic loads and stores only)
  // and its announcement, set when a riser is published and cleared when it
  // is taken.
  AtomicSharedPtr<RiserData> mLatestRiser;
  std::atomic<bool> mRiserReady{false};
  // The newest rebuild request, and the last one that finished while it was
  // still the newest; increased under mMutex.
  std::atomic<int> mGeneration{0};
  std::atomic<int> mCompletedGeneration{0};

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

template <typename TakeUp, typename LetGo>
bool MokanProcessor::takeFinishedRiser(TakeUp&& takeUp, LetGo&& letGo)
{
  if (!mRiserReady.load())
    return false;
  std::shared_ptr<RiserData> riser = mLatestRiser.load();
  const bool taken = IsValidRiser(riser.get()) && takeUp(riser);
  if (taken)
  {
    // A render publishes by storing the riser before it sets the flag: a
    // riser published since the load above is seen here and announced again.
    std::shared_ptr<RiserData> latest = consumeRiser();
    if (latest != riser)
      mRiserReady.store(true);
    letGo(std::move(latest));
  }
  letGo(std::move(riser));
  return taken;
}

} // namespace mokan
