/*
 * Parses the channel-count string, takes channel limits from the configuration, and keeps the
 * settings a host passes in. Sample rates and block sizes that are not positive are ignored.
 */
#include "framework/core/IPlugProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace iplug {

void ParseChannelIO(const char* channelIO, int& inputs, int& outputs)
{
  inputs = 0;
  outputs = 0;
  if (channelIO == nullptr)
    return;
  char* end = nullptr;
  const long in = std::strtol(channelIO, &end, 10);
  // Both counts must parse, with '-' directly after the first; otherwise both stay 0, e.g. "2 2"
  // or "2-" give 0 and 0.
  if (end == channelIO || *end != '-')
    return;
  const char* outText = end + 1;
  const long out = std::strtol(outText, &end, 10);
  if (end == outText)
    return;
  // Counts are clamped to 0..64, so "-1-2" gives 0 inputs and 2 outputs.
  inputs = static_cast<int>(std::clamp(in, 0L, 64L));
  outputs = static_cast<int>(std::clamp(out, 0L, 64L));
}

IPlugProcessor::IPlugProcessor(const Config& config)
  : mLatency(config.latency)
{
  ParseChannelIO(config.channelIOStr.c_str(), mMaxInputs, mMaxOutputs);
  // All channels count as connected until a host reports otherwise.
  mInputsConnected.store(mMaxInputs);
  mOutputsConnected.store(mMaxOutputs);
}

void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  if (outputs == nullptr || nFrames <= 0)
    return;
  // Only connected outputs are cleared, and null channel pointers are skipped.
  const int nOut = NChannelsConnected(kOutput);
  for (int c = 0; c < nOut; ++c)
  {
    if (outputs[c] != nullptr)
      std::fill(outputs[c], outputs[c] + nFrames, 0.0);
  }
}

void IPlugProcessor::SetSampleRate(double sampleRate)
{
  if (sampleRate > 0.0)
    mSampleRate.store(sampleRate, std::memory_order_relaxed);
}

void IPlugProcessor::SetBlockSize(int blockSize)
{
  if (blockSize > 0)
    mBlockSize.store(blockSize, std::memory_order_relaxed);
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int count)
{
  // A count above the maximum is stored as the maximum: with 2 outputs, 6 becomes 2.
  const int clamped = std::clamp(count, 0, MaxNChannels(direction));
  (direction == kInput ? mInputsConnected : mOutputsConnected).store(clamped, std::memory_order_relaxed);
}

} // namespace iplug
