// A host that sets the plug-in up at 44.1 kHz when it makes it, restores a
// session naming a 48 kHz hit and then prepares at 48 kHz, with no editor
// open: such a host gives the plug-in no run loop and makes no call on its
// UI thread while it processes. The hit must still play at its own pitch and
// length, starting riserFrames - crossfadeHalfFrames after the note; once
// with a prepare at 44.1 kHz before the restore, once with the restore
// before any prepare. Then the host automates "Trim Start", and the hit
// follows while the host only processes.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "host_playback.h"
#include "juce_host.h"
#include "test_sample.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace vst3host {

namespace {

constexpr double kCreateRate = 44100.0;
constexpr double kHostRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr double kTempo = 150.0;
constexpr int kWavRate = 48000;
constexpr double kHitSeconds = 0.25;
constexpr double kToneHz = 1000.0;
constexpr double kTrimStartMs = 100.0;
// Generous: the riser renders on a background thread of a possibly busy machine.
constexpr double kWaitSeconds = 60.0;
// The hit is a sine at 0.8; the riser under it plays at -60 dB.
constexpr float kHitLevel = 0.05f;

using Clock = std::chrono::steady_clock;

void ProcessOneBlock(LoadedPlugin& plugin)
{
  juce::AudioBuffer<float> buffer(2, kBlockSize);
  juce::MidiBuffer midi;
  plugin.Instance().processBlock(buffer, midi);
}

// Prepares at 44.1 kHz or not, restores the session, prepares at 48 kHz and
// checks the hit of the first note that sounds. With automateTrim, then
// automates "Trim Start" and checks that the hit follows.
void RunScenario(CheckReport& report, const std::string& bundlePath, const std::vector<uint8_t>& state,
                 bool prepareBeforeRestore, bool automateTrim)
{
  const std::string where = prepareBeforeRestore ? "prepared at 44.1 kHz before the restore: "
                                                 : "restored before any prepare: ";
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, kCreateRate, kBlockSize, error);
  if (!report.Expect(plugin != nullptr, where + "the plug-in loads (" + error + ")"))
    return;
  juce::AudioPluginInstance& instance = plugin->Instance();
  FixedTempoPlayHead playHead(kTempo);
  instance.setPlayHead(&playHead);
  if (prepareBeforeRestore)
  {
    instance.prepareToPlay(kCreateRate, kBlockSize);
    ProcessOneBlock(*plugin);
  }
  const juce::MemoryBlock session = MakeJuceSessionState(state);
  instance.setStateInformation(session.getData(), static_cast<int>(session.getSize()));
  instance.prepareToPlay(kHostRate, kBlockSize);

  const auto params = ExpectedParameters();
  const int hitStart = DefaultHitStartFrame(kHostRate, kTempo);
  const int hitFrames = static_cast<int>(std::lround(kHitSeconds * kHostRate));
  const int renderFrames = hitStart + hitFrames + 4800;

  int attempts = 0;
  const Render render = PlayUntil(
      *plugin, playHead, renderFrames, kBlockSize,
      [&](const Render& r) { return Peak(r.left, static_cast<size_t>(hitStart), r.left.size()) > 0.5f; }, kWaitSeconds,
      attempts);
  report.Note(where + "a note sounded at attempt " + std::to_string(attempts));
  if (!report.Expect(Peak(render.left, static_cast<size_t>(hitStart), render.left.size()) > 0.5f,
                     where + "a note plays its hit within " + std::to_string(static_cast<int>(kWaitSeconds)) + " s"))
    return;
  report.Expect(render.finite, where + "the output is finite");

  const HitMeasure hit = MeasureHit(render.left, hitStart, kHostRate, kHitLevel);
  report.Note(where + "hit of " + std::to_string(hit.frames) + " frames at " + std::to_string(hit.frequency) + " Hz");
  report.ExpectNear(hit.frequency, kToneHz, 5.0, where + "the hit's pitch (Hz)");
  report.ExpectNear(hit.frames, hitFrames, 100.0, where + "the hit's length (frames)");

  // The same note with the hit at -60 dB: the renders part at the hit's
  // first frame (its region opens with a fade from 0, so that frame may
  // still be silent).
  plugin->Controller().setParamNormalized(kParamHitVolume, 0.0);
  const Render quietHit = PlayNote(*plugin, playHead, static_cast<int>(render.left.size()), kBlockSize);
  StopNote(*plugin, playHead, kBlockSize);
  plugin->Controller().setParamNormalized(kParamHitVolume, params->GetParam(kParamHitVolume)->GetDefault(true));
  const int firstDifference = static_cast<int>(FirstDifference(render.left, quietHit.left));
  report.Expect(firstDifference >= hitStart && firstDifference <= hitStart + 1,
                where + "the hit starts riserFrames - crossfadeHalfFrames after the note (frame " +
                    std::to_string(hitStart) + ", heard from " + std::to_string(firstDifference) + ")");

  if (automateTrim)
  {
    juce::AudioProcessorParameter* trimStart = plugin->ParameterWithID(kParamTrimStart);
    if (report.Expect(trimStart != nullptr, "JUCE shows \"Trim Start\""))
    {
      // Sent to the plug-in inside the next processing call.
      trimStart->setValue(static_cast<float>(params->GetParam(kParamTrimStart)->ToNormalized(kTrimStartMs)));
      const int trimmedFrames = static_cast<int>(std::lround((kHitSeconds - kTrimStartMs / 1000.0) * kHostRate));
      const auto automated = Clock::now();
      const Render trimmed = PlayUntil(
          *plugin, playHead, renderFrames, kBlockSize,
          [&](const Render& r) {
            return std::abs(MeasureHit(r.left, hitStart, kHostRate, kHitLevel).frames - trimmedFrames) <= 100;
          },
          kWaitSeconds, attempts);
      const double seconds = std::chrono::duration<double>(Clock::now() - automated).count();
      const HitMeasure after = MeasureHit(trimmed.left, hitStart, kHostRate, kHitLevel);
      report.Note("after automating \"Trim Start\" to 100 ms: a hit of " + std::to_string(after.frames) +
                  " frames at attempt " + std::to_string(attempts) + ", " + std::to_string(seconds) +
                  " s after the change");
      report.ExpectNear(after.frames, trimmedFrames, 100.0,
                        "the hit follows host automation of \"Trim Start\" while the host only processes (frames)");
      report.ExpectNear(after.frequency, kToneHz, 5.0, "the trimmed hit's pitch (Hz)");
    }
  }

  instance.releaseResources();
  instance.setPlayHead(nullptr);
}

} // namespace

int RunRateChangeCheck(const std::string& bundlePath)
{
  CheckReport report("rate-change");
  TempFolder folder;
  const std::string wav = folder.Path() + "/hit48k.wav";
  if (folder.Path().empty() || !WriteSineWav(wav, kWavRate, kHitSeconds, kToneHz, 0.8))
  {
    std::printf("FAILED  rate-change: cannot write the test WAV file\n");
    return kExitCheckFailed;
  }
  const auto params = ExpectedParameters();
  const std::vector<uint8_t> state = MakeStateChunk(wav, {{kParamRiserVolume, params->GetParam(kParamRiserVolume)->GetMin()}});
  RunScenario(report, bundlePath, state, true, true);
  RunScenario(report, bundlePath, state, false, false);
  return report.Finish();
}

} // namespace vst3host
