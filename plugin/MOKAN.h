// The plug-in class: identity and parameters, the riser engine, the state
// shared by the real-time player, the background jobs and the editor, and
// the framework's processing, MIDI, reset and idle hooks.
#pragma once

#include "engine/atomic_shared_ptr.h"
#include "engine/processor.h"
#include "engine/types.h"
#include "framework/base/IPlugPlugin.h"
#include "framework/core/IPlugMidi.h"
#include "framework/core/IPlugQueue.h"
#include "framework/core/IPlugStructs.h"
#include "plugin/job_tracker.h"
#include "plugin/main_thread_releases.h"
#include "plugin/params.h"
#include "plugin/preview_command.h"
#include "plugin/sample_load_job.h"
#include "plugin/trim_job.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mokan {
class HitPreviewDisplay;
class WaveformDisplay;
} // namespace mokan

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

  // ---- State chunk and export (state_chunk_apply.cpp, export_start.cpp) ----
  // Appends the saved state: version 2, the sample's path, the transition
  // flag and the 13 parameter values. Main thread.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  // Restores a state of version 1 or 2 that begins at startPos: parameters,
  // release, and the sample reloaded from its path or marked missing.
  // Returns the position after the state, or a negative value when the chunk
  // is rejected, in which case nothing changes. Main thread.
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;

  // Both a hit and a riser are in use, with frames and a rate. Main thread.
  bool HasReadyPreviewExportData() const;
  // The newest requested render has not finished, or a finished riser waits
  // to be taken up by the audio thread.
  bool HasPendingRender() const;
  // The export status record's status and error, for any thread.
  void QueueExportStatus(const char* text, int ticks);
  void QueueExportError(const char* text);
  // The export button: opens the save dialog unless there is no editor, an
  // export runs or a render is pending. Main thread.
  void StartExportFromUI();

private:
  friend struct MOKANExportTestAccess;
  // The save dialog's answer (an empty file name when cancelled).
  void CompleteExportDialog(const WDL_String& fileName, const WDL_String& folder);
  // ---- end of state chunk and export ----

private:
  friend struct MOKANTestAccess;

  // Takes up the engine's finished riser, with the pending hit of its version
  // or alone for the hit in use; only called while nothing plays or at a
  // start, which plays the riser from its first frame.
  void TakeUpFinishedRiser();
  void HandleMidiMsg(const iplug::IMidiMsg& msg, int& riserPos, int& hitPos,
                     const std::shared_ptr<mokan::RiserData>& riser,
                     const std::shared_ptr<mokan::SampleData>& hit, float& rate, float& depth);

  std::string mLoadedSamplePath;
  std::shared_ptr<mokan::SampleData> mSourceSample;
  // The hit the player takes up next: the loaded sample itself when it is at
  // the host's rate, else a copy resampled to it. Never changed: the player
  // fades the edges of its region over mPendingHitFadeFrames as it reads them.
  std::shared_ptr<mokan::SampleData> mPendingPlaybackSample;
  // Guards mSourceSample, mPendingPlaybackSample and the pending range, edge
  // fade and version; the take-up and the clear also write the hit in use,
  // its range and fade and the riser under it, so hit and region are read as
  // one pair.
  mutable std::mutex mSampleMutex;
  mokan::AtomicSharedPtr<mokan::SampleData> mPlaybackSample;
  int mPendingTrimStartFrame = 0;
  int mPendingTrimEndFrame = 0;
  int mPendingHitFadeFrames = 0;
  int mPendingSampleVersion = 0;
  std::atomic<int> mLatestSampleVersion{0};
  std::atomic<int> mCommittedSampleVersion{0};
  std::atomic<int> mCommittedTrimStartFrame{0};
  std::atomic<int> mCommittedTrimEndFrame{0};
  std::atomic<int> mCommittedHitFadeFrames{0};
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
  mokan::AtomicSharedPtr<mokan::RiserData> mRiser;
  std::atomic<int> mRiserPos{-1};
  std::atomic<int> mHitPos{-1};
  // Risers and hits that the audio thread lets go of, or that the main
  // thread replaces while a block may hold them: freed on the main thread.
  mokan::MainThreadReleases mReleases;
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

  // ---- Sample loading, trims and release: the load and trim jobs and the
  // hand-overs of sample and trims to the engine ----
public:
  // Main thread. Shows "Loading..." and starts the load job for path; with
  // keepTrims false both trims become 0 first. The newest request wins.
  void LoadSampleFromFile(const char* path, bool keepTrims);
  // Main thread. Forgets the sample everywhere; counts as a new request, so a
  // running load job publishes nothing.
  void ClearLoadedSampleState();
  // Any thread. Hands a load error to the idle handler ("Unsupported format"
  // for a null message); clearSample asks it to clear the sample first.
  void QueueSampleLoadError(const char* message, bool clearSample);
  // Main thread. With an editor open: clears the sample and queues message.
  void ShowUnsupportedFormatError(const char* message);

  using iplug::Plugin::OnParamChange;
  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override;
  // Clamps the trims to the loaded sample, hands them to the engine and
  // starts the trim job that builds the matching hit. On the main thread;
  // with onMainThread false (the audio thread waiting offline) trims pulled
  // back to the sample are shown in the editor by the next idle tick.
  void QueueSequenceForCurrentTrim(bool onMainThread = true);
  // The hit region the player committed together with sample, when sample is
  // the hit in use; {0, 0} otherwise. Hit and range are read as one pair.
  mokan::TrimRangeFrames GetCommittedTrimRangeForSample(const std::shared_ptr<mokan::SampleData>& sample) const;
  // The same, with the frames over which the player fades the region's edges
  // in and out (0 for none), read as one with the range.
  mokan::TrimRangeFrames GetCommittedTrimRangeForSample(const std::shared_ptr<mokan::SampleData>& sample,
                                                        int& edgeFadeFrames) const;
  // Main thread, from the editor at the end of a drag.
  void CommitTrimParameters(double startMs, double endMs);
  void CommitRiserRelease(double releaseMs);

  // Main thread, at the start of every idle tick: a trim change that arrived
  // on the audio thread, and a new hand-over of the sample when the host's
  // sample rate differs from the one its hit was built for. The audio thread
  // makes them itself while it waits offline (offline_wait.cpp), with
  // onMainThread false: it then touches no editor.
  void RunDeferredHandOvers(bool onMainThread = true);

private:
  friend struct SampleJobsTestAccess;

  void RunSampleLoadJob(const mokan::SampleLoadRequest& request, const mokan::JobToken& token);
  void StartTrimJob(const mokan::TrimRequest& request);
  void RunTrimJob(const mokan::TrimRequest& request, const mokan::JobToken& token);
  void HandSampleAgainIfHostRateChanged();
  // A deferred hand-over is due: a trim change from the audio thread, or a
  // loaded sample whose hit was built for another host rate.
  bool DeferredHandOverDue();
  bool IsNewestLoadRequest(int requestNumber, const mokan::JobToken& token) const;
  // The editor, when one is open; all on the main thread.
  bool EditorIsOpen() const;
  void SetSampleNameText(const char* text);
  void ShowParamValueInEditor(int paramIdx, double value);

  // One hand-over to the engine at a time (load publication, clear, trim
  // change, new host rate); also makes a load job's test of its request
  // number and its publication one step. Taken by the audio thread only
  // while the host renders offline (offline_wait.cpp), never in real time.
  std::mutex mHandOverMutex;
  std::atomic<int> mLoadRequestNumber{0}; // written under mHandOverMutex
  double mHandOverHostRate = 0.0;         // host rate of the last hand-over; mHandOverMutex
  std::atomic<bool> mTrimChangeDeferred{false}; // a trim change arrived on the audio thread
  // Trims pulled back by a hand-over the audio thread made offline: the next
  // idle tick shows their values in the editor.
  std::atomic<bool> mTrimsToShowInEditor{false};
  const std::thread::id mMainThreadId = std::this_thread::get_id();
  // What the load job reads files with; empty means mokan::LoadSample. Tests
  // hold loads with a stand-in.
  mokan::SampleFileReader mReadSampleFile;
  // ---- end of sample loading, trims and release ----

  // ---- Offline renders wait for what they play (offline_wait.cpp) ----
private:
  friend struct OfflineWaitTestAccess;

  // The longest an offline block waits: the longest full render (a 30 s
  // sample at 16 beats, about 4 s) with a wide margin for a busy machine.
  // Tests shorten it.
  std::chrono::milliseconds mOfflineWaitLimit{60000};

  // A start (note-on, preview start) is handled in this block of nFrames
  // (player.cpp).
  bool BlockStartsPlayback(int nFrames, const PreviewCommand* commands, int numCommands) const;
  // Audio thread, only while the host renders offline, before a block in
  // which playback starts: waits (at most mOfflineWaitLimit) until a sample
  // load, its hand-over to the engine, the hit built for it and every riser
  // render asked for have finished, so the start plays what a host that
  // waited in real time would hear. Makes the idle tick's deferred
  // hand-overs itself: the host's UI thread, which runs the tick, may be the
  // thread that waits here, or may be held by the host until the render ends.
  void WaitForPlaybackWorkOffline();
  // Something a start would play is still being loaded, handed over, built
  // or rendered.
  bool PlaybackWorkPending();

  // What was pending when a wait last ran out; a wait for the very same
  // work is not started again (a read that never returns would otherwise
  // hold up every later note by the whole limit).
  struct PendingWork
  {
    int loadRequest = 0;
    int sampleVersion = 0;
    int generation = 0;
    bool operator==(const PendingWork& other) const = default;
  };
  PendingWork CurrentPendingWork() const;
  bool mOfflineWaitGaveUp = false;
  PendingWork mOfflineWaitGaveUpOn;
  int mOfflineWaitsRunOut = 0; // for tests
  // ---- end of offline wait ----

  // ---- Idle handler (idle_handler.cpp, idle_editor_updates.cpp) ----
public:
  // Main thread, every 20 ms, with or without an editor: the deferred
  // hand-overs, the render watch, the parameter values the audio thread and
  // the load job left; with an editor also its texts, MIDI light, error
  // boxes, buttons, waveform, hit preview and release limit.
  void OnIdle() override;

  // For the editor's layout when it creates the controls (main thread).
  // Forgets the waveform, hit preview and tempo last shown, so the next tick
  // shows them in the new controls.
  void ForgetShownDisplays();
  // The sample line a new editor starts with: "Loading...", "Missing: name"
  // or the hit in use described; empty when it keeps "No sample loaded".
  std::string SampleLineForNewEditor() const;

private:
  friend struct IdleHandlerTestAccess;

  // Puts up "Rendering..." once a pending render has lasted; returns whether
  // one is pending.
  bool WatchPendingRender();
  void EchoParamChangesToEditor();
  void TakeTrimsFromLoadJob();
  void UpdateTempoText(iplug::igraphics::IGraphics& ui);
  void UpdateMasterVolumeText(iplug::igraphics::IGraphics& ui);
  void UpdateMidiLight(iplug::igraphics::IGraphics& ui);
  void UpdateSampleLineAndLoadError(iplug::igraphics::IGraphics& ui);
  void UpdateExportStatusAndError(iplug::igraphics::IGraphics& ui);
  void UpdateButtons(iplug::igraphics::IGraphics& ui, bool renderBusy);
  // The waveform, the hit preview and the release knob (idle_displays.cpp).
  void UpdateDisplays(iplug::igraphics::IGraphics& ui);
  void UpdateRiserPeaks(mokan::WaveformDisplay& waveform, const std::shared_ptr<mokan::RiserData>& riser);
  void UpdateHitPeaks(mokan::WaveformDisplay& waveform, const std::shared_ptr<mokan::SampleData>& hit,
                      const mokan::TrimRangeFrames& region, int edgeFadeFrames);
  void UpdateHitPreview(mokan::HitPreviewDisplay& preview, const std::shared_ptr<mokan::SampleData>& source);
  void UpdateWaveformGains(mokan::WaveformDisplay& waveform);
  // The mono mix of frames [start, end) into mMonoScratch, the region's edges
  // faded over edgeFadeFrames as the player fades them.
  const float* MixToMono(const std::vector<float>& left, const std::vector<float>& right, bool useBoth, int start,
                         int end, int edgeFadeFrames = 0);

  // The render watch's steady clock; tests step it by hand.
  std::function<std::chrono::steady_clock::time_point()> mIdleClock = [] { return std::chrono::steady_clock::now(); };
  // ---- end of idle handler ----

  // The sample-load and trim jobs this object starts; cancelled and waited
  // for before any member above is released.
  mokan::JobTracker mJobs;
};
