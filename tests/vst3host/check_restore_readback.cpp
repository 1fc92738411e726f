// Restored values as a host reads them back, on an X display. A session is
// restored; every parameter read back through the plug-in's controller (its
// normalised value, that value as the host's float, JUCE's own float) comes
// back as exactly the value the state holds, with the state's text. Opening
// the editor afterwards (its frame brings the run loop on which the plug-in
// would send a delayed notice) tells the host of no change: nothing differs
// from what it read. A state restored past JUCE (which then reads nothing
// back) is announced once.
#include "checks.h"

#include "check_report.h"
#include "editor_host.h"
#include "expected_identity.h"
#include "juce_host.h"
#include "test_sample.h"

#include "framework/core/WDL_String.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace vst3host {

namespace {

using namespace Steinberg;

// Counts what JUCE does when a plug-in says its values changed
// (restartComponent with kParamValuesChanged): it reads them again and
// tells its listeners that the program and the parameter information changed.
class ChangeCounter final : public juce::AudioProcessorListener
{
public:
  void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
  void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
  {
    if (details.programChanged || details.parameterInfoChanged)
      ++changes;
  }
  int changes = 0;
};

// Values no float holds exactly in normalised form, for every parameter.
std::map<int, double> StoredValues()
{
  return {{kParamMasterVolume, 73.4}, {kParamStutterRate, 12.3}, {kParamStutterDepth, 0.37},
          {kParamLush, 77.7},         {kParamRiserLength, 2.0},  {kParamFadeIn, 60.0},
          {kParamRiserVolume, -12.3}, {kParamHitVolume, 1.7},    {kParamDebugStage, 1.0},
          {kParamStretchQuality, 1.0}, {kParamTrimStart, 250.0}, {kParamTrimEnd, 40.0},
          {kParamRiserRelease, 123.0}};
}

} // namespace

int RunRestoreReadbackCheck(const std::string& bundlePath)
{
  CheckReport report("restore-readback");
  if (std::getenv("DISPLAY") == nullptr)
  {
    std::printf("FAILED  restore-readback: no X display (DISPLAY is not set); run it under Xvfb\n");
    return kExitCheckFailed;
  }
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, 48000.0, 512, error);
  if (!plugin)
  {
    std::printf("FAILED  restore-readback: %s\n", error.c_str());
    return kExitLoadFailed;
  }
  juce::AudioPluginInstance& instance = plugin->Instance();
  instance.prepareToPlay(48000.0, 512);
  ChangeCounter counter;
  instance.addListener(&counter);

  const auto params = ExpectedParameters();
  const std::map<int, double> stored = StoredValues();
  report.ExpectEq(static_cast<int>(stored.size()), kExpectedParameterCount, "a stored value for every parameter");
  // No sample: the values alone (a sample would pull the trims to its length).
  const juce::MemoryBlock session = MakeJuceSessionState(MakeStateChunk("", stored));
  instance.setStateInformation(session.getData(), static_cast<int>(session.getSize()));

  Vst::IEditController& controller = plugin->Controller();
  for (const auto& [id, value] : stored)
  {
    const std::string name = params->GetParam(id)->GetName();
    const auto paramId = static_cast<Vst::ParamID>(id);
    const double normalized = controller.getParamNormalized(paramId);
    report.ExpectEq(controller.normalizedParamToPlain(paramId, normalized), value, name + " read back");
    report.ExpectEq(controller.normalizedParamToPlain(paramId, static_cast<float>(normalized)), value,
                    name + " read back through a float");
    if (juce::AudioProcessorParameter* parameter = plugin->ParameterWithID(id))
      report.ExpectEq(controller.normalizedParamToPlain(paramId, parameter->getValue()), value,
                      name + " read back from JUCE's value");
    WDL_String expectedText;
    params->GetParam(id)->GetDisplay(value, false, expectedText);
    report.ExpectEq(plugin->ParamText(id, static_cast<float>(normalized)), std::string(expectedText.Get()),
                    name + " as text");
  }

  const int changesBefore = counter.changes;
  {
    EditorWindow editor(instance);
    if (!report.Expect(editor.IsOpen(), "the editor opens"))
      return report.Finish();
    // The idle tick runs on the editor frame's run loop every 20 ms; JUCE
    // handles a notice on its message loop.
    RunMessageLoop(500);
    report.ExpectEq(counter.changes - changesBefore, 0,
                    "notices of changed values after the restore, once the editor opened");

    // A state restored past JUCE, which then reads nothing back: the host
    // is told, once.
    std::map<int, double> other = stored;
    other[kParamMasterVolume] = 50.0;
    std::vector<uint8_t> bytes = MakeStateChunk("", other);
    MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
    report.Expect(plugin->Component().setState(&stream) == kResultOk, "a state restored through the component");
    report.Expect(RunMessageLoopUntil([&] { return counter.changes - changesBefore >= 1; }),
                  "the host is told of the values it has not seen");
    RunMessageLoop(300);
    report.ExpectEq(counter.changes - changesBefore, 1, "notices of that restore");
    report.ExpectEq(controller.normalizedParamToPlain(kParamMasterVolume, controller.getParamNormalized(kParamMasterVolume)),
                    50.0, "the new value read back");
  }
  RunQueuedCallbacks();
  instance.removeListener(&counter);
  instance.releaseResources();
  return report.Finish();
}

} // namespace vst3host
