// The plug-in as JUCE presents it to a user, and its parameters compared
// with the plug-in's own definitions.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "juce_host.h"
#include "vst3_text.h"

#include "framework/core/WDL_String.h"

#include <cstdio>

namespace vst3host {

using namespace Steinberg;

namespace {

void CheckIdentity(CheckReport& report, LoadedPlugin& plugin)
{
  const juce::PluginDescription& d = plugin.Description();
  report.ExpectEq(d.name.toStdString(), std::string(mokan::kPluginName), "plug-in name");
  report.ExpectEq(d.manufacturerName.toStdString(), std::string(mokan::kManufacturerName), "manufacturer");
  report.ExpectEq(d.version.toStdString(), std::string(mokan::kVersionString), "version");
  report.ExpectEq(d.category.toStdString(), std::string(kExpectedSubCategories), "category");
  report.Expect(d.isInstrument, "an instrument");
  report.ExpectEq(d.numInputChannels, 0, "input channels");
  report.ExpectEq(d.numOutputChannels, 2, "output channels");
  juce::AudioPluginInstance& instance = plugin.Instance();
  report.Expect(instance.acceptsMidi(), "takes MIDI");
  report.Expect(!instance.producesMidi(), "produces no MIDI");
  report.ExpectEq(instance.getLatencySamples(), 0, "latency");
  report.ExpectEq(instance.getTotalNumInputChannels(), 0, "no audio input");
  report.ExpectEq(instance.getTotalNumOutputChannels(), 2, "a stereo output");
}

// Checks one definition against everything the host can see: the controller's ParameterInfo, its
// plain/normalized conversions, the value a fresh instance holds, text round trips and JUCE's
// wrapper. Every later check needs info, so a failed getParameterInfo ends the check for this
// parameter.
void CheckOneParameter(CheckReport& report, LoadedPlugin& plugin, const iplug::IParam& expected, int index)
{
  const std::string name = expected.GetName();
  const std::string where = "parameter " + std::to_string(index) + " (" + name + ")";
  Vst::ParameterInfo info{};
  if (!report.Expect(plugin.Controller().getParameterInfo(index, info) == kResultOk, where + ": getParameterInfo"))
    return;
  const bool isEnum = expected.Type() == iplug::IParam::kTypeEnum;
  // IDs must equal definition order. That lets one index serve as the list position and as the ID
  // given to ParamNormalized, ParamText and ParameterWithID.
  report.ExpectEq(static_cast<int>(info.id), index, where + ": ID is the index");
  report.ExpectEq(ToUTF8(info.title, 128), name, where + ": title");
  // Enumerations carry no units in the VST3 info, whatever their label.
  report.ExpectEq(ToUTF8(info.units, 128), std::string(isEnum ? "" : expected.GetLabel()), where + ": units");
  // A list of n texts has n - 1 steps: 4 texts give stepCount 3, at normalized 0, 1/3, 2/3 and 1.
  // Continuous parameters must report 0 steps.
  report.ExpectEq(static_cast<int>(info.stepCount), isEnum ? expected.NDisplayTexts() - 1 : 0, where + ": steps");
  report.ExpectNear(info.defaultNormalizedValue, expected.GetDefault(true), 1e-12, where + ": default");
  report.ExpectEq((info.flags & Vst::ParameterInfo::kCanAutomate) != 0, expected.GetCanAutomate(),
                  where + ": automatable");
  report.ExpectEq((info.flags & Vst::ParameterInfo::kIsList) != 0, isEnum, where + ": list flag");
  report.Expect((info.flags & (Vst::ParameterInfo::kIsHidden | Vst::ParameterInfo::kIsReadOnly)) == 0,
                where + ": visible and writable");

  // Range: the plain values at both ends.
  report.ExpectNear(plugin.Controller().normalizedParamToPlain(info.id, 0.0), expected.GetMin(), 1e-9, where + ": minimum");
  // Normalized 0 and 1 must land on the defined minimum and maximum within 1e-9 in plain units.
  report.ExpectNear(plugin.Controller().normalizedParamToPlain(info.id, 1.0), expected.GetMax(), 1e-9, where + ": maximum");
  report.ExpectNear(plugin.Controller().plainParamToNormalized(info.id, expected.GetDefault()), expected.GetDefault(true),
                    1e-12, where + ": default as plain value");
  // A fresh instance holds its defaults.
  report.ExpectNear(plugin.ParamNormalized(index), expected.GetDefault(true), 1e-12, where + ": starts at its default");

  // Texts: every item of an enumeration; numbers read back to their value.
  if (isEnum)
  {
    // Each item index goes through the definition's ToNormalized, so the expected text and the
    // plug-in's text are asked for at the same normalized value.
    for (int item = 0; item < expected.NDisplayTexts(); ++item)
    {
      const double normalized = expected.ToNormalized(item);
      report.ExpectEq(plugin.ParamText(index, normalized), std::string(expected.GetDisplayText(item)),
                      where + ": text of item " + std::to_string(item));
    }
  }
  else
  {
    // The ends and one value in between; each value's text is parsed back through the controller.
    for (double normalized : {0.0, 0.37, 1.0})
    {
      const std::string text = plugin.ParamText(index, normalized);
      Vst::String128 wide{};
      // The text is widened byte by byte, so only single-byte characters carry over. At most 127
      // are copied, so the zero-initialized last element stays as the terminator.
      for (size_t i = 0; i < text.size() && i < 127; ++i)
        wide[i] = static_cast<Vst::TChar>(text[i]);
      // -1 lies outside the normalized range, so a failed parse that leaves back untouched also
      // fails the nearness check.
      Vst::ParamValue back = -1.0;
      const bool read = plugin.Controller().getParamValueByString(info.id, wide, back) == kResultOk;
      // One step in normalized units, the rounding a displayed number may lose: a step of 0.1 over
      // a range of 100 allows 0.001.
      const double step = expected.GetStep() / expected.GetRange();
      report.Expect(read, where + ": text \"" + text + "\" reads back");
      report.ExpectNear(back, normalized, step, where + ": text \"" + text + "\" reads back to its value");
    }
  }

  // What JUCE (and so its user) sees.
  juce::AudioProcessorParameter* parameter = plugin.ParameterWithID(index);
  // The pointer is used only when JUCE lists the parameter.
  if (report.Expect(parameter != nullptr, where + ": listed by JUCE"))
  {
    report.ExpectEq(parameter->getName(128).toStdString(), name, where + ": JUCE name");
    report.ExpectEq(parameter->isAutomatable(), expected.GetCanAutomate(), where + ": JUCE automatable");
    // Looser than the VST3 checks because JUCE reports the default as a float.
    report.ExpectNear(parameter->getDefaultValue(), expected.GetDefault(true), 1e-6, where + ": JUCE default");
    report.ExpectEq(parameter->isDiscrete(), isEnum, where + ": JUCE discrete");
    if (isEnum)
      report.ExpectEq(parameter->getNumSteps(), expected.NDisplayTexts(), where + ": JUCE steps");
  }
}

// Counts the parameters the controller lists without kIsHidden. Hidden entries, such as the
// controller targets checked later, may exist beyond the expected count. An entry whose info
// cannot be read is not counted.
void CheckParameters(CheckReport& report, LoadedPlugin& plugin)
{
  const auto expected = ExpectedParameters();
  report.ExpectEq(expected->NParams(), kExpectedParameterCount, "the plug-in defines 13 parameters");
  const int count = plugin.Controller().getParameterCount();
  int visible = 0;
  for (int i = 0; i < count; ++i)
  {
    Vst::ParameterInfo info{};
    if (plugin.Controller().getParameterInfo(i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsHidden) == 0)
      ++visible;
  }
  report.ExpectEq(visible, kExpectedParameterCount, "parameters a host shows");
  for (int i = 0; i < expected->NParams(); ++i)
    CheckOneParameter(report, plugin, *expected->GetParam(i), i);
}

// Controllers 1 and 11 must be mapped on every MIDI channel, to two distinct parameter IDs that
// are the same on all channels. Controller 7 must stay unmapped. The mapped IDs must appear in the
// controller's list as hidden entries.
void CheckMidiMapping(CheckReport& report, LoadedPlugin& plugin)
{
  Vst::IMidiMapping* mapping = plugin.MidiMapping();
  if (!report.Expect(mapping != nullptr, "the plug-in maps MIDI controllers"))
    return;
  Vst::ParamID firstCC1 = Vst::kNoParamId;
  Vst::ParamID firstCC11 = Vst::kNoParamId;
  // Channels 0 to 15 of bus 0. The channel reported to the user is numbered from 1.
  for (int16 channel = 0; channel < 16; ++channel)
  {
    Vst::ParamID cc1 = Vst::kNoParamId;
    Vst::ParamID cc11 = Vst::kNoParamId;
    Vst::ParamID cc7 = Vst::kNoParamId;
    const std::string where = " on channel " + std::to_string(channel + 1);
    report.Expect(mapping->getMidiControllerAssignment(0, channel, 1, cc1) == kResultTrue, "controller 1 mapped" + where);
    report.Expect(mapping->getMidiControllerAssignment(0, channel, 11, cc11) == kResultTrue, "controller 11 mapped" + where);
    report.Expect(mapping->getMidiControllerAssignment(0, channel, 7, cc7) != kResultTrue, "controller 7 not mapped" + where);
    // Channel 0 sets the reference IDs, so its own comparison passes trivially and every later
    // channel is measured against it.
    if (channel == 0)
    {
      firstCC1 = cc1;
      firstCC11 = cc11;
    }
    report.Expect(cc1 == firstCC1 && cc11 == firstCC11, "every channel maps to the same parameters" + where);
  }
  report.Expect(firstCC1 != firstCC11, "controllers 1 and 11 map to different parameters");
  for (Vst::ParamID id : {firstCC1, firstCC11})
  {
    // IDs below the expected count belong to the visible parameters, so a controller target must
    // lie at or beyond it.
    report.Expect(id >= static_cast<Vst::ParamID>(kExpectedParameterCount), "a controller is not one of the 13 parameters");
    bool found = false;
    // The whole list is scanned; an ID never matched leaves found false.
    for (int i = 0; i < plugin.Controller().getParameterCount(); ++i)
    {
      Vst::ParameterInfo info{};
      if (plugin.Controller().getParameterInfo(i, info) == kResultOk && info.id == id)
      {
        found = true;
        report.Expect((info.flags & Vst::ParameterInfo::kIsHidden) != 0, "a controller parameter is hidden");
      }
    }
    report.Expect(found, "a controller parameter is listed (hosts look mapped IDs up in the list)");
  }
}

} // namespace

// Loads the bundle at 44.1 kHz with 512-frame blocks. A load failure is printed and returns
// kExitLoadFailed before any check runs. Otherwise identity, parameters and MIDI mapping are
// checked in turn, and report.Finish gives the result returned.
int RunParametersCheck(const std::string& bundlePath)
{
  CheckReport report("parameters");
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, 44100.0, 512, error);
  if (!plugin)
  {
    std::printf("FAILED  parameters: %s\n", error.c_str());
    return kExitLoadFailed;
  }
  CheckIdentity(report, *plugin);
  CheckParameters(report, *plugin);
  CheckMidiMapping(report, *plugin);
  return report.Finish();
}

} // namespace vst3host
