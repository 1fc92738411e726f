// Support for the tests of the load and trim jobs: access to the state the
// jobs publish, waiting for the jobs, sample files (also ones that hold their
// reader until the test lets it go), and an open editor with the controls
// the plug-in core writes to.
#pragma once

#include "framework/base/HeadlessHost.h"
#include "plugin/MOKAN.h"
#include "tests/support/temp_dir.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SampleJobsTestAccess
{
  struct Pending
  {
    std::shared_ptr<mokan::SampleData> sample;
    int startFrame = 0;
    int endFrame = 0;
    int version = 0;
    int edgeFadeFrames = 0; // the player fades the region's edges over these
  };
  struct Status
  {
    std::string sampleLine;
    std::string shownSampleLine;
    std::string loadError;
    bool clearSampleOnError = false;
    bool trimsPending = false;
    double pendingStartMs = 0.0;
    double pendingEndMs = 0.0;
  };
  struct EngineInput
  {
    std::shared_ptr<mokan::SampleData> source;
    double trimStartMs = 0.0;
    double trimEndMs = 0.0;
    double releaseMs = 0.0;
    mokan::ETransitionMode transitionMode = mokan::kTransitionFixedRelease;
    int sampleVersion = 0;
  };

  static Pending PendingHit(MOKAN& plug)
  {
    std::lock_guard<std::mutex> lock(plug.mSampleMutex);
    return {plug.mPendingPlaybackSample, plug.mPendingTrimStartFrame, plug.mPendingTrimEndFrame,
            plug.mPendingSampleVersion, plug.mPendingHitFadeFrames};
  }
  static std::shared_ptr<mokan::SampleData> SourceSample(MOKAN& plug)
  {
    std::lock_guard<std::mutex> lock(plug.mSampleMutex);
    return plug.mSourceSample;
  }
  // The sample as loaded, as if a load job had published it.
  static void SetSourceSample(MOKAN& plug, std::shared_ptr<mokan::SampleData> sample)
  {
    std::lock_guard<std::mutex> lock(plug.mSampleMutex);
    plug.mSourceSample = std::move(sample);
  }
  static Status ReadStatus(MOKAN& plug)
  {
    std::lock_guard<std::mutex> lock(plug.mStatusMutex);
    return {plug.mSampleStatusText, plug.mShownSampleStatusText, plug.mPendingLoadError, plug.mClearSampleOnError,
            plug.mTrimParamsPending, plug.mPendingTrimStartMs, plug.mPendingTrimEndMs};
  }
  static void ClearTrimsPending(MOKAN& plug)
  {
    std::lock_guard<std::mutex> lock(plug.mStatusMutex);
    plug.mTrimParamsPending = false;
  }
  static void SetShownSampleLine(MOKAN& plug, const std::string& line)
  {
    std::lock_guard<std::mutex> lock(plug.mStatusMutex);
    plug.mShownSampleStatusText = line;
  }
  static EngineInput Engine(MOKAN& plug)
  {
    const mokan::MokanProcessor::Settings engine = plug.mProcessor.settings();
    return {engine.source,    engine.trimStartMs,    engine.trimEndMs,
            engine.releaseMs, engine.transitionMode, engine.sampleVersion};
  }
  static int State(MOKAN& plug) { return plug.mSampleState.load(); }
  static const std::string& LoadedPath(MOKAN& plug) { return plug.mLoadedSamplePath; }
  static int LatestVersion(MOKAN& plug) { return plug.mLatestSampleVersion.load(); }
  static bool BeatTail(MOKAN& plug) { return plug.mBeatTailTransition; }
  static void SetBeatTail(MOKAN& plug, bool beatTail) { plug.mBeatTailTransition = beatTail; }
  static bool TrimChangeDeferred(MOKAN& plug) { return plug.mTrimChangeDeferred.load(); }
  static int RunningJobs(MOKAN& plug) { return plug.mJobs.ActiveCount(); }
  // The lock under which every load and clear request takes its number and
  // every load job publishes.
  static std::mutex& HandOverMutex(MOKAN& plug) { return plug.mHandOverMutex; }
  // What a new load or clear request does first, with HandOverMutex held:
  // it takes the next request number, which supersedes every running load.
  static void TakeNewRequestNumber(MOKAN& plug) { plug.mLoadRequestNumber.store(plug.mLoadRequestNumber.load() + 1); }
  // After this no job of the plug-in can start, as when no thread can be had.
  static void RefuseNewJobs(MOKAN& plug) { plug.mJobs.CancelAndWait(); }
  static void SetSampleFileReader(MOKAN& plug, mokan::SampleFileReader reader)
  {
    plug.mReadSampleFile = std::move(reader);
  }
  static void RunTrimJob(MOKAN& plug, const mokan::TrimRequest& request)
  {
    plug.RunTrimJob(request, mokan::JobToken(kNotCancelled));
  }

private:
  static inline const std::atomic<bool> kNotCancelled{false};
};

namespace mokan_test {

// Waits (generously) until no load or trim job of plug runs; false on timeout.
bool WaitForSampleJobs(MOKAN& plug);
// Waits (generously) until condition holds; false on timeout.
bool WaitUntil(const std::function<bool()>& condition);

// A WAV file of frames frames at rate, every sample holding value, with one
// or two channels; returns its path.
std::string WriteConstantWav(const mokan::test::TempDir& dir, const std::string& name, int frames, int rate,
                             int channels, float value);

// The bytes of such a file.
std::vector<uint8_t> ConstantWavBytes(int frames, int rate, int channels, float value);

// A sample file whose load waits until the test feeds it, so the test decides
// when that load job goes on; a load that is cancelled meanwhile stops
// waiting. plug's load jobs read through ReadSampleHoldingHeldFiles from then on.
class HeldSampleFile
{
public:
  HeldSampleFile(MOKAN& plug, const mokan::test::TempDir& dir, const std::string& name);
  // Lets a load still waiting go on; it finds no file.
  ~HeldSampleFile();
  HeldSampleFile(const HeldSampleFile&) = delete;
  HeldSampleFile& operator=(const HeldSampleFile&) = delete;
  const std::string& path() const { return mPath; }
  // Waits for a load to be waiting, writes the file with bytes and lets the
  // load go on; false when no load came.
  bool Feed(const std::vector<uint8_t>& bytes);

  struct State;

private:
  std::string mPath;
  std::shared_ptr<State> mState;
};

// The load job's reader for tests: a held file's load waits until the test
// feeds it or the load is cancelled, then reads as mokan::LoadSample does.
mokan::SampleLoadResult ReadSampleHoldingHeldFiles(const std::string& path, const mokan::CancelCheck& cancelled);
// Loads of held files that stopped waiting because they were cancelled.
int HeldLoadsCancelled();

// An open editor (null drawing back end) with a text control tagged as the
// sample line and one control bound to each trim parameter.
void OpenTestEditor(MOKAN& plug);
// The sample line shown in the open editor; empty without one.
std::string ShownSampleLine(MOKAN& plug);
// The value (not normalised) the open editor shows for a parameter.
double ShownParamValue(MOKAN& plug, int paramIdx);

} // namespace mokan_test
