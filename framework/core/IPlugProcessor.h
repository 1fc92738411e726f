// The audio side of a plug-in: sample rate, block size, the host's time
// information, channel connections, the offline flag and the processing
// hooks. A host wrapper sets the values; the plug-in reads them.
#pragma once

#include "framework/core/IPlugConfig.h"
#include "framework/core/IPlugConstants.h"
#include "framework/core/IPlugMidi.h"
#include "framework/core/IPlugStructs.h"

#include <atomic>

namespace iplug {

class IPlugProcessor
{
public:
  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor() = default;
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // Audio thread, once per block. The default writes silence to the
  // connected outputs.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  // Audio thread, once for each incoming message of a block, before that
  // block's ProcessBlock.
  virtual void ProcessMidiMsg(const IMidiMsg& msg) {}
  // After the sample rate or block size was set, while processing is stopped.
  virtual void OnReset() {}

  double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
  int GetBlockSize() const { return mBlockSize.load(std::memory_order_relaxed); }
  int GetLatency() const { return mLatency; }
  // Tempo of the current block: the host's, or 120 when it gives none.
  double GetTempo() const { return mTimeInfo.mTempo; }
  const ITimeInfo& GetTimeInfo() const { return mTimeInfo; }
  // True while the host renders faster than real time.
  bool GetRenderingOffline() const { return mRenderingOffline.load(std::memory_order_relaxed); }

  int MaxNChannels(ERoute direction) const { return direction == kInput ? mMaxInputs : mMaxOutputs; }
  int NChannelsConnected(ERoute direction) const
  {
    return (direction == kInput ? mInputsConnected : mOutputsConnected).load(std::memory_order_relaxed);
  }

  // Called by host wrappers, never by the plug-in.
  void SetSampleRate(double sampleRate);
  void SetBlockSize(int blockSize);
  void SetTimeInfo(const ITimeInfo& timeInfo) { mTimeInfo = timeInfo; }
  void SetRenderingOffline(bool offline) { mRenderingOffline.store(offline, std::memory_order_relaxed); }
  // Clamped to 0..MaxNChannels(direction).
  void SetChannelConnections(ERoute direction, int count);

private:
  std::atomic<double> mSampleRate{kDefaultSampleRate};
  std::atomic<int> mBlockSize{kDefaultBlockSize};
  std::atomic<bool> mRenderingOffline{false};
  std::atomic<int> mInputsConnected{0};
  std::atomic<int> mOutputsConnected{0};
  ITimeInfo mTimeInfo;
  int mMaxInputs = 0;
  int mMaxOutputs = 0;
  int mLatency = 0;
};

// Parses "inputs-outputs" ("0-2"); a missing or malformed count is 0.
void ParseChannelIO(const char* channelIO, int& inputs, int& outputs);

} // namespace iplug
