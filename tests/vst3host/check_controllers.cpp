// MIDI controllers through JUCE: controller 1 sets "Stutter Rate" and
// controller 11 "Stutter Depth", on any channel, within the block they
// arrive in.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "juce_host.h"

#include <cstdio>

namespace vst3host {

namespace {

constexpr int kBlockSize = 256;

void SendControllers(LoadedPlugin& plugin, int channel, int cc1, int cc11)
{
  // A silent stereo block; only the controller events matter, at sample offsets 10 and 20.
  juce::AudioBuffer<float> buffer(2, kBlockSize);
  juce::MidiBuffer midi;
  // JUCE numbers channels 1 to 16, which the cases cover at both ends.
  midi.addEvent(juce::MidiMessage::controllerEvent(channel, 1, cc1), 10);
  midi.addEvent(juce::MidiMessage::controllerEvent(channel, 11, cc11), 20);
  plugin.Instance().processBlock(buffer, midi);
}

} // namespace

int RunControllersCheck(const std::string& bundlePath)
{
  CheckReport report("controllers");
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, 48000.0, kBlockSize, error);
  if (!plugin)
  {
    // A load failure leaves before the report finishes, with its own exit code.
    std::printf("FAILED  controllers: %s\n", error.c_str());
    return kExitLoadFailed;
  }
  // Prepared once before the blocks below, and released before the report finishes.
  plugin->Instance().prepareToPlay(48000.0, kBlockSize);

  struct Case
  {
    int channel, cc1, cc11;
  };
  // Each case sends both controllers and reads the parameters right after that block; values 0 and
  // 127 reach both ends of the range.
  for (const Case& c : {Case{1, 64, 127}, Case{16, 127, 0}, Case{5, 0, 32}})
  {
    SendControllers(*plugin, c.channel, c.cc1, c.cc11);
    const std::string where = " (channel " + std::to_string(c.channel) + ", CC 1 = " + std::to_string(c.cc1) +
                              ", CC 11 = " + std::to_string(c.cc11) + ")";
    // Rate = value / 127 x 30 Hz and depth = value / 127; both normalise to value / 127.
    report.ExpectNear(plugin->ParamNormalized(kParamStutterRate), c.cc1 / 127.0, 1e-9, "Stutter Rate" + where);
    // For CC 11 = 32, the expected depth is 32 / 127, about 0.252, within 1e-9.
    report.ExpectNear(plugin->ParamNormalized(kParamStutterDepth), c.cc11 / 127.0, 1e-9, "Stutter Depth" + where);
    // The displayed texts are only noted in the report, not checked.
    report.Note("Stutter Rate reads \"" + plugin->ParamText(kParamStutterRate, plugin->ParamNormalized(kParamStutterRate)) +
                "\", Stutter Depth \"" + plugin->ParamText(kParamStutterDepth, plugin->ParamNormalized(kParamStutterDepth)) +
                "\"" + where);
  }
  plugin->Instance().releaseResources();
  return report.Finish();
}

} // namespace vst3host
