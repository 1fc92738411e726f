// Playback through JUCE: a state whose path names a WAV file makes the
// plug-in load it and render a riser; a note then plays the riser and, half
// a crossfade before the riser's body ends, the hit. Once in real time and
// once rendering offline.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "host_playback.h"
#include "juce_host.h"
#include "test_sample.h"

#include "engine/riser_timing.h"
#include "engine/types.h"

#include "public.sdk/source/common/memorystream.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace vst3host {

namespace {

constexpr double kHostRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr double kTempo = 150.0;     // not the default 120: the tempo must come from the host
constexpr double kHitSeconds = 0.25; // the sample: a 1 kHz sine at 0.8
constexpr int kWavRate = 44100;      // not the host's: the hit is resampled
constexpr double kWaitSeconds = 60.0;

} // namespace

int RunPlayCheck(const std::string& bundlePath, bool offline)
{
  CheckReport report(offline ? "play-offline" : "play");
  TempFolder folder;
  const std::string wav = folder.Path() + "/hit.wav";
  if (folder.Path().empty() || !WriteSineWav(wav, kWavRate, kHitSeconds, 1000.0, 0.8))
  {
    std::printf("FAILED  %s: cannot write the test WAV file\n", offline ? "play-offline" : "play");
    return kExitCheckFailed;
  }
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, kHostRate, kBlockSize, error);
  if (!plugin)
  {
    std::printf("FAILED  play: %s\n", error.c_str());
    return kExitLoadFailed;
  }
  juce::AudioPluginInstance& instance = plugin->Instance();
  FixedTempoPlayHead playHead(kTempo);
  instance.setPlayHead(&playHead);
  instance.setNonRealtime(offline);
  instance.prepareToPlay(kHostRate, kBlockSize);
  // A first block gives the plug-in the tempo before the sample arrives.
  {
    juce::AudioBuffer<float> buffer(2, kBlockSize);
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
  }

  // The riser at -60 dB: quiet beside the hit, so the hit's start stands out.
  const auto params = ExpectedParameters();
  const double quietRiser = params->GetParam(kParamRiserVolume)->GetMin();
  std::vector<uint8_t> state = MakeStateChunk(wav, {{kParamRiserVolume, quietRiser}});
  Steinberg::MemoryStream stream(state.data(), static_cast<Steinberg::TSize>(state.size()));
  report.Expect(plugin->Component().setState(&stream) == Steinberg::kResultOk, "the state naming the WAV file is taken");

  const double lengthBeats = mokan::kRiserLengthValues[static_cast<size_t>(params->GetParam(kParamRiserLength)->GetDefault())];
  const mokan::RiserTiming timing = mokan::ComputeRiserTiming(kHostRate, kTempo, lengthBeats,
                                                              params->GetParam(kParamRiserRelease)->GetDefault(),
                                                              mokan::kTransitionFixedRelease, 1);
  const int hitStart = timing.riserFrames - timing.crossfadeHalfFrames;
  const int hitFrames = static_cast<int>(std::lround(kHitSeconds * kHostRate));
  report.Note("riser " + std::to_string(timing.riserFrames) + " frames, hit expected at frame " + std::to_string(hitStart));

  // The sample loads and the riser renders in the background: until both
  // are ready a note plays nothing. Try until it sounds.
  Render render;
  bool sounded = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
  int attempts = 0;
  while (!sounded && std::chrono::steady_clock::now() < deadline)
  {
    ++attempts;
    render = PlayNote(*plugin, playHead, hitStart + hitFrames + 4800, kBlockSize);
    sounded = Peak(render.left, 0, render.left.size()) > 0.f;
    if (!sounded)
    {
      StopNote(*plugin, playHead, kBlockSize);
      RunMessageLoop(100);
    }
  }
  report.Note("note sounded at attempt " + std::to_string(attempts));
  if (!report.Expect(sounded, "a note plays within " + std::to_string(static_cast<int>(kWaitSeconds)) + " s of the state"))
    return report.Finish();

  report.Expect(render.finite, "the output is finite");
  const float riserPeak = Peak(render.left, 0, static_cast<size_t>(hitStart));
  report.Expect(riserPeak > 1e-6f, "the riser sounds before the hit (peak " + std::to_string(riserPeak) + ")");
  report.Expect(riserPeak < 0.02f, "only the quiet riser sounds before the hit (peak " + std::to_string(riserPeak) + ")");
  const float hitPeak = Peak(render.left, static_cast<size_t>(hitStart), static_cast<size_t>(hitStart + hitFrames));
  report.Expect(hitPeak > 0.5f, "the hit plays at its level (peak " + std::to_string(hitPeak) + ")");

  // The same note with the hit at -60 dB: the two renders differ from the
  // hit's first frame on (its region opens with a fade from 0, so its first
  // frame may still be silent) and not a frame before.
  plugin->Controller().setParamNormalized(kParamHitVolume, 0.0);
  StopNote(*plugin, playHead, kBlockSize);
  const Render quietHit = PlayNote(*plugin, playHead, static_cast<int>(render.left.size()), kBlockSize);
  const size_t firstDifference = FirstDifference(render.left, quietHit.left);
  report.Note("the hit is first heard at frame " + std::to_string(firstDifference));
  report.Expect(static_cast<int>(firstDifference) >= hitStart && static_cast<int>(firstDifference) <= hitStart + 1,
                "the hit starts riserFrames - crossfadeHalfFrames after the note (frame " + std::to_string(hitStart) + ")");

  instance.releaseResources();
  instance.setPlayHead(nullptr);
  return report.Finish();
}

} // namespace vst3host
