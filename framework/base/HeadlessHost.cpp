/*
 * Drives a Plugin on the calling thread the way a host would. The constructor installs this object
 * as the plug-in's host link, and the destructor restores the earlier link. Reset sizes one output
 * buffer per output channel. ProcessBlock refills those buffers, then hands the plug-in the queued
 * host parameter changes, the tempo and the queued MIDI, in that order, before calling its
 * ProcessBlock with no inputs. Render splits a length into blocks of the plug-in's block size. The
 * edit callbacks only record notifications for a test to read.
 */
#include "framework/base/HeadlessHost.h"

#include <algorithm>

namespace iplug {

HeadlessHost::HeadlessHost(Plugin& plug)
  : mPlug(plug), mPreviousLink(plug.GetHostLink())
{
  mOutputs.resize(static_cast<size_t>(mPlug.MaxNChannels(kOutput)));
  mOutputPointers.resize(mOutputs.size(), nullptr);
  mPlug.SetHostLink(this);
}

HeadlessHost::~HeadlessHost()
{
  // The earlier link is put back only while this object is still installed, so a link set by
  // someone else afterwards stays in place.
  if (mPlug.GetHostLink() == this)
    mPlug.SetHostLink(mPreviousLink);
}

void HeadlessHost::Reset(double sampleRate, int blockSize)
{
  mPlug.SetSampleRate(sampleRate);
  mPlug.SetBlockSize(blockSize);
  for (auto& channel : mOutputs)
    channel.assign(static_cast<size_t>(std::max(blockSize, 0)), 0.0);
  mPlug.OnReset();
}

void HeadlessHost::QueueHostParamChange(int paramIdx, double normalizedValue, int sampleOffset)
{
  mPendingParamChanges.push_back({paramIdx, normalizedValue, sampleOffset});
}

void HeadlessHost::ProcessBlock(int nFrames)
{
  const int frames = std::max(nFrames, 0);
  for (size_t c = 0; c < mOutputs.size(); ++c)
  {
    // Buffers only grow. The fill covers the whole buffer, so after Reset(…, 512) a
    // ProcessBlock(64) still writes the fill into all 512 samples.
    if (static_cast<int>(mOutputs[c].size()) < frames)
      mOutputs[c].resize(static_cast<size_t>(frames));
    std::fill(mOutputs[c].begin(), mOutputs[c].end(), mOutputFill);
    mOutputPointers[c] = mOutputs[c].data();
  }

  // What follows is the host's processing call (the audio thread).
  for (const HostParamChange& change : mPendingParamChanges)
  {
    // Changes for out-of-range indices are dropped without any OnParamChange.
    if (IParam* param = mPlug.GetParam(change.paramIdx))
    {
      param->SetNormalized(change.normalizedValue);
      mPlug.OnParamChange(change.paramIdx, kHost, change.sampleOffset);
    }
  }
  mPendingParamChanges.clear();

  ITimeInfo timeInfo;
  // Only a positive tempo replaces the ITimeInfo default.
  if (mTempo > 0.0)
    timeInfo.mTempo = mTempo;
  mPlug.SetTimeInfo(timeInfo);

  for (const IMidiMsg& msg : mPendingMidi)
    mPlug.ProcessMidiMsg(msg);
  mPendingMidi.clear();

  // With no output channels the plug-in gets a null output array.
  mPlug.ProcessBlock(nullptr, mOutputPointers.empty() ? nullptr : mOutputPointers.data(), frames);
  mLastBlockFrames = frames;
}

std::vector<std::vector<double>> HeadlessHost::Render(int nFrames)
{
  std::vector<std::vector<double>> rendered(mOutputs.size());
  // Clamped to at least 1 so the loop always advances. With a block size of 512, Render(1200) runs
  // blocks of 512, 512 and 176.
  const int blockSize = std::max(1, mPlug.GetBlockSize());
  for (int done = 0; done < nFrames;)
  {
    const int frames = std::min(blockSize, nFrames - done);
    ProcessBlock(frames);
    for (size_t c = 0; c < mOutputs.size(); ++c)
      rendered[c].insert(rendered[c].end(), mOutputs[c].begin(), mOutputs[c].begin() + frames);
    done += frames;
  }
  return rendered;
}

void HeadlessHost::RecallPreset(const std::vector<double>& values)
{
  // Extra values are ignored, and parameters past the end of values keep their current settings.
  const int n = std::min(static_cast<int>(values.size()), mPlug.NParams());
  for (int i = 0; i < n; ++i)
    mPlug.GetParam(i)->Set(values[static_cast<size_t>(i)]);
  // Every value is stored before the first notification, so each handler sees the whole preset.
  for (int i = 0; i < n; ++i)
    mPlug.OnParamChange(i, kPresetRecall, -1);
}

IByteChunk HeadlessHost::SaveState() const
{
  IByteChunk chunk;
  mPlug.SerializeState(chunk);
  return chunk;
}

int HeadlessHost::RestoreState(const IByteChunk& chunk)
{
  return mPlug.UnserializeState(chunk, 0);
}

void HeadlessHost::Idle(int count)
{
  for (int i = 0; i < count; ++i)
    mPlug.OnTimer();
}

void HeadlessHost::BeginEdit(int paramIdx)
{
  mHostNotifications.push_back({HostNotification::kBeginEdit, paramIdx, 0.0});
}

void HeadlessHost::PerformEdit(int paramIdx, double normalizedValue)
{
  mHostNotifications.push_back({HostNotification::kPerformEdit, paramIdx, normalizedValue});
}

void HeadlessHost::EndEdit(int paramIdx)
{
  mHostNotifications.push_back({HostNotification::kEndEdit, paramIdx, 0.0});
}

} // namespace iplug
