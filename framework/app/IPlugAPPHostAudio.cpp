// The host's audio side: driver and device probes through RtAudio, the stream, the silent driver
// of the no-device mode, and the processing call on the audio thread.
#include "framework/app/IPlugAPPHost.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <cmath>

namespace iplug {
namespace {

// "dummy", unknown names and the empty string all map to UNSPECIFIED, which callers treat as
// automatic or unavailable.
RtAudio::Api ApiByName(const std::string& name)
{
  const RtAudio::Api api = RtAudio::getCompiledApiByName(name);
  return api == RtAudio::RTAUDIO_DUMMY ? RtAudio::UNSPECIFIED : api;
}

// The output devices of one driver, probed through a temporary device object.
std::vector<RtAudio::DeviceInfo> ProbeOutputs(RtAudio::Api api)
{
  std::vector<RtAudio::DeviceInfo> outputs;
  // A driver whose device object fails to construct or probe yields an empty list rather than an
  // error; only probed devices with output channels count.
  try
  {
    RtAudio audio(api);
    audio.showWarnings(false);
    const unsigned int count = audio.getDeviceCount();
    for (unsigned int i = 0; i < count; ++i)
    {
      RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
      if (info.probed && info.outputChannels > 0)
        outputs.push_back(info);
    }
  }
  catch (const RtAudioError&)
  {
  }
  return outputs;
}

} // namespace

std::vector<std::string> IPlugAPPHost::AudioDriverNames() const
{
  std::vector<RtAudio::Api> apis;
  RtAudio::getCompiledApi(apis);
  std::vector<std::string> names;
  for (RtAudio::Api api : apis)
    if (api != RtAudio::RTAUDIO_DUMMY)
      names.push_back(RtAudio::getApiName(api));
  return names;
}

std::string IPlugAPPHost::EffectiveAudioDriver() const
{
  bool foundOutput = false;
  return ResolveAudioDriver(foundOutput);
}

// A compiled driver named in the settings is returned without probing. Otherwise drivers are
// probed in order, and the first that lists an output wins with foundOutput set: if jack lists
// none and pulse lists one, pulse is returned. No-device mode skips probing; the fallback is the
// first driver, or empty when none is compiled.
std::string IPlugAPPHost::ResolveAudioDriver(bool& foundOutput) const
{
  foundOutput = false;
  if (ApiByName(mSettings.audioDriver) != RtAudio::UNSPECIFIED)
    return mSettings.audioDriver;
  const std::vector<std::string> drivers = AudioDriverNames();
  if (!IsNoDeviceMode())
  {
    for (const std::string& driver : drivers)
      if (!ProbeOutputs(ApiByName(driver)).empty())
      {
        foundOutput = true;
        return driver;
      }
  }
  return drivers.empty() ? std::string() : drivers.front();
}

std::vector<std::string> IPlugAPPHost::OutputDeviceNames(const std::string& driver) const
{
  std::vector<std::string> names;
  if (IsNoDeviceMode() || ApiByName(driver) == RtAudio::UNSPECIFIED)
    return names;
  for (const RtAudio::DeviceInfo& info : ProbeOutputs(ApiByName(driver)))
    names.push_back(info.name);
  return names;
}

std::vector<int> IPlugAPPHost::SampleRatesOf(const std::string& driver, const std::string& device) const
{
  std::vector<int> rates;
  if (!IsNoDeviceMode() && ApiByName(driver) != RtAudio::UNSPECIFIED)
  {
    for (const RtAudio::DeviceInfo& info : ProbeOutputs(ApiByName(driver)))
    {
      // An empty device name matches the driver's default output, as TryToChangeAudio does.
      if (info.name == device || (device.empty() && info.isDefaultOutput))
        for (unsigned int rate : info.sampleRates)
          rates.push_back(static_cast<int>(rate));
    }
  }
  // No matching device, or no-device mode, gives a fixed list of common rates.
  if (rates.empty())
    rates = {44100, 48000, 88200, 96000};
  return rates;
}

bool IPlugAPPHost::TryToChangeAudioDriverType()
{
  // The stream closes before its device object is deleted; no-device mode leaves mDAC null.
  CloseAudio();
  mDAC.reset();
  if (IsNoDeviceMode())
    return true;
  bool foundOutput = false;
  const std::string driver = ResolveAudioDriver(foundOutput);
  try
  {
    mDAC = std::make_unique<RtAudio>(ApiByName(driver));
    mDAC->showWarnings(false);
  }
  catch (const RtAudioError& e)
  {
    mDAC.reset();
    mLastAudioError = e.getMessage();
    ShowError("The audio driver \"" + driver + "\" is not available: " + mLastAudioError, "Audio Error");
    return false;
  }
  // The settings file records what "automatic" chose, but only a driver chosen for its output
  // device: after a start with no device at all, "automatic" stays, so the next start looks
  // again.
  if (mSettings.audioDriver.empty() && foundOutput)
    mSettings.audioDriver = driver;
  return true;
}

bool IPlugAPPHost::TryToChangeAudio()
{
  CloseAudio();
  mLastAudioError.clear();
  if (IsNoDeviceMode())
    return StartSilentDriver();
  if (!mDAC)
  {
    mLastAudioError = "no audio driver";
    // Without a device object the silent driver still runs, but false reports the failure.
    StartSilentDriver();
    return false;
  }

  try
  {
    const unsigned int count = mDAC->getDeviceCount();
    // deviceId == count marks "not found"; the loop stops at the first output device whose name
    // matches.
    unsigned int deviceId = count;
    RtAudio::DeviceInfo device;
    for (unsigned int i = 0; i < count && deviceId == count; ++i)
    {
      RtAudio::DeviceInfo info = mDAC->getDeviceInfo(i);
      if (info.probed && info.outputChannels > 0 && info.name == mSettings.outputDevice)
      {
        deviceId = i;
        device = info;
      }
    }
    // An unmatched or empty outputDevice falls back to the default output. With no devices at all,
    // deviceId stays count and the check below throws; outputChannels == 0 rejects an input-only
    // default.
    if (deviceId == count && count > 0)
    {
      deviceId = mDAC->getDefaultOutputDevice();
      device = mDAC->getDeviceInfo(deviceId);
    }
    if (deviceId >= count || device.outputChannels == 0)
      throw RtAudioError("no audio output device found", RtAudioError::INVALID_DEVICE);

    // A rate the device does not offer would fail to open: take the device's own instead.
    unsigned int rate = static_cast<unsigned int>(mSettings.sampleRate);
    // For example, 48000 on a device offering only {44100, 96000} with preferred rate 44100 opens
    // at 44100; a zero preferred rate takes the last listed rate.
    if (!device.sampleRates.empty() &&
        std::find(device.sampleRates.begin(), device.sampleRates.end(), rate) == device.sampleRates.end())
      rate = device.preferredSampleRate ? device.preferredSampleRate : device.sampleRates.back();

    RtAudio::StreamParameters output;
    output.deviceId = deviceId;
    // At most two channels: a mono device gets one, and AudioCallback then passes a null second
    // channel.
    output.nChannels = std::min(device.outputChannels, 2u);
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_NONINTERLEAVED;
    options.streamName = mAppName;
    // frames goes in and comes back out, because openStream may replace the requested size with
    // one the device supports.
    unsigned int frames = static_cast<unsigned int>(mSettings.bufferSize);
    mDAC->openStream(&output, nullptr, RTAUDIO_FLOAT64, rate, &frames, &IPlugAPPHost::AudioCallback, this, &options);

    // The stream is open but not running: the plug-in is reset with what the device gave.
    mPlug->SetSampleRate(mDAC->getStreamSampleRate());
    mPlug->SetBlockSize(static_cast<int>(frames));
    mPlug->SetChannelConnections(kOutput, static_cast<int>(output.nChannels));
    mPlug->SetRenderingOffline(false);
    mPlug->OnReset();
    // Starting only after OnReset means the first callback already sees the new rate and block
    // size.
    mDAC->startStream();
    return true;
  }
  catch (const RtAudioError& e)
  {
    mLastAudioError = e.getMessage();
  }
  // A stream that opened before the failure is closed so that a later TryToChangeAudio can open it
  // again.
  if (mDAC && mDAC->isStreamOpen())
    mDAC->closeStream();
  ShowError("The audio device could not be opened: " + mLastAudioError, "Audio Error");
  // Without sound the plug-in still renders risers and exports.
  StartSilentDriver();
  return false;
}

bool IPlugAPPHost::StartSilentDriver()
{
  // Resets the plug-in to the settings' rate and block size with two outputs before the silent
  // driver's thread starts; returns whether Start succeeded.
  const double rate = mSettings.sampleRate;
  const int blockSize = mSettings.bufferSize;
  mPlug->SetSampleRate(rate);
  mPlug->SetBlockSize(blockSize);
  mPlug->SetChannelConnections(kOutput, 2);
  mPlug->SetRenderingOffline(false);
  mPlug->OnReset();
  return mSilentDriver.Start(rate, blockSize, [this](double** outputs, int nFrames) { ProcessAudioBlock(outputs, nFrames); });
}

void IPlugAPPHost::CloseAudio()
{
  // The silent driver stops first; RtAudio errors are swallowed so none escapes a close, and mDAC
  // itself is kept for the next TryToChangeAudio.
  mSilentDriver.Stop();
  if (!mDAC)
    return;
  try
  {
    if (mDAC->isStreamRunning())
      mDAC->stopStream();
    if (mDAC->isStreamOpen())
      mDAC->closeStream();
  }
  catch (const RtAudioError&)
  {
  }
}

bool IPlugAPPHost::IsStreamRunning() const { return mDAC && mDAC->isStreamRunning(); }

// Runs on RtAudio's thread and ignores input, stream time and status; returning 0 keeps the stream
// running.
int IPlugAPPHost::AudioCallback(void* output, void*, unsigned int nFrames, double, unsigned int, void* user)
{
  auto* host = static_cast<IPlugAPPHost*>(user);
  auto* samples = static_cast<double*>(output);
  // Non-interleaved: each channel's nFrames follow the previous channel's.
  double* outputs[2] = {samples, host->mPlug->NChannelsConnected(kOutput) > 1 ? samples + nFrames : nullptr};
  host->ProcessAudioBlock(outputs, static_cast<int>(nFrames));
  return 0;
}

void IPlugAPPHost::ProcessAudioBlock(double** outputs, int nFrames)
{
  mPlug->SetTimeInfo(ITimeInfo()); // no transport: tempo 120
  // The channel is read once per block: a setting of 10 passes only messages whose zero-based
  // Channel() is 9, plus those with no status. Filtered messages are still popped, so the queue
  // empties.
  const int channel = mMidiChannel.load(std::memory_order_relaxed);
  IMidiMsg msg;
  while (mMidiQueue.Pop(msg))
  {
    if (channel > 0 && msg.StatusMsg() != IMidiMsg::kNone && msg.Channel() != channel - 1)
      continue;
    mPlug->ProcessMidiMsg(msg);
    mMidiDelivered.fetch_add(1, std::memory_order_relaxed);
  }
  // All queued MIDI is handed over before the block, so it takes effect from the block's first
  // frame.
  mPlug->ProcessBlock(nullptr, outputs, nFrames);
  mBlocksProcessed.fetch_add(1, std::memory_order_relaxed);
}

} // namespace iplug
