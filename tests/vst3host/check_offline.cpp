// Offline renders through JUCE that sound right at once. A host bounces a
// session it has just opened: it restores a state naming a sample and renders
// offline without waiting, a note at frame 0. The output must equal what an
// instance of the same state plays once everything has settled (waited for
// in real time, then rendered offline): the riser, and the hit from
// riserFrames - crossfadeHalfFrames on, sample for sample; three times in a
// row, with a short sample and with a 30 s one at 16 beats. And offline, a
// "Lush" change the host sends in the processing data between two notes is
// heard at the second note, as a render at the new Lush has it.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "host_playback.h"
#include "juce_host.h"
#include "test_sample.h"

#include "engine/riser_timing.h"
#include "engine/types.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace vst3host {

namespace {

constexpr double kHostRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr double kTempo = 150.0;
constexpr double kWaitSeconds = 120.0; // the settled instance waits by wall clock, generously
constexpr int kRuns = 3;

struct Scenario
{
  std::string name;
  int wavRate;
  double hitSeconds;
  int riserLengthIndex; // into mokan::kRiserLengthValues
  double renderAfterHitSeconds;
};

int HitStartFrame(int riserLengthIndex)
{
  const auto params = ExpectedParameters();
  const mokan::RiserTiming timing = mokan::ComputeRiserTiming(
      kHostRate, kTempo, mokan::kRiserLengthValues[static_cast<size_t>(riserLengthIndex)],
      params->GetParam(kParamRiserRelease)->GetDefault(), mokan::kTransitionFixedRelease, 1);
  return timing.riserFrames - timing.crossfadeHalfFrames;
}

// An instance as a host makes one for a session: prepared (offline or in
// real time), one block so it knows the tempo, then the session restored.
std::unique_ptr<LoadedPlugin> OpenSession(CheckReport& report, const std::string& bundlePath,
                                          const std::vector<uint8_t>& state, bool offline,
                                          FixedTempoPlayHead& playHead)
{
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, kHostRate, kBlockSize, error);
  if (!report.Expect(plugin != nullptr, "the plug-in loads (" + error + ")"))
    return nullptr;
  juce::AudioPluginInstance& instance = plugin->Instance();
  instance.setPlayHead(&playHead);
  instance.setNonRealtime(offline);
  instance.prepareToPlay(kHostRate, kBlockSize);
  {
    juce::AudioBuffer<float> buffer(2, kBlockSize);
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
    playHead.Advance(kBlockSize);
  }
  const juce::MemoryBlock session = MakeJuceSessionState(state);
  instance.setStateInformation(session.getData(), static_cast<int>(session.getSize()));
  return plugin;
}

void Close(LoadedPlugin& plugin)
{
  plugin.Instance().releaseResources();
  plugin.Instance().setPlayHead(nullptr);
}

struct Comparison
{
  size_t differing = 0;   // samples that differ by more than float precision
  float largest = 0.f;    // the largest difference
};

Comparison Compare(const std::vector<float>& a, const std::vector<float>& b, size_t fromA = 0)
{
  Comparison result;
  for (size_t i = 0; i < b.size() && fromA + i < a.size(); ++i)
  {
    const float difference = std::fabs(a[fromA + i] - b[i]);
    result.largest = std::max(result.largest, difference);
    if (difference > 1e-6f)
      ++result.differing;
  }
  return result;
}

// An instance of a session that has settled: prepared in real time, where
// nothing waits, it plays notes until one sounds with its hit (the sample
// loaded and the riser rendered meanwhile by wall clock); then it is
// prepared again offline. Null when it never sounded.
std::unique_ptr<LoadedPlugin> SettledSession(CheckReport& report, const std::string& bundlePath,
                                             const std::vector<uint8_t>& state, int hitStart,
                                             FixedTempoPlayHead& playHead)
{
  auto plugin = OpenSession(report, bundlePath, state, false, playHead);
  if (!plugin)
    return nullptr;
  int attempts = 0;
  const auto began = std::chrono::steady_clock::now();
  const Render first = PlayUntil(
      *plugin, playHead, hitStart + 4800, kBlockSize,
      [&](const Render& r) { return Peak(r.left, static_cast<size_t>(hitStart), r.left.size()) > 0.5f; }, kWaitSeconds,
      attempts);
  report.Note("settled in real time after " +
              std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()) +
              " s (" + std::to_string(attempts) + " notes)");
  if (!report.Expect(Peak(first.left, static_cast<size_t>(hitStart), first.left.size()) > 0.5f,
                     "the settling instance plays its hit"))
    return nullptr;
  plugin->Instance().setNonRealtime(true);
  plugin->Instance().prepareToPlay(kHostRate, kBlockSize);
  return plugin;
}

// The settled offline render of a state; checks that the hit starts
// riserFrames - crossfadeHalfFrames after the note.
bool SettledRender(CheckReport& report, const std::string& bundlePath, const std::vector<uint8_t>& state,
                   int hitStart, int frames, Render& render)
{
  FixedTempoPlayHead playHead(kTempo);
  auto plugin = SettledSession(report, bundlePath, state, hitStart, playHead);
  if (!plugin)
    return false;
  render = PlayNote(*plugin, playHead, frames, kBlockSize);
  StopNote(*plugin, playHead, kBlockSize);
  report.Expect(render.finite, "the settled render is finite");
  report.Expect(Peak(render.left, 0, static_cast<size_t>(hitStart)) > 1e-6f, "the settled render has its riser");

  // The same note with the hit at -60 dB: the renders part at the hit's
  // first frame (its region opens with a fade from 0, so that frame may
  // still be silent).
  plugin->Controller().setParamNormalized(kParamHitVolume, 0.0);
  const Render quietHit = PlayNote(*plugin, playHead, hitStart + 4800, kBlockSize);
  const int firstDifference = static_cast<int>(FirstDifference(render.left, quietHit.left));
  report.Expect(firstDifference >= hitStart && firstDifference <= hitStart + 1,
                "the hit starts riserFrames - crossfadeHalfFrames after the note (frame " + std::to_string(hitStart) +
                    ", heard from " + std::to_string(firstDifference) + ")");
  Close(*plugin);
  return true;
}

void RunScenario(CheckReport& report, const std::string& bundlePath, const Scenario& scenario)
{
  TempFolder folder;
  const std::string wav = folder.Path() + "/hit.wav";
  if (!report.Expect(!folder.Path().empty() && WriteSineWav(wav, scenario.wavRate, scenario.hitSeconds, 1000.0, 0.8),
                     scenario.name + ": the test WAV file is written"))
    return;
  const auto params = ExpectedParameters();
  // The riser at -60 dB beside the hit, so the hit's start stands out.
  const std::vector<uint8_t> state =
      MakeStateChunk(wav, {{kParamRiserVolume, params->GetParam(kParamRiserVolume)->GetMin()},
                           {kParamRiserLength, static_cast<double>(scenario.riserLengthIndex)}});
  const int hitStart = HitStartFrame(scenario.riserLengthIndex);
  const int frames = hitStart + static_cast<int>(scenario.renderAfterHitSeconds * kHostRate);
  report.Note(scenario.name + ": hit expected at frame " + std::to_string(hitStart) + ", " + std::to_string(frames) +
              " frames compared");

  Render settled;
  if (!SettledRender(report, bundlePath, state, hitStart, frames, settled))
    return;

  for (int run = 1; run <= kRuns; ++run)
  {
    const std::string where = scenario.name + ", run " + std::to_string(run) + ": ";
    FixedTempoPlayHead playHead(kTempo);
    auto plugin = OpenSession(report, bundlePath, state, true, playHead);
    if (!plugin)
      return;
    // At once: the first note follows the restore with no wait of the host's.
    const auto began = std::chrono::steady_clock::now();
    const Render render = PlayNote(*plugin, playHead, frames, kBlockSize);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const Comparison comparison = Compare(render.left, settled.left);
    report.Note(where + "rendered in " + std::to_string(seconds) + " s; largest difference from the settled render " +
                std::to_string(comparison.largest));
    report.Expect(render.finite, where + "the output is finite");
    report.ExpectEq(comparison.differing, static_cast<size_t>(0),
                    where + "samples that differ from the settled render beyond float precision");
    Close(*plugin);
  }
}

} // namespace

int RunOfflineAtOnceCheck(const std::string& bundlePath, bool longSample)
{
  CheckReport report(longSample ? "offline-at-once-30s" : "offline-at-once");
  // A 0.25 s hit at 44.1 kHz (resampled) with the default 4 beats; a 30 s
  // hit at 48 kHz with 16 beats, the longest render there is (compared up
  // to 1 s into the hit).
  const Scenario scenario = longSample ? Scenario{"30 s sample, 16 beats", 48000, 30.0, 6, 1.0}
                                       : Scenario{"0.25 s sample, 4 beats", 44100, 0.25, 4, 0.35};
  RunScenario(report, bundlePath, scenario);
  return report.Finish();
}

int RunOfflineLushCheck(const std::string& bundlePath)
{
  CheckReport report("offline-lush");
  TempFolder folder;
  const std::string wav = folder.Path() + "/hit.wav";
  if (folder.Path().empty() || !WriteSineWav(wav, 48000, 0.25, 1000.0, 0.8))
  {
    std::printf("FAILED  offline-lush: cannot write the test WAV file\n");
    return kExitCheckFailed;
  }
  const auto params = ExpectedParameters();
  const iplug::IParam& lush = *params->GetParam(kParamLush);
  const int hitStart = HitStartFrame(4);
  const int noteFrames = hitStart + 4800;
  constexpr int kSecondNoteFrame = static_cast<int>(4.0 * kHostRate);
  constexpr int kLushChangeFrame = static_cast<int>(0.1 * kHostRate);

  // The reference: the settled render at Lush 90.
  Render reference;
  if (!SettledRender(report, bundlePath, MakeStateChunk(wav, {{kParamLush, 90.0}}), hitStart, noteFrames, reference))
    return report.Finish();

  // A settled session at Lush 40 renders offline: two notes 4 s apart, and
  // Lush 40 -> 90 at 0.1 s, sent in the processing data.
  FixedTempoPlayHead playHead(kTempo);
  auto plugin = SettledSession(report, bundlePath, MakeStateChunk(wav, {{kParamLush, 40.0}}), hitStart, playHead);
  if (!plugin)
    return report.Finish();
  juce::AudioProcessorParameter* lushParameter = plugin->ParameterWithID(kParamLush);
  if (!report.Expect(lushParameter != nullptr, "JUCE shows \"Lush\""))
    return report.Finish();
  std::vector<float> output;
  juce::AudioBuffer<float> buffer(2, kBlockSize);
  for (int done = 0; done < kSecondNoteFrame + noteFrames; done += kBlockSize)
  {
    juce::MidiBuffer midi;
    if (done == 0 || done == kSecondNoteFrame)
      midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0);
    if (done == kSecondNoteFrame - 4 * kBlockSize)
      midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    if (done == kLushChangeFrame / kBlockSize * kBlockSize)
      lushParameter->setValue(static_cast<float>(lush.ToNormalized(90.0))); // sent with the next block
    buffer.clear();
    plugin->Instance().processBlock(buffer, midi);
    playHead.Advance(kBlockSize);
    for (int s = 0; s < kBlockSize; ++s)
      output.push_back(buffer.getSample(0, s));
  }
  Close(*plugin);

  const Comparison first = Compare(output, reference.left);
  report.Expect(Peak(output, 0, static_cast<size_t>(hitStart)) > 1e-3f && first.differing > 0,
                "the first note plays the riser at Lush 40, not the one at 90");
  const Comparison second = Compare(output, reference.left, static_cast<size_t>(kSecondNoteFrame));
  report.Note("second note: largest difference from the render at Lush 90 " + std::to_string(second.largest));
  report.ExpectEq(second.differing, static_cast<size_t>(0),
                  "samples of the second note that differ from the render at Lush 90 beyond float precision");
  return report.Finish();
}

} // namespace vst3host
