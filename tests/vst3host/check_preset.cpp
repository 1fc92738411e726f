// The host's preset path: a .vstpreset made from one instance's state is
// loaded into another as a host loads a preset file (the component's state,
// then the same state as the controller's, then the controller's own), with
// no editor open. The preset is restored once in effect: its sample plays
// with the trims it saved, at the host's rate.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "host_playback.h"
#include "juce_host.h"
#include "test_sample.h"

#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <cstdio>

namespace vst3host {

namespace {

constexpr double kHostRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr double kTempo = 150.0;
constexpr double kHitSeconds = 0.25;
constexpr double kToneHz = 1000.0;
constexpr double kTrimStartMs = 50.0;
constexpr double kTrimEndMs = 20.0;
constexpr double kWaitSeconds = 60.0;
constexpr float kHitLevel = 0.05f;

} // namespace

int RunPresetCheck(const std::string& bundlePath)
{
  CheckReport report("preset");
  TempFolder folder;
  const std::string wav = folder.Path() + "/hit.wav";
  if (folder.Path().empty() || !WriteSineWav(wav, 44100, kHitSeconds, kToneHz, 0.8))
  {
    std::printf("FAILED  preset: cannot write the test WAV file\n");
    return kExitCheckFailed;
  }
  std::string error;
  auto source = LoadedPlugin::Load(bundlePath, kHostRate, kBlockSize, error);
  auto target = source ? LoadedPlugin::Load(bundlePath, kHostRate, kBlockSize, error) : nullptr;
  if (!source || !target)
  {
    std::printf("FAILED  preset: %s\n", error.c_str());
    return kExitLoadFailed;
  }

  // The preset: a state naming the WAV file with trims, the riser at -60 dB.
  const auto params = ExpectedParameters();
  std::vector<uint8_t> state = MakeStateChunk(wav, {{kParamRiserVolume, params->GetParam(kParamRiserVolume)->GetMin()},
                                                    {kParamTrimStart, kTrimStartMs},
                                                    {kParamTrimEnd, kTrimEndMs}});
  Steinberg::MemoryStream stream(state.data(), static_cast<Steinberg::TSize>(state.size()));
  report.Expect(source->Component().setState(&stream) == Steinberg::kResultOk, "the source instance takes the state");
  const juce::MemoryBlock preset = source->Preset();
  report.Expect(preset.getSize() > state.size(), "the host makes a preset file of it");
  source.reset();

  juce::AudioPluginInstance& instance = target->Instance();
  FixedTempoPlayHead playHead(kTempo);
  instance.setPlayHead(&playHead);
  instance.prepareToPlay(kHostRate, kBlockSize);
  report.Expect(target->LoadPreset(preset), "the host loads the preset");
  for (const auto& [paramId, value] : {std::pair{kParamTrimStart, kTrimStartMs}, std::pair{kParamTrimEnd, kTrimEndMs}})
    report.ExpectNear(target->ParamNormalized(paramId), params->GetParam(paramId)->ToNormalized(value), 1e-9,
                      "the preset's value of parameter " + std::to_string(paramId));

  const int hitStart = DefaultHitStartFrame(kHostRate, kTempo);
  const int hitFrames = static_cast<int>(std::lround((kHitSeconds - (kTrimStartMs + kTrimEndMs) / 1000.0) * kHostRate));

  int attempts = 0;
  const Render render = PlayUntil(
      *target, playHead, hitStart + hitFrames + 4800, kBlockSize,
      [&](const Render& r) { return Peak(r.left, static_cast<size_t>(hitStart), r.left.size()) > 0.5f; }, kWaitSeconds,
      attempts);
  report.Note("a note sounded at attempt " + std::to_string(attempts));
  if (report.Expect(Peak(render.left, static_cast<size_t>(hitStart), render.left.size()) > 0.5f,
                    "a note plays the preset's hit within " + std::to_string(static_cast<int>(kWaitSeconds)) + " s"))
  {
    const HitMeasure hit = MeasureHit(render.left, hitStart, kHostRate, kHitLevel);
    report.Note("hit of " + std::to_string(hit.frames) + " frames at " + std::to_string(hit.frequency) + " Hz");
    report.ExpectNear(hit.frames, hitFrames, 100.0, "the hit keeps the preset's trims (frames)");
    report.ExpectNear(hit.frequency, kToneHz, 5.0, "the hit's pitch (Hz)");
  }
  instance.releaseResources();
  instance.setPlayHead(nullptr);
  return report.Finish();
}

} // namespace vst3host
