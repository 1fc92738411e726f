// MOKAN.vst3 loaded through JUCE's VST3 hosting, as a digital audio
// workstation built on JUCE would load it, with the plug-in's own VST3
// interfaces at hand for the checks that look beneath JUCE.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vst3host {

class LoadedPlugin
{
public:
  // Null, with the reason in error, when JUCE finds no plug-in in the
  // bundle or cannot make an instance.
  static std::unique_ptr<LoadedPlugin> Load(const std::string& bundlePath, double sampleRate, int blockSize,
                                            std::string& error);
  ~LoadedPlugin();

  juce::AudioPluginInstance& Instance() { return *mInstance; }
  const juce::PluginDescription& Description() const { return mDescription; }
  // The same object's VST3 interfaces (held by JUCE's instance).
  Steinberg::Vst::IComponent& Component() { return *mComponent; }
  Steinberg::Vst::IEditController& Controller() { return *mController; }
  Steinberg::Vst::IMidiMapping* MidiMapping() { return mMidiMapping; }

  // The plug-in's value of a parameter, straight from its controller.
  double ParamNormalized(int paramId) { return mController->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(paramId)); }
  std::string ParamText(int paramId, double normalized);

  // The JUCE parameter whose VST3 ID is paramId, or null.
  juce::AudioProcessorParameter* ParameterWithID(int paramId);

  // The component's raw state bytes (IComponent::getState).
  juce::MemoryBlock RawState();

  // The host's preset path: a .vstpreset file's bytes made from the plug-in's
  // state, and such bytes loaded into it (component state, then controller).
  juce::MemoryBlock Preset();
  bool LoadPreset(const juce::MemoryBlock& preset);

private:
  LoadedPlugin() = default;

  juce::PluginDescription mDescription;
  std::unique_ptr<juce::AudioPluginInstance> mInstance;
  Steinberg::Vst::IComponent* mComponent = nullptr;
  Steinberg::Vst::IEditController* mController = nullptr;
  Steinberg::Vst::IMidiMapping* mMidiMapping = nullptr;
};

// A transport that plays at a fixed tempo.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
  explicit FixedTempoPlayHead(double bpm) : mBpm(bpm) {}
  juce::Optional<PositionInfo> getPosition() const override;
  void Advance(int frames) { mSamples += frames; }

private:
  double mBpm;
  juce::int64 mSamples = 0;
};

// Runs JUCE's message loop for about milliseconds.
void RunMessageLoop(int milliseconds);

// A session state as JUCE saves one (setStateInformation restores it): the
// plug-in's state as its component's and its controller's, which for a
// single-component plug-in are the same bytes.
juce::MemoryBlock MakeJuceSessionState(const std::vector<uint8_t>& pluginState);

} // namespace vst3host
