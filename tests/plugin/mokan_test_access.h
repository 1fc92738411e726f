// Test access to the plug-in's private state: puts a pending hit and a
// finished riser where the load job and the engine would, and reads the
// player's positions and queues.
#pragma once

#include "plugin/MOKAN.h"
#include "tests/engine/processor_test_access.h"

#include <memory>
#include <mutex>

struct MOKANTestAccess
{
  // What the load job leaves for the audio thread: a hit at the host rate
  // with its region, the frames over which the player fades the region's
  // edges (none by default: the hit plays as it is) and the engine's sample
  // version it was made for.
  static void SetPendingSample(MOKAN& plug, std::shared_ptr<mokan::SampleData> sample, int startFrame,
                               int endFrame, int version, int edgeFadeFrames = 0)
  {
    std::lock_guard<std::mutex> lock(plug.mSampleMutex);
    plug.mPendingPlaybackSample = std::move(sample);
    plug.mPendingTrimStartFrame = startFrame;
    plug.mPendingTrimEndFrame = endFrame;
    plug.mPendingHitFadeFrames = edgeFadeFrames;
    plug.mPendingSampleVersion = version;
  }

  static std::shared_ptr<mokan::SampleData> PendingSample(MOKAN& plug, int* version = nullptr)
  {
    std::lock_guard<std::mutex> lock(plug.mSampleMutex);
    if (version != nullptr)
      *version = plug.mPendingSampleVersion;
    return plug.mPendingPlaybackSample;
  }

  // What the engine does when a render finishes.
  static void PublishRiser(MOKAN& plug, std::shared_ptr<mokan::RiserData> riser)
  {
    mokan::MokanProcessorTestAccess::Publish(plug.mProcessor, std::move(riser));
  }

  // The riser and hit in use, as if taken up earlier (either may be null).
  static void SetPlayback(MOKAN& plug, std::shared_ptr<mokan::RiserData> riser,
                          std::shared_ptr<mokan::SampleData> hit, int startFrame, int endFrame, int version,
                          int edgeFadeFrames = 0)
  {
    plug.mRiser.store(std::move(riser));
    plug.mPlaybackSample.store(std::move(hit));
    plug.mCommittedTrimStartFrame.store(startFrame);
    plug.mCommittedTrimEndFrame.store(endFrame);
    plug.mCommittedHitFadeFrames.store(edgeFadeFrames);
    plug.mCommittedSampleVersion.store(version);
  }

  static std::mutex& SampleMutex(MOKAN& plug) { return plug.mSampleMutex; }
  static mokan::MokanProcessor& Engine(MOKAN& plug) { return plug.mProcessor; }
  static bool RiserReady(MOKAN& plug) { return plug.mProcessor.hasFinishedRiser(); }
  static std::shared_ptr<mokan::RiserData> Riser(MOKAN& plug) { return plug.mRiser.load(); }
  static std::shared_ptr<mokan::SampleData> PlaybackSample(MOKAN& plug) { return plug.mPlaybackSample.load(); }
  static int CommittedVersion(MOKAN& plug) { return plug.mCommittedSampleVersion.load(); }
  static int CommittedStart(MOKAN& plug) { return plug.mCommittedTrimStartFrame.load(); }
  static int CommittedEnd(MOKAN& plug) { return plug.mCommittedTrimEndFrame.load(); }
  static int RiserPos(MOKAN& plug) { return plug.mRiserPos.load(); }
  static int HitPos(MOKAN& plug) { return plug.mHitPos.load(); }
  static double HostBpm(MOKAN& plug) { return plug.mHostBpm.load(); }
  static int MidiActivityCount(MOKAN& plug) { return plug.mMidiActivityCount.load(); }
  // The status line as the idle handler keeps it ("Rendering...", export statuses).
  static const std::string& StatusText(MOKAN& plug) { return plug.mStatusText; }
  static bool PopParamChange(MOKAN& plug, iplug::ParamTuple& change) { return plug.mParamChangesToUI.Pop(change); }
  static bool PopPreviewCommand(MOKAN& plug, PreviewCommand& command) { return plug.mPreviewCommands.Pop(command); }
  static bool StartJob(MOKAN& plug, mokan::JobTracker::Job job) { return plug.mJobs.Start(std::move(job)); }
};
