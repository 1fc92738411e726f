/*
 * Loads a VST3 bundle through JUCE's VST3 format and keeps, next to the JUCE instance, the
 * plug-in's own IComponent, IEditController and IMidiMapping, reached through JUCE's extensions
 * visitor. Load must succeed before any other member is used. The controller and MIDI mapping come
 * from queryInterface and are released in the destructor before the instance is reset. Presets go
 * through JUCE's VST3 client, while RawState reads the component directly. The play head, a
 * message-loop pump and a builder for a JUCE-style session state complete the host.
 */
#include "juce_host.h"

#include "vst3_text.h"

#include "public.sdk/source/common/memorystream.h"

namespace vst3host {

using namespace Steinberg;

namespace {

// Finds the VST3 component inside a JUCE instance.
struct ComponentFinder final : juce::ExtensionsVisitor
{
  void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
  Vst::IComponent* component = nullptr;
};

// Runs action on the instance's VST3 extensions.
template <typename Action>
void WithVST3Client(juce::AudioPluginInstance& instance, Action action)
{
  struct Visitor final : juce::ExtensionsVisitor
  {
    // The visitor holds the action by reference; the action lives in WithVST3Client's frame for
    // the whole getExtensions call.
    explicit Visitor(Action& a) : act(a) {}
    void visitVST3Client(const VST3Client& client) override { act(client); }
    Action& act;
  } visitor(action);
  instance.getExtensions(visitor);
}

} // namespace

std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& bundlePath, double sampleRate, int blockSize,
                                                 std::string& error)
{
  juce::VST3PluginFormat format;
  juce::OwnedArray<juce::PluginDescription> types;
  format.findAllTypesForFile(types, juce::String(bundlePath));
  if (types.isEmpty())
  {
    error = "JUCE found no VST3 plug-in in " + bundlePath;
    return nullptr;
  }
  std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
  // Only the first type found in the bundle is used.
  plugin->mDescription = *types[0];
  juce::String message;
  plugin->mInstance = format.createInstanceFromDescription(plugin->mDescription, sampleRate, blockSize, message);
  if (plugin->mInstance == nullptr)
  {
    error = "JUCE could not make an instance: " + message.toStdString();
    return nullptr;
  }
  ComponentFinder finder;
  plugin->mInstance->getExtensions(finder);
  plugin->mComponent = finder.component;
  if (plugin->mComponent == nullptr ||
      plugin->mComponent->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&plugin->mController)) !=
          kResultOk)
  {
    error = "the instance has no VST3 component with an edit controller";
    return nullptr;
  }
  // The MIDI mapping is optional: the result is ignored, and mMidiMapping stays null when the
  // interface is absent.
  plugin->mComponent->queryInterface(Vst::IMidiMapping::iid, reinterpret_cast<void**>(&plugin->mMidiMapping));
  return plugin;
}

LoadedPlugin::~LoadedPlugin()
{
  // The references taken in Load are dropped before the instance is reset, while the object they
  // point to still exists; mComponent was never referenced here and is not released.
  if (mMidiMapping != nullptr)
    mMidiMapping->release();
  if (mController != nullptr)
    mController->release();
  mInstance.reset();
}

std::string LoadedPlugin::ParamText(int paramId, double normalized)
{
  // Zero-filled so the text is terminated even if the plug-in writes nothing; ToUTF8 reads at most
  // 128 units.
  Vst::String128 text{};
  if (mController->getParamStringByValue(static_cast<Vst::ParamID>(paramId), normalized, text) != kResultOk)
    return "<no text>";
  return ToUTF8(text, 128);
}

juce::AudioProcessorParameter* LoadedPlugin::ParameterWithID(int paramId)
{
  for (auto* parameter : mInstance->getParameters())
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
      if (withId->getParameterID() == juce::String(paramId))
        return parameter;
  return nullptr;
}

juce::MemoryBlock LoadedPlugin::RawState()
{
  // JUCE wraps the state in its own format; the raw bytes come from the component.
  MemoryStream stream;
  // A failed getState gives an empty block rather than partial bytes.
  if (mComponent->getState(&stream) != kResultOk)
    return {};
  return juce::MemoryBlock(stream.getData(), static_cast<size_t>(stream.getSize()));
}

juce::MemoryBlock LoadedPlugin::Preset()
{
  juce::MemoryBlock preset;
  WithVST3Client(*mInstance, [&](const juce::ExtensionsVisitor::VST3Client& client) { preset = client.getPreset(); });
  return preset;
}

bool LoadedPlugin::LoadPreset(const juce::MemoryBlock& preset)
{
  bool loaded = false;
  WithVST3Client(*mInstance, [&](const juce::ExtensionsVisitor::VST3Client& client) { loaded = client.setPreset(preset); });
  return loaded;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
  PositionInfo info;
  info.setBpm(mBpm);
  info.setTimeInSamples(mSamples);
  // Always playing in 4/4, at the number of samples advanced so far; no musical position is set.
  info.setIsPlaying(true);
  info.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
  return info;
}

void RunMessageLoop(int milliseconds)
{
  juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

juce::MemoryBlock MakeJuceSessionState(const std::vector<uint8_t>& pluginState)
{
  const juce::MemoryBlock bytes(pluginState.data(), pluginState.size());
  juce::XmlElement state("VST3PluginState");
  // Both children get the same base64 text, the component's and the controller's state.
  state.createNewChildElement("IComponent")->addTextElement(bytes.toBase64Encoding());
  state.createNewChildElement("IEditController")->addTextElement(bytes.toBase64Encoding());
  juce::MemoryBlock session;
  juce::AudioProcessor::copyXmlToBinary(state, session);
  return session;
}

} // namespace vst3host
