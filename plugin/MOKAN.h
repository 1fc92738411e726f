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
#include "plugin/voices.h"

#include <array>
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

  // Preview commands the editor can queue before a block runs them.
  static constexpr int kPreviewQueueCapacity = 16;

  explicit MOKAN(const iplug::InstanceInfo& info);
  ~MOKAN() override;

  bool OnHostRequestingSupportedViewConfiguration(int width, int height) override { return true; }

  // ---- The real-time player (player.cpp, riser_takeup.cpp) ----
  // Audio thread: settings to the engine, the take-up of a finished riser,
  // the preview commands, then MIDI and the voices sample by sample.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  // Audio thread: queues a message for the block it belongs to.
  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override;
  // While processing is stopped: the MIDI queue's room, the stop fade and
  // the engine's sample rate.
  void OnReset() override;

  // The editor's preview buttons (main thread). False when the queue is full
  // and the command was dropped.
  bool PushPreviewCommand(const PreviewCommand& command) { return mPreviewCommands.Push(command); }

private:
  // What a block reads once, at its start.
  struct BlockSettings
  {
    double masterVolume = 0.0;  // percent
    double stutterRate = 0.0;   // Hz
    double stutterDepth = 0.0;  // 0..1
    double fadeIn = 0.0;        // percent of the riser body
    float lush = 0.0f;          // 0..1
    double riserLengthBeats = 0.0;
    float riserGain = 1.0f;     // linear
    float hitGain = 1.0f;       // linear
    int stretchQuality = 0;
    double sampleRate = 0.0;
    double tempo = 0.0;
    bool offline = false;
  };
  // The editor's preview commands a block runs.
  struct BlockPreviewCommands
  {
    std::array<PreviewCommand, kPreviewQueueCapacity> items;
    int count = 0;
  };
  // The riser and hit a block plays; referenced until the block ends.
  struct BlockSources
  {
    std::shared_ptr<mokan::RiserData> riser;
    std::shared_ptr<mokan::SampleData> hit;
  };

  BlockSettings ReadBlockSettings() const;
  // Only changes beyond the tolerances reach the engine.
  void SendSettingsToEngine(const BlockSettings& settings);
  BlockPreviewCommands PopPreviewCommands();
  // The block's levels, gate, riser and hit and positions into the voices.
  void PrepareVoices(const BlockSettings& settings, BlockSources& sources);
  // The riser and hit in use, with the committed region and its edge fade,
  // into sources and the voices.
  void LoadSourcesInUse(BlockSources& sources);
  void RunPreviewCommands(const BlockPreviewCommands& commands, BlockSources& sources);
  // MIDI at its sample offsets, and the voices in between.
  void PlayBlock(double** outputs, int nFrames, BlockSources& sources);
  // The positions kept for the next block; the MIDI queue moved on.
  void EndBlock(int nFrames);
  void HandleMidiMsg(const iplug::IMidiMsg& msg, BlockSources& sources);
  // A start (note-on or preview): takes up a finished riser first, then
  // starts the voices; a stop fades them out.
  void TriggerPlayback(BlockSources& sources, int velocity);
  void StopPlayback() { mVoices.Stop(); }
  // Takes up the engine's finished riser, with the pending hit of its version
  // or alone for the hit in use; only called while nothing plays or at a
  // start, which plays the riser from its first frame.
  void TakeUpFinishedRiser();

public:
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

  // ---- Offline renders wait for what they play (offline_wait.cpp) ----
  friend struct OfflineWaitTestAccess;

  // A start (note-on, preview start) is handled in this block of nFrames
  // (player.cpp).
  bool BlockStartsPlayback(int nFrames, const BlockPreviewCommands& commands) const;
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

  friend struct MOKANTestAccess;

  // ==== Data, by the thread that owns it ====
  // "Main" is the main (UI) thread: the host's UI thread, or the VST3
  // wrapper's idle thread when the host offers no run loop (it holds the
  // wrapper's main-thread lock); the framework calls OnIdle, the editor and
  // the state calls there. "Audio" is the thread that calls ProcessBlock:
  // the host's, or the device callback (or silent driver) in the
  // application. "Jobs" are the sample-load and trim job threads (mJobs).

  // -- Shared under mSampleMutex: jobs and main write, audio takes up --
  // Guards the members below up to mPendingSampleVersion. The take-up and
  // the clear also write the hit in use, its region and edge fade and the
  // riser under it, so hit and region are read as one pair. Taken after mHandOverMutex where
  // both are held; never together with mStatusMutex, nor while the engine,
  // the editor or the file system is called. The audio thread takes it only
  // at a take-up.
  mutable std::mutex mSampleMutex;
  std::shared_ptr<mokan::SampleData> mSourceSample;          // the sample as loaded
  // The hit the player takes up next: the loaded sample itself when it is at
  // the host's rate, else a copy resampled to it. Never changed: the player
  // fades the edges of its region over mPendingHitFadeFrames as it reads them.
  std::shared_ptr<mokan::SampleData> mPendingPlaybackSample;
  int mPendingTrimStartFrame = 0; // its region, end exclusive
  int mPendingTrimEndFrame = 0;
  int mPendingHitFadeFrames = 0;
  int mPendingSampleVersion = 0;  // the engine's sample version it was made for; 0 none

  // -- Shared without a lock: atomics and single-producer queues --
  // The hit and riser in use: whole pointers loaded and stored atomically.
  // Audio writes them at a take-up, main at a clear (under mSampleMutex);
  // the player, the export and the idle handler read them.
  mokan::AtomicSharedPtr<mokan::SampleData> mPlaybackSample;
  mokan::AtomicSharedPtr<mokan::RiserData> mRiser;
  // The hit's region in mPlaybackSample, the frames over which the player
  // fades its edges, and its sample version: audio writes at a take-up, main
  // clears; both read.
  std::atomic<int> mCommittedSampleVersion{0};
  std::atomic<int> mCommittedTrimStartFrame{0};
  std::atomic<int> mCommittedTrimEndFrame{0};
  std::atomic<int> mCommittedHitFadeFrames{0};
  // Last version the engine returned for a sample or trims: written at each
  // hand-over under mHandOverMutex; a trim job whose version is older drops
  // its result.
  std::atomic<int> mLatestSampleVersion{0};
  std::atomic<int> mSampleState{kSampleNone}; // ESampleState: main and the load job write, main reads
  // Play positions, -1 when silent: audio writes at the end of each block,
  // main resets them at a clear and reads them.
  std::atomic<int> mRiserPos{-1};
  std::atomic<int> mHitPos{-1};
  std::atomic<double> mHostBpm{0.0};      // last tempo sent to the engine: audio writes, main reads
  std::atomic<int> mMidiActivityCount{0}; // MIDI messages: audio counts, main reads
  iplug::IPlugQueue<PreviewCommand> mPreviewCommands{kPreviewQueueCapacity}; // main pushes, audio pops
  iplug::IPlugQueue<iplug::ParamTuple> mParamChangesToUI{32};                // audio pushes, main pops
  // Risers and hits that audio lets go of, or that main replaces while a
  // block may hold them: freed on the main thread (lock-free hand-over).
  mokan::MainThreadReleases mReleases;
  // A trim change arrived on the audio thread: audio sets, main acts on it.
  std::atomic<bool> mTrimChangeDeferred{false};
  // Trims a hand-over made offline on the audio thread pulled back: the
  // next idle tick shows their values in the editor.
  std::atomic<bool> mTrimsToShowInEditor{false};

  // -- The riser engine: its own mutex and atomics (engine/processor.h) --
  mokan::MokanProcessor mProcessor;

  // -- Audio thread only (OnReset runs while processing is stopped) --
  iplug::IMidiQueueBase<iplug::IMidiMsg> mMidiQueue{512}; // resized by the reset
  mokan::Voices mVoices; // positions, velocity, fades and gate within a block
  // The last values sent to the engine (-1: none yet; the tempo is mHostBpm).
  float mLastLush = -1.0f;
  double mLastRiserLengthBeats = -1.0;
  int mLastStretchQuality = -1;
  // The offline wait: its limit (a whole render of a 30 s sample at 16
  // beats, about 4 s, with a wide margin for a busy machine; tests shorten
  // it), and the work a wait last gave up on.
  std::chrono::milliseconds mOfflineWaitLimit{60000};
  bool mOfflineWaitGaveUp = false;
  PendingWork mOfflineWaitGaveUpOn;
  int mOfflineWaitsRunOut = 0; // for tests

  // -- One hand-over to the engine at a time: mHandOverMutex --
  // Taken by main for a load publication, a clear, a trim change or a new
  // host rate, by a load job to test its request number and publish as one
  // step, and by audio only while the host renders offline (never in real time).
  std::mutex mHandOverMutex;
  std::atomic<int> mLoadRequestNumber{0}; // written under mHandOverMutex, read by jobs
  double mHandOverHostRate = 0.0;         // host rate of the last hand-over

  // -- Handed from the jobs to the idle handler: mStatusMutex --
  std::mutex mStatusMutex;
  std::string mSampleStatusText;     // the line for the sample-name text
  std::string mPendingLoadError;     // shown once in a "Sample Load Error" box
  bool mClearSampleOnError = false;  // clear the sample before showing the error
  bool mTrimParamsPending = false;   // set "Trim Start" and "Trim End" to the values below
  double mPendingTrimStartMs = 0.0;
  double mPendingTrimEndMs = 0.0;

  // -- Written once, before any other thread looks; then read by any --
  // The thread that constructs the plug-in, the main thread: OnParamChange,
  // which a host may call on the audio thread, tells them apart by it.
  const std::thread::id mMainThreadId = std::this_thread::get_id();
  // What the load job reads files with; empty means mokan::LoadSample. Tests
  // set a stand-in before any load starts, to hold loads.
  mokan::SampleFileReader mReadSampleFile;
  // The export status record (the pointer; the record has its own mutex),
  // shared with the export jobs, which may outlive this object.
  const std::shared_ptr<ExportUiState> mExportUiState = std::make_shared<ExportUiState>();

  // -- Main thread only --
  std::string mLoadedSamplePath;   // saved in the state chunk
  bool mBeatTailTransition = false; // the release's transition flag of the state chunk
  // What the editor shows, as the idle handler last wrote it.
  double mDisplayedBpm = -1.0;
  std::shared_ptr<mokan::RiserData> mShownRiser;  // compared by identity
  std::shared_ptr<mokan::SampleData> mShownHit;
  std::shared_ptr<mokan::SampleData> mShownSource;
  int mShownHitStart = -1;
  int mShownHitEnd = -1;
  std::vector<float> mMonoScratch; // the displays' mono mixes
  std::string mShownSampleStatusText;
  int mShownMidiActivityCount = 0;
  int mMidiLedTicks = 0;
  std::string mStatusText; // export and render status line
  int mStatusTicks = 0;    // idle ticks left for mStatusText; -1 until replaced
  // The render watch, and its steady clock (tests step it by hand).
  bool mRenderBusy = false;
  bool mRenderingShown = false;
  std::chrono::steady_clock::time_point mRenderBusySince{};
  std::function<std::chrono::steady_clock::time_point()> mIdleClock = [] { return std::chrono::steady_clock::now(); };

  // The sample-load and trim jobs this object starts; declared last, so they
  // are cancelled and waited for before any member above is released.
  mokan::JobTracker mJobs;
};
