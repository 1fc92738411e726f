// Drives a plug-in object the way a host does, without audio devices or
// windows: reset with a sample rate and block size, blocks with MIDI at
// sample offsets, tempo and the offline flag, parameter changes from the
// host, the editor and a preset, state save and restore, and idle ticks.
// Everything runs on the calling thread; a test that wants a separate audio
// thread calls ProcessBlock from that thread. It is the plug-in's host link
// while it lives and records what the plug-in tells its host.
#pragma once

#include "framework/base/IPlugHostLink.h"
#include "framework/base/IPlugPlugin.h"
#include "framework/core/IPlugByteChunk.h"
#include "framework/core/IPlugMidi.h"
#include "framework/core/IPlugStructs.h"

#include <vector>

namespace iplug {

class HeadlessHost final : private IHostLink
{
public:
  // One notification the plug-in sent to its host.
  struct HostNotification
  {
    enum EKind
    {
      kBeginEdit,
      kPerformEdit,
      kEndEdit
    };
    EKind kind;
    int paramIdx;
    double normalizedValue; // for kPerformEdit; 0 otherwise
  };

  // Installs itself as the plug-in's host link; the destructor puts back the
  // link that was there before.
  explicit HeadlessHost(Plugin& plug);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  Plugin& Plug() { return mPlug; }

  // Sets the rate and block size and calls OnReset, as a host does before it
  // starts processing. The output buffers get room for blockSize frames.
  void Reset(double sampleRate, int blockSize);

  // Tempo passed with the following blocks; 0 or less means the host gives
  // none, so the plug-in sees the default of 120.
  void SetTempo(double bpm) { mTempo = bpm; }
  void SetOffline(bool offline) { mPlug.SetRenderingOffline(offline); }
  void SetOutputsConnected(int count) { mPlug.SetChannelConnections(kOutput, count); }
  // Value written into every output sample before each block, so a test can
  // see which samples the plug-in left alone. 0 by default.
  void SetOutputFill(double value) { mOutputFill = value; }

  // Queued for the next block, delivered in the order added through
  // ProcessMidiMsg before the block's ProcessBlock.
  void QueueMidi(const IMidiMsg& msg) { mPendingMidi.push_back(msg); }
  // A host automation point for the next block: stored and reported with
  // OnParamChange(idx, kHost, offset) inside that block's processing call.
  void QueueHostParamChange(int paramIdx, double normalizedValue, int sampleOffset = 0);

  // Runs one block of nFrames (which may be 0). nFrames above the reset's
  // block size grows the buffers first, outside the processing call.
  void ProcessBlock(int nFrames);
  // Runs blocks of the reset's block size until nFrames frames are done and
  // returns the output channels concatenated.
  std::vector<std::vector<double>> Render(int nFrames);

  // Output of the last block; empty for a channel the plug-in does not have.
  const std::vector<double>& Output(int channel) const { return mOutputs.at(static_cast<size_t>(channel)); }
  int LastBlockFrames() const { return mLastBlockFrames; }

  // Editor path: store, inform the host, OnParamChange(idx, kUI, -1).
  void SetParamFromUI(int paramIdx, double normalizedValue) { mPlug.SendParameterValueFromUI(paramIdx, normalizedValue); }
  // Preset recall: stores each value, then OnParamChange(i, kPresetRecall, -1)
  // for every parameter in index order.
  void RecallPreset(const std::vector<double>& values);

  // The plug-in's state chunk (SerializeState into an empty chunk).
  IByteChunk SaveState() const;
  // UnserializeState(chunk, 0); returns its result.
  int RestoreState(const IByteChunk& chunk);

  // Runs the idle hook count times, as the 20 ms timer would.
  void Idle(int count = 1);

  // What the plug-in told its host since this host was made or last cleared.
  const std::vector<HostNotification>& GetHostNotifications() const { return mHostNotifications; }
  void ClearHostNotifications() { mHostNotifications.clear(); }

private:
  void BeginEdit(int paramIdx) override;
  void PerformEdit(int paramIdx, double normalizedValue) override;
  void EndEdit(int paramIdx) override;
  void EditorResized(int width, int height) override {}

  Plugin& mPlug;
  IHostLink* mPreviousLink;
  std::vector<HostNotification> mHostNotifications;
  double mTempo = 0.0;
  double mOutputFill = 0.0;
  int mLastBlockFrames = 0;
  std::vector<IMidiMsg> mPendingMidi;
  struct HostParamChange
  {
    int paramIdx;
    double normalizedValue;
    int sampleOffset;
  };
  std::vector<HostParamChange> mPendingParamChanges;
  std::vector<std::vector<double>> mOutputs;
  std::vector<double*> mOutputPointers;
};

} // namespace iplug
