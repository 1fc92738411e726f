// The host's MIDI input through RtMidi: port probes, opening the chosen port (or a virtual port of
// our own) and the callback that queues messages for the audio thread.
#include "framework/app/IPlugAPPHost.h"

#include <rtmidi/RtMidi.h>

#include <cstdio>
#include <unistd.h>

namespace iplug {
namespace {

constexpr char kMidiPortName[] = "MIDI In";

RtMidi::Api MidiApiByName(const std::string& name)
{
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  for (RtMidi::Api api : apis)
    if (api != RtMidi::RTMIDI_DUMMY && RtMidi::getApiName(api) == name)
      return api;
  return RtMidi::UNSPECIFIED;
}

// Reports RtMidi's errors on standard error instead of letting them throw; user is the host.
void OnMidiError(RtMidiError::Type type, const std::string& text, void* user)
{
  if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
    std::fprintf(stderr, "%s: MIDI: %s\n", static_cast<const IPlugAPPHost*>(user)->GetAppName().c_str(),
                 text.c_str());
}

std::unique_ptr<RtMidiIn> MakeMidiIn(const IPlugAPPHost& host, RtMidi::Api api)
{
  try
  {
    auto input = std::make_unique<RtMidiIn>(api, host.GetMidiClientName(), 1024);
    input->setErrorCallback(&OnMidiError, const_cast<IPlugAPPHost*>(&host));
    return input;
  }
  catch (const RtMidiError& e)
  {
    std::fprintf(stderr, "%s: MIDI: %s\n", host.GetAppName().c_str(), e.getMessage().c_str());
    return nullptr;
  }
}

} // namespace

std::vector<std::string> IPlugAPPHost::MidiDriverNames() const
{
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  std::vector<std::string> names;
  for (RtMidi::Api api : apis)
    if (api != RtMidi::RTMIDI_DUMMY)
      names.push_back(RtMidi::getApiName(api));
  return names;
}

std::string IPlugAPPHost::EffectiveMidiDriver() const
{
  if (MidiApiByName(mSettings.midiDriver) != RtMidi::UNSPECIFIED)
    return mSettings.midiDriver;
  // JACK users route MIDI through JACK; elsewhere the ALSA sequencer, where the machine has one.
  if (EffectiveAudioDriver() == "jack" || access("/dev/snd/seq", F_OK) != 0)
    if (MidiApiByName("jack") != RtMidi::UNSPECIFIED)
      return "jack";
  const std::vector<std::string> drivers = MidiDriverNames();
  return drivers.empty() ? std::string() : drivers.front();
}

std::vector<std::string> IPlugAPPHost::MidiInputNames(const std::string& driver) const
{
  std::vector<std::string> names;
  if (IsNoDeviceMode() || MidiApiByName(driver) == RtMidi::UNSPECIFIED)
    return names;
  std::unique_ptr<RtMidiIn> probe = MakeMidiIn(*this, MidiApiByName(driver));
  if (!probe)
    return names;
  const unsigned int count = probe->getPortCount();
  for (unsigned int i = 0; i < count; ++i)
  {
    const std::string name = probe->getPortName(i);
    if (!name.empty() && name.rfind(GetMidiClientName(), 0) != 0) // not our own ports
      names.push_back(name);
  }
  return names;
}

bool IPlugAPPHost::InitMidi()
{
  CloseMidi();
  mMidiChannel.store(mSettings.midiChannel, std::memory_order_relaxed);
  if (IsNoDeviceMode() || mSettings.midiInput.empty())
    return true;
  const std::string driver = EffectiveMidiDriver();
  mMidiIn = MakeMidiIn(*this, MidiApiByName(driver));
  if (!mMidiIn)
    return false;
  mMidiIn->ignoreTypes(true, true, true); // no SysEx, timing or active sensing
  mMidiIn->setCallback(&IPlugAPPHost::MidiCallback, this);

  if (mSettings.midiInput == kVirtualMidiInput)
  {
    mMidiIn->openVirtualPort(kMidiPortName);
  }
  else
  {
    const unsigned int count = mMidiIn->getPortCount();
    for (unsigned int i = 0; i < count && !mMidiIn->isPortOpen(); ++i)
      if (mMidiIn->getPortName(i) == mSettings.midiInput)
        mMidiIn->openPort(i, kMidiPortName);
  }
  // A virtual port reports no open port in every API, so only a named port is checked.
  if (mSettings.midiInput != kVirtualMidiInput && !mMidiIn->isPortOpen())
  {
    std::fprintf(stderr, "%s: MIDI: the input \"%s\" was not found\n", mAppName.c_str(), mSettings.midiInput.c_str());
    mMidiIn.reset();
    return false;
  }
  return true;
}

void IPlugAPPHost::CloseMidi()
{
  if (!mMidiIn)
    return;
  // Once closed, the MIDI thread no longer calls back.
  mMidiIn->cancelCallback();
  mMidiIn->closePort();
  mMidiIn.reset();
}

bool IPlugAPPHost::IsMidiInputOpen() const { return mMidiIn != nullptr; }

void IPlugAPPHost::MidiCallback(double, std::vector<unsigned char>* message, void* user)
{
  if (!message || message->empty() || message->size() > 3)
    return;
  auto* host = static_cast<IPlugAPPHost*>(user);
  IMidiMsg msg(0, (*message)[0], message->size() > 1 ? (*message)[1] : 0, message->size() > 2 ? (*message)[2] : 0);
  host->mMidiQueue.Push(msg); // a full queue drops the message
}

} // namespace iplug
