// The plug-in class: identity and parameters, the riser engine, the state
// shared by the real-time player, the background jobs and the editor, and
// the framework's processing, MIDI, reset and idle hooks.
#pragma once

#include "engine/processor.h"
#include "engine/types.h"
#include "framework/base/IPlugPlugin.h"
#include "framework/core/IPlugMidi.h"
#include "framework/core/IPlugQueue.h"
#include "framework/core/IPlugStructs.h"
#include "plugin/atomic_shared.h"
#include "plugin/job_tracker.h"
#include "plugin/params.h"
#include "plugin/preview_command.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Load state of the sample.
enum ESampleState : int
{
  kSampleNone = 0,    // no sample
  kSampleLoading = 1, // a load job runs
  kSampleLoaded = 2,  // a sample is loaded
  kSampleMissing = 3  // a restored state names a file that does not exist
};

class MOKAN final : public iplug::Plugin
{
public:
  // Status of an export, shared with the export jobs, which may outlive the
  // plug-in object.
  struct ExportUiState
  {
    std::mutex mutex;             // guards statusText, errorText and statusTicks
    std::string statusText;       // text for the status line
    std::string errorText;        // shown once in an "Export Error" box; empty when none
    int statusTicks = -2;         // -2 nothing new, -1 until replaced, 0 clear, >0 idle ticks to show
    std::atomic<bool> exporting{false};
  };

  explicit MOKAN(const iplug::InstanceInfo& info);
  ~MOKAN() override;

  bool OnHostRequestingSupportedViewConfiguration(int width, int height) override { return true; }

  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override;
  void OnReset() override;

  // Start and stop, on the block's local play positions (audio thread).
  void TriggerPlayback(int& riserPos, int& hitPos, const std::shared_ptr<mokan::RiserData>& riser,
                       const std::shared_ptr<mokan::SampleData>& hit, int note, int velocity);
  void StopPlayback(int& riserPos, int& hitPos);

  // The editor's preview buttons (main thread). False when the queue is full
  // and the command was dropped.
  bool PushPreviewCommand(const PreviewCommand& command) { return mPreviewCommands.Push(command); }

private:
  friend struct MOKANTestAccess;

  // Takes up the engine's finished riser, with the pending hit of its version
  // or alone for the hit in use; only called while nothing plays.
  void TakeUpFinishedRiser();
  void HandleMidiMsg(const iplug::IMidiMsg& msg, int& riserPos, int& hitPos,
                     const std::shared_ptr<mokan::RiserData>& riser,
                     const std::shared_ptr<mokan::SampleData>& hit, float& rate, float& depth);

  std::string mLoadedSamplePath;
  std::shared_ptr<mokan::SampleData> mSourceSample;
  std::shared_ptr<mokan::SampleData> mPendingPlaybackSample;
  std::mutex mSampleMutex; // guards mSourceSample, mPendingPlaybackSample and the pending range and version
  mokan::AtomicShared<mokan::SampleData> mPlaybackSample;
  int mPendingTrimStartFrame = 0;
  int mPendingTrimEndFrame = 0;
  int mPendingSampleVersion = 0;
  std::atomic<int> mLatestSampleVersion{0};
  std::atomic<int> mCommittedSampleVersion{0};
  std::atomic<int> mCommittedTrimStartFrame{0};
  std::atomic<int> mCommittedTrimEndFrame{0};
  std::atomic<int> mSampleState{kSampleNone};
  iplug::IMidiQueueBase<iplug::IMidiMsg> mMidiQueue{512};
  iplug::IPlugQueue<PreviewCommand> mPreviewCommands{16};
  float mVelocityGain = 1.0f;
  int mHitStartOffset = -1;
  int mRiserElapsed = -1;
  int mRiserFadeRemaining = 0;
  int mHitFadeRemaining = 0;
  int mStopFadeSamples = 0;
  mokan::MokanProcessor mProcessor;
  std::atomic<double> mHostBpm{0.0};
  double mDisplayedBpm = -1.0;
  float mLastLush = -1.0f;
  double mLastRiserLengthBeats = -1.0;
  int mLastStretchQuality = -1;
  bool mBeatTailTransition = false;
  mokan::AtomicShared<mokan::RiserData> mRiser;
  std::atomic<int> mRiserPos{-1};
  std::atomic<int> mHitPos{-1};
  std::shared_ptr<mokan::RiserData> mShownRiser;
  std::shared_ptr<mokan::SampleData> mShownHit;
  std::shared_ptr<mokan::SampleData> mShownSource;
  int mShownHitStart = -1;
  int mShownHitEnd = -1;
  std::vector<float> mMonoScratch;
  std::mutex mStatusMutex; // guards the sample status and load error texts and the pending trims
  std::string mSampleStatusText;
  std::string mShownSampleStatusText;
  std::string mPendingLoadError;
  bool mClearSampleOnError = false;
  bool mTrimParamsPending = false;
  double mPendingTrimStartMs = 0.0;
  double mPendingTrimEndMs = 0.0;
  std::string mStatusText;
  int mStatusTicks = 0;
  std::shared_ptr<ExportUiState> mExportUiState = std::make_shared<ExportUiState>();
  bool mRenderBusy = false;
  bool mRenderingShown = false;
  std::chrono::steady_clock::time_point mRenderBusySince{};
  int mStutterCounter = 0;
  float mStutterGain = 1.0f;
  iplug::IPlugQueue<iplug::ParamTuple> mParamChangesToUI{32};
  std::atomic<int> mMidiActivityCount{0};
  int mShownMidiActivityCount = 0;
  int mMidiLedTicks = 0;

  // The sample-load and trim jobs this object starts; cancelled and waited
  // for before any member above is released.
  mokan::JobTracker mJobs;
};
