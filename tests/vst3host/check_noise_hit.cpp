// Through JUCE, the ordinary hit that once made MOKAN send NaN and values
// near 3e38 to the host: 3 s of decaying noise, 48 kHz stereo 16-bit, made
// into a one-beat riser at 120 BPM. Several fresh instances each load it,
// render the riser and play riser and hit to the end; every output sample
// must be finite and near the hit's own level.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "juce_host.h"
#include "note_render.h"
#include "test_sample.h"

#include <chrono>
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
    FixedTempoPlayHead playHead(kTempo);
    PrepareToPlay(*plugin, playHead, kRate, kBlockSize, false);
    std::vector<uint8_t> state = MakeStateChunk(wav, {{kParamRiserLength, 2.0}}); // "1"
    report.Expect(RestoreState(*plugin, state), which + "the state naming the WAV file is taken");

    int attempts = 0;
    const Render render = PlayNoteUntilItSounds(*plugin, playHead, frames, kBlockSize,
                                                std::chrono::duration<double>(kWaitSeconds), attempts);
    const float peak = Peak(render.left, 0, render.left.size());
    report.Expect(peak > 0.1f, which + "riser and hit sound (peak " + std::to_string(peak) + ")");
    // Without a riser the hit would play from the note on; with it, the
    // first quarter beat is the riser's quiet, fading-in start.
    const float start = Peak(render.left, 0, static_cast<size_t>(kRate / 8));
    report.Expect(start > 1e-5f && start < 0.3f,
                  which + "a riser was rendered and plays first (peak of its start " + std::to_string(start) + ")");
    report.Expect(render.finite, which + "every output sample is finite");
    report.Expect(peak < 4.0f, which + "nothing far beyond the hit's level (peak " + std::to_string(peak) + ")");
    plugin->Instance().releaseResources();
    plugin->Instance().setPlayHead(nullptr);
  }
  return report.Finish();
}

} // namespace vst3host
