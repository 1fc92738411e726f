// Through JUCE, the ordinary hit that once made MOKAN send NaN and values
// near 3e38 to the host: 3 s of decaying noise, 48 kHz stereo 16-bit, made
// into a one-beat riser at 120 BPM. Several fresh instances each load it,
// render the riser and play riser and hit to the end; every output sample
// must be finite and near the hit's own level.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "host_playback.h"
#include "juce_host.h"
#include "test_sample.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstdio>
#include <string>

namespace vst3host {

namespace {

constexpr int kRate = 48000;
constexpr int kBlockSize = 512;
constexpr double kTempo = 120.0;
constexpr double kHitSeconds = 3.0;
constexpr int kRuns = 5;
constexpr double kWaitSeconds = 60.0;

} // namespace

int RunNoiseHitCheck(const std::string& bundlePath)
{
  CheckReport report("play-noise-hit");
  TempFolder folder;
  const std::string wav = folder.Path() + "/noise-hit.wav";
  if (folder.Path().empty() || !WriteDecayingNoiseWav(wav, kRate, kHitSeconds, 3.0, 0.9))
  {
    std::printf("FAILED  play-noise-hit: cannot write the test WAV file\n");
    return kExitCheckFailed;
  }
  // One beat at 120 BPM, then the whole hit.
  const int frames = kRate / 2 + static_cast<int>(kHitSeconds * kRate) + kBlockSize;

  for (int run = 1; run <= kRuns; ++run)
  {
    const std::string which = "run " + std::to_string(run) + ": ";
    std::string error;
    auto plugin = LoadedPlugin::Load(bundlePath, kRate, kBlockSize, error);
    if (!plugin)
    {
      std::printf("FAILED  play-noise-hit: %s\n", error.c_str());
      return kExitLoadFailed;
    }
    juce::AudioPluginInstance& instance = plugin->Instance();
    FixedTempoPlayHead playHead(kTempo);
    instance.setPlayHead(&playHead);
    instance.prepareToPlay(kRate, kBlockSize);
    std::vector<uint8_t> state = MakeStateChunk(wav, {{kParamRiserLength, 2.0}}); // "1"
    Steinberg::MemoryStream stream(state.data(), static_cast<Steinberg::TSize>(state.size()));
    report.Expect(plugin->Component().setState(&stream) == Steinberg::kResultOk,
                  which + "the state naming the WAV file is taken");

    // The sample loads and the riser renders in the background: until both
    // are ready a note plays nothing.
    int attempts = 0;
    const Render render = PlayUntil(
        *plugin, playHead, frames, kBlockSize,
        [](const Render& played) { return Peak(played.left, 0, played.left.size()) > 0.f; }, kWaitSeconds, attempts);
    const float peak = Peak(render.left, 0, render.left.size());
    report.Expect(peak > 0.1f, which + "riser and hit sound (peak " + std::to_string(peak) + ")");
    // Without a riser the hit would play from the note on; with it, the
    // first quarter beat is the riser's quiet, fading-in start.
    const float start = Peak(render.left, 0, static_cast<size_t>(kRate / 8));
    report.Expect(start > 1e-5f && start < 0.3f,
                  which + "a riser was rendered and plays first (peak of its start " + std::to_string(start) + ")");
    report.Expect(render.finite, which + "every output sample is finite");
    report.Expect(peak < 4.0f, which + "nothing far beyond the hit's level (peak " + std::to_string(peak) + ")");
    instance.releaseResources();
    instance.setPlayHead(nullptr);
  }
  return report.Finish();
}

} // namespace vst3host
