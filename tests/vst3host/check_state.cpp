// State through JUCE: values set by the host in one instance come back in
// another, restoring twice changes nothing, and a state the plug-in cannot
// read is refused without changing anything.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "juce_host.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstdio>
#include <vector>

namespace vst3host {

using namespace Steinberg;

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 512;

// A value other than the default for every parameter: an enumeration's
// second item, else a point that differs per parameter.
std::vector<double> ChosenValues()
{
  const auto params = ExpectedParameters();
  std::vector<double> values;
  for (int i = 0; i < params->NParams(); ++i)
  {
    const iplug::IParam& p = *params->GetParam(i);
    values.push_back(p.Type() == iplug::IParam::kTypeEnum ? p.ToNormalized(p.GetDefault() == 1.0 ? 2.0 : 1.0)
                                                          : p.ToNormalized(p.FromNormalized(0.2 + 0.05 * i)));
  }
  return values;
}

void ProcessOneBlock(LoadedPlugin& plugin)
{
  juce::AudioBuffer<float> buffer(2, kBlockSize);
  juce::MidiBuffer midi;
  plugin.Instance().processBlock(buffer, midi);
}

std::vector<double> RawValues(LoadedPlugin& plugin)
{
  std::vector<double> values;
  for (int i = 0; i < kExpectedParameterCount; ++i)
    values.push_back(plugin.ParamNormalized(i));
  return values;
}

// The plain values the plug-in's normalised values stand for, by its own conversion.
std::vector<double> PlainValues(LoadedPlugin& plugin, const std::vector<double>& normalized)
{
  std::vector<double> values;
  for (int i = 0; i < kExpectedParameterCount; ++i)
    values.push_back(plugin.Controller().normalizedParamToPlain(static_cast<Vst::ParamID>(i),
                                                                 normalized[static_cast<size_t>(i)]));
  return values;
}

} // namespace

int RunStateCheck(const std::string& bundlePath)
{
  CheckReport report("state");
  std::string error;
  auto source = LoadedPlugin::Load(bundlePath, kSampleRate, kBlockSize, error);
  auto target = source ? LoadedPlugin::Load(bundlePath, kSampleRate, kBlockSize, error) : nullptr;
  if (!source || !target)
  {
    std::printf("FAILED  state: %s\n", error.c_str());
    return kExitLoadFailed;
  }

  // The host automates every parameter; the plug-in takes the values in its processing call.
  const std::vector<double> chosen = ChosenValues();
  source->Instance().prepareToPlay(kSampleRate, kBlockSize);
  for (int i = 0; i < kExpectedParameterCount; ++i)
    if (auto* parameter = source->ParameterWithID(i))
      parameter->setValueNotifyingHost(static_cast<float>(chosen[static_cast<size_t>(i)]));
  ProcessOneBlock(*source);
  RunMessageLoop(50);
  // The host reads back exactly what it gave (JUCE's floats).
  const std::vector<double> set = RawValues(*source);
  for (int i = 0; i < kExpectedParameterCount; ++i)
    report.ExpectEq(set[static_cast<size_t>(i)], static_cast<double>(static_cast<float>(chosen[static_cast<size_t>(i)])),
                    "host automation reached parameter " + std::to_string(i) + " and reads back as given");
  const std::vector<double> setPlain = PlainValues(*source, set);

  juce::MemoryBlock saved;
  source->Instance().getStateInformation(saved);
  const juce::MemoryBlock sourceRaw = source->RawState();
  report.Expect(saved.getSize() > 0 && sourceRaw.getSize() > 0, "the plug-in saves a state");

  for (int round = 1; round <= 2; ++round)
  {
    const std::string when = round == 1 ? " after restoring" : " after restoring a second time";
    target->Instance().setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    RunMessageLoop(50);
    const std::vector<double> restored = RawValues(*target);
    const std::vector<double> restoredPlain = PlainValues(*target, restored);
    for (int i = 0; i < kExpectedParameterCount; ++i)
    {
      // The same value; as normalised values, each instance shows what its
      // host last saw (the source the host's float, the target the value).
      report.ExpectEq(restoredPlain[static_cast<size_t>(i)], setPlain[static_cast<size_t>(i)],
                      "parameter " + std::to_string(i) + when);
      report.ExpectNear(restored[static_cast<size_t>(i)], set[static_cast<size_t>(i)], 1e-6,
                        "normalised parameter " + std::to_string(i) + when);
      if (auto* parameter = target->ParameterWithID(i))
        report.ExpectNear(parameter->getValue(), set[static_cast<size_t>(i)], 1e-6,
                          "JUCE shows parameter " + std::to_string(i) + when);
    }
    report.Expect(target->RawState() == sourceRaw, "the state saved again is byte for byte the one restored" + when);
  }

  // A state the plug-in cannot read: refused, nothing changes.
  char garbage[3] = {1, 2, 3};
  MemoryStream stream(garbage, sizeof(garbage));
  report.Expect(target->Component().setState(&stream) != kResultOk, "an unreadable state is refused");
  const std::vector<double> after = PlainValues(*target, RawValues(*target));
  for (int i = 0; i < kExpectedParameterCount; ++i)
    report.ExpectEq(after[static_cast<size_t>(i)], setPlain[static_cast<size_t>(i)],
                    "parameter " + std::to_string(i) + " after a refused state");
  return report.Finish();
}

} // namespace vst3host
