// The idle tick's work on MOKAN's own editor: the riser and the trimmed hit
// on the waveform timeline with their gains, fade and playhead, the loaded
// sample and its trims in the hit preview, the release knob's limit, a
// reopened editor, and ticks on which nothing changed.
#include "tests/editor/editor_test_support.h"

#include "editor/hit_preview_control.h"
#include "editor/release_knob_control.h"
#include "editor/waveform_control.h"
#include "editor/waveform_peaks.h"
#include "engine/signal.h"
#include "plugin/control_tags.h"
#include "plugin/trim_job.h"
#include "tests/plugin/mokan_test_access.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/sample_jobs_test_support.h"
#include "tests/plugin/state_export_test_access.h"
#include "tests/support/test_audio_files.h"

#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace editortest {
namespace {

using Access = MOKANTestAccess;
using Jobs = SampleJobsTestAccess;
using mokan::HitPreviewControl;
using mokan::WaveformControl;
using mokan::WaveformPeaks;

// Every test file and buffer uses this rate. For example, kRate / 2 frames is the 0.5 s shown in
// the sample name line.
constexpr int kRate = 48000;

// Averages the two channels over the half-open range [start, end). This is the mono mix the views
// are expected to reduce to peaks.
std::vector<float> Mono(const std::vector<float>& left, const std::vector<float>& right, int start, int end)
{
  std::vector<float> mono;
  for (int i = start; i < end; ++i)
    mono.push_back((left[static_cast<size_t>(i)] + right[static_cast<size_t>(i)]) * 0.5f);
  return mono;
}

// Channels that differ, so a wrong mono mix shows.
void FillDistinctChannels(std::vector<float>& left, std::vector<float>& right, float seed)
{
  // Left and right differ in amplitude, frequency and phase. A view that shows one channel instead
  // of their average therefore gets different peaks.
  for (size_t i = 0; i < left.size(); ++i)
  {
    left[i] = 0.8f * std::sin(seed + 0.01f * static_cast<float>(i));
    right[i] = 0.3f * std::cos(seed * 2.f + 0.003f * static_cast<float>(i));
  }
}

// Builds a riser through the shared helper at kRate, then overwrites its audio with distinct
// channels. The seed keeps the riser's signal apart from the hit's.
std::shared_ptr<mokan::RiserData> MakeRiser(int frames, int bodyFrames, int crossfadeHalf, float seed = 1.f)
{
  auto riser = mokan_test::MakeRiser(frames, bodyFrames, crossfadeHalf, 0.f, 1, kRate);
  FillDistinctChannels(riser->left, riser->right, seed);
  return riser;
}

std::shared_ptr<mokan::SampleData> MakeSample(int frames, float seed = 2.f)
{
  auto sample = mokan_test::MakeHit(frames, 0.f);
  // The rate is set explicitly, so durations and the trimming limit below are computed at 48 kHz.
  sample->sampleRate = kRate;
  FillDistinctChannels(sample->left, sample->right, seed);
  return sample;
}

// The expected peaks come from the same ReducePeaks at the same width. The check is therefore
// about which signal a view reduces, not about how reduction works.
void ExpectPeaksOf(const WaveformPeaks& got, const std::vector<float>& signal, int width, const char* what)
{
  WaveformPeaks expected;
  mokan::ReducePeaks(signal.data(), static_cast<int>(signal.size()), width, expected);
  ASSERT_EQ(got.numPixels, width) << what;
  EXPECT_EQ(got.minPeaks, expected.minPeaks) << what;
  EXPECT_EQ(got.maxPeaks, expected.maxPeaks) << what;
}

class IdleDisplaysTest : public PluginEditorTest
{
protected:
  void SetUp() override { OpenEditor(); }

  WaveformControl& Waveform() { return Control<WaveformControl>(kCtrlTagWaveform); }
  HitPreviewControl& Preview() { return Control<HitPreviewControl>(kCtrlTagHitPreview); }
  ReleaseKnobControl& Release() { return Control<ReleaseKnobControl>(kCtrlTagRiserRelease); }
  // The control's width in pixels is the number of peak columns it holds.
  int WaveformWidth() { return static_cast<int>(Waveform().GetRECT().W()); }

  // A riser and a hit in use, as the player takes them up.
  void Show(std::shared_ptr<mokan::RiserData> riser, std::shared_ptr<mokan::SampleData> hit, int start, int end)
  {
    // Installs riser, hit and the region [start, end) directly, as the player holds them. The tick
    // then lets the views copy them.
    Access::SetPlayback(plug, std::move(riser), std::move(hit), start, end, 1);
    Tick();
  }

  // Used together with CleanAllControls: clean everything, tick, then count which controls that
  // tick marked for redraw.
  int DirtyControls()
  {
    int dirty = 0;
    for (int i = 0; i < UI().NControls(); ++i)
      dirty += UI().GetControl(i)->IsDirty() ? 1 : 0;
    return dirty;
  }
  void CleanAllControls()
  {
    for (int i = 0; i < UI().NControls(); ++i)
      UI().GetControl(i)->ClearDirty();
  }

  // Loads a file, waits for its riser and lets the player take both up.
  void LoadAndRender(const std::string& path)
  {
    // The file enters through a drop onto the editor, the same path a user takes.
    UI().OnDrop(path.c_str(), 300, 150);
    ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
    // Audio blocks are processed until no render is pending and the player holds a riser. Only
    // then does the tick have both parts to show.
    ASSERT_TRUE(mokan_test::WaitUntil([this] {
      host.ProcessBlock(64);
      return !plug.HasPendingRender() && Access::Riser(plug) != nullptr;
    }));
    Tick();
  }

  mokan::test::TempDir dir;
};

TEST_F(IdleDisplaysTest, AfterALoadAndARenderTheWaveformShowsRiserAndHitAndThePreviewTheSample)
{
  const std::string path = dir.file("kick.wav");
  auto kick = MakeSample(kRate / 2);
  ASSERT_TRUE(mokan::test::WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {kick->left, kick->right}, kRate));
  LoadAndRender(path);

  const auto riser = Access::Riser(plug);
  const auto hit = Access::PlaybackSample(plug);
  const auto source = Jobs::SourceSample(plug);
  ASSERT_NE(riser, nullptr);
  ASSERT_NE(hit, nullptr);
  ASSERT_NE(source, nullptr);
  const int start = Access::CommittedStart(plug);
  const int end = Access::CommittedEnd(plug);
  ASSERT_GT(end, start);

  WaveformControl& waveform = Waveform();
  const int riserFrames = static_cast<int>(riser->left.size());
  EXPECT_EQ(waveform.GetRiserFrames(), riserFrames);
  // Riser peaks cover the whole riser buffer, tail included, as the mono mix of both channels.
  ExpectPeaksOf(waveform.GetRiserPeaks(), Mono(riser->left, riser->right, 0, riserFrames), WaveformWidth(), "riser");
  EXPECT_EQ(waveform.GetHitFrames(), end - start);
  // The hit in use is the loaded sample itself; the waveform shows it as it
  // plays, with its region's edges faded.
  EXPECT_EQ(hit, source);
  std::vector<float> playedL = hit->left;
  std::vector<float> playedR = hit->right;
  // The faded copy is what plays. The source stays unfaded, which is why the preview check below
  // still matches source exactly.
  mokan::applyRegionEdgeFadeStereo(playedL, playedR, start, end, mokan::HitEdgeFadeFrames(kRate));
  ExpectPeaksOf(waveform.GetHitPeaks(), Mono(playedL, playedR, start, end), WaveformWidth(), "hit");
  // The hit starts half a crossfade before the riser body ends. For example, 9600 - 120 = 9480 in
  // the tests below.
  const int hitStart = riser->riserFrames - riser->crossfadeHalfFrames;
  EXPECT_EQ(waveform.GetRiserBodyFrames(), riser->riserFrames);
  EXPECT_EQ(waveform.GetHitStartFrame(), hitStart);
  EXPECT_EQ(waveform.GetTailFrames(), riser->tailFrames);
  // The timeline's length is the longer of the riser buffer and the end of the hit placed on it.
  EXPECT_EQ(waveform.GetTotalFrames(), std::max(riserFrames, hitStart + end - start));
  // -1 means no playhead: nothing is playing.
  EXPECT_FLOAT_EQ(waveform.GetPlayhead(), -1.f);
  // The fade-in parameter is a percentage, and the waveform holds it as a fraction from 0 to 1.
  EXPECT_FLOAT_EQ(waveform.GetFadeIn(), static_cast<float>(plug.GetParam(kParamFadeIn)->Value() / 100.0));

  HitPreviewControl& preview = Preview();
  const int sourceFrames = static_cast<int>(source->left.size());
  EXPECT_EQ(preview.GetNumFrames(), sourceFrames);
  EXPECT_DOUBLE_EQ(preview.GetSampleRate(), kRate);
  ExpectPeaksOf(preview.GetPeaks(), Mono(source->left, source->right, 0, sourceFrames),
                static_cast<int>(preview.GetRECT().W()), "loaded sample");
  EXPECT_TRUE(preview.IsTrimmingEnabled());

  // The line shows name, rate, channel layout and length to one decimal: 24000 frames / 48000 =
  // 0.5s.
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagSampleName).GetStr(), "kick.wav (48000 Hz, stereo, 0.5s)");
  EXPECT_FALSE(ControlAt(kCtrlTagPreviewPlay).IsDisabled());
  EXPECT_FALSE(ControlAt(kCtrlTagExportButton).IsDisabled());
}

TEST_F(IdleDisplaysTest, ThePlayheadFollowsTheRiserThenTheHitAndDisappearsAfterStop)
{
  // Body 9600, the hit (4800 frames) from 9480 on, a tail of 2400: the
  // timeline ends with the hit at 14280.
  auto riser = MakeRiser(12000, 9600, 120);
  Show(riser, MakeSample(4800), 0, 4800);
  EXPECT_FLOAT_EQ(Waveform().GetPlayhead(), -1.f);
  // The riser buffer ends at 12000, but the hit ends at 9480 + 4800 = 14280, so the hit sets the
  // total.
  ASSERT_EQ(Waveform().GetTotalFrames(), 14280);

  host.QueueMidi(iplug::IMidiMsg::NoteOn(0, 0, 60, 100));
  host.Render(3200);
  Tick();
  const float early = Waveform().GetPlayhead();
  // While the riser sounds, the playhead is its position over the total, e.g. about 3200 / 14280
  // here.
  EXPECT_FLOAT_EQ(early, static_cast<float>(Access::RiserPos(plug)) / 14280.f);
  EXPECT_GT(early, 0.f);

  host.Render(6400); // 9600: the hit has started, the riser's tail still sounds
  ASSERT_GE(Access::RiserPos(plug), 0);
  ASSERT_GE(Access::HitPos(plug), 0);
  Tick();
  EXPECT_FLOAT_EQ(Waveform().GetPlayhead(), static_cast<float>(Access::RiserPos(plug)) / 14280.f);
  EXPECT_GT(Waveform().GetPlayhead(), early);

  host.Render(2560); // past the riser's end: only the hit plays
  // 3200 + 6400 + 2560 = 12160 frames have been rendered, past the 12000-frame riser.
  ASSERT_EQ(Access::RiserPos(plug), -1);
  ASSERT_GE(Access::HitPos(plug), 0);
  Tick();
  // With the riser gone, the playhead is the hit's position moved to where the hit starts on the
  // timeline (9480).
  EXPECT_FLOAT_EQ(Waveform().GetPlayhead(), static_cast<float>(Access::HitPos(plug) + 9480) / 14280.f);

  host.QueueMidi(iplug::IMidiMsg::NoteOff(0, 0, 60));
  // 4096 frames are enough for the stop fade to finish, after which the hit position is -1.
  host.Render(4096); // the stop fade
  ASSERT_EQ(Access::HitPos(plug), -1);
  Tick();
  EXPECT_FLOAT_EQ(Waveform().GetPlayhead(), -1.f);
}

TEST_F(IdleDisplaysTest, TheReleaseKnobShowsItsLimitWhenTheTailIsShorterThanTheFixedRelease)
{
  // 12000 - 9600 = 2400 frames of tail, 50 ms at 48 kHz. A release of 4800 frames (100 ms) does
  // not fit, so the knob is limited to 50 ms.
  auto riser = MakeRiser(12000, 9600, 120); // a tail of 2400 frames, 50 ms
  riser->releaseFrames = 4800;
  Show(riser, MakeSample(4800), 0, 4800);
  EXPECT_TRUE(Release().IsLimited());
  EXPECT_EQ(Release().GetLimitMs(), 50);

  auto beatTail = MakeRiser(12000, 9600, 120);
  beatTail->releaseFrames = 4800;
  beatTail->transitionMode = mokan::kTransitionBeatTail;
  Show(beatTail, MakeSample(4800), 0, 4800);
  EXPECT_FALSE(Release().IsLimited()) << "a beat-relative tail is never limited";

  auto longEnough = MakeRiser(12000, 9600, 120);
  // A release equal to the tail fits exactly and sets no limit.
  longEnough->releaseFrames = 2400;
  Show(longEnough, MakeSample(4800), 0, 4800);
  EXPECT_FALSE(Release().IsLimited());

  // The limit is shown again first, so the next check proves that a null riser clears it.
  Show(riser, MakeSample(4800), 0, 4800);
  ASSERT_TRUE(Release().IsLimited());
  Show(nullptr, nullptr, 0, 0);
  EXPECT_FALSE(Release().IsLimited()) << "no riser, no limit";
}

TEST_F(IdleDisplaysTest, ATickOnWhichNothingChangedRedrawsNothingAndAChangeRedrawsOnlyItsControl)
{
  auto riser = MakeRiser(12000, 9600, 120);
  auto hit = MakeSample(4800);
  // Source sample, tempo and one audio block give the preview and the BPM text their data before
  // the clean baseline.
  Jobs::SetSourceSample(plug, hit);
  host.SetTempo(128.0);
  host.ProcessBlock(64);
  Show(riser, hit, 100, 4000);
  Tick();
  const WaveformPeaks riserPeaks = Waveform().GetRiserPeaks();

  CleanAllControls();
  // Five further ticks with nothing new must leave every control clean.
  Tick(5);
  EXPECT_EQ(DirtyControls(), 0) << "no peaks, data, texts, values or states written again";

  // One change, one control: the hit region moves, only the waveform.
  Access::SetPlayback(plug, riser, hit, 200, 4000, 1);
  Tick();
  EXPECT_EQ(DirtyControls(), 1);
  EXPECT_TRUE(Waveform().IsDirty());
  EXPECT_EQ(Waveform().GetHitFrames(), 3800);
  // The riser's peaks are compared with the earlier copy: identical values show the riser was not
  // reduced again.
  EXPECT_EQ(Waveform().GetRiserPeaks().minPeaks, riserPeaks.minPeaks) << "the riser is not reduced again";

  // The volumes and the fade: the waveform alone.
  CleanAllControls();
  plug.GetParam(kParamRiserVolume)->Set(-6.0);
  plug.GetParam(kParamHitVolume)->Set(3.0);
  plug.GetParam(kParamFadeIn)->Set(25.0);
  Tick();
  EXPECT_EQ(DirtyControls(), 1);
  // -6 dB gives 10^(-6/20) = 0.501187 and +3 dB gives 1.412538; a fade-in of 25 % becomes 0.25.
  EXPECT_NEAR(Waveform().GetRiserGain(), 0.501187f, 1e-5f);
  EXPECT_NEAR(Waveform().GetHitGain(), 1.412538f, 1e-5f);
  EXPECT_FLOAT_EQ(Waveform().GetFadeIn(), 0.25f);
}

TEST_F(IdleDisplaysTest, AReopenedEditorShowsEverythingAgainOnItsFirstTick)
{
  auto riser = MakeRiser(12000, 9600, 120);
  auto hit = MakeSample(4800);
  Jobs::SetSourceSample(plug, hit);
  host.SetTempo(128.0);
  host.ProcessBlock(64);
  Show(riser, hit, 0, 4800);
  plug.GetParam(kParamTrimStart)->Set(12.0);
  Tick();
  ASSERT_STREQ(Control<ITextControl>(kCtrlTagBpm).GetStr(), "BPM: 128.0");

  // The new editor starts with placeholders and empty peaks. Its first tick must write everything
  // again, even values the previous editor already showed.
  OpenEditor(); // closes the editor and opens a new one
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagBpm).GetStr(), "BPM: \u2014");
  EXPECT_EQ(Waveform().GetRiserPeaks().numPixels, 0);
  Tick();
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagBpm).GetStr(), "BPM: 128.0");
  ExpectPeaksOf(Waveform().GetRiserPeaks(), Mono(riser->left, riser->right, 0, 12000), WaveformWidth(), "riser");
  ExpectPeaksOf(Waveform().GetHitPeaks(), Mono(hit->left, hit->right, 0, 4800), WaveformWidth(), "hit");
  // The total is 9480 + 4800 = 14280, the end of the hit on the timeline.
  EXPECT_EQ(Waveform().GetTotalFrames(), 14280);
  EXPECT_EQ(Preview().GetNumFrames(), 4800);
  EXPECT_DOUBLE_EQ(Preview().GetTrimStartMs(), 12.0);
  EXPECT_DOUBLE_EQ(Preview().GetDraftStartMs(), 12.0);
  EXPECT_TRUE(Preview().IsTrimmingEnabled());
  EXPECT_FALSE(ControlAt(kCtrlTagPreviewPlay).IsDisabled());
}

TEST_F(IdleDisplaysTest, ANewEditorStartsWithTheSampleLineOfTheLoadState)
{
  // No path: "No sample loaded", whatever the state says.
  OpenEditor();
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagSampleName).GetStr(), "No sample loaded");

  // A restored state naming a file that is not there.
  MOKAN saved{iplug::InstanceInfo{}};
  MOKANExportTestAccess::SetLoadedPath(saved, dir.file("gone/kick.wav"));
  ASSERT_GE(host.RestoreState(iplug::HeadlessHost(saved).SaveState()), 0);
  // The restore itself writes the line, and a reopened editor starts with it.
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagSampleName).GetStr(), "Missing: kick.wav") << "the restore writes it";
  OpenEditor();
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagSampleName).GetStr(), "Missing: kick.wav");

  // A loaded stereo sample of 2 seconds in use at 48 kHz.
  const std::string path = dir.file("long.wav");
  // 96000 frames at 48 kHz are the 2.0s in the name line.
  auto two = MakeSample(2 * kRate);
  ASSERT_TRUE(mokan::test::WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {two->left, two->right}, kRate));
  LoadAndRender(path);
  OpenEditor();
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagSampleName).GetStr(), "long.wav (48000 Hz, stereo, 2.0s)");

  // A load under way (it waits for the file's bytes).
  mokan_test::HeldSampleFile held(plug, dir, "held.wav");
  plug.LoadSampleFromFile(held.path().c_str(), false);
  OpenEditor();
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagSampleName).GetStr(), "Loading...");
  ASSERT_TRUE(held.Feed(mokan_test::ConstantWavBytes(4800, kRate, 2, 0.25f)));
  ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
}

TEST_F(IdleDisplaysTest, AMonoHitIsDrawnFromItsLeftChannelAndAStereoOneFromBoth)
{
  auto riser = MakeRiser(12000, 9600, 120);
  auto mono = MakeSample(4800);
  // Only numChannels changes; the right buffer still holds distinct data, so peaks that match left
  // alone prove the right channel is ignored.
  mono->numChannels = 1;
  Show(riser, mono, 0, 4800);
  ExpectPeaksOf(Waveform().GetHitPeaks(), mono->left, WaveformWidth(), "mono hit");

  Jobs::SetSourceSample(plug, mono);
  Tick();
  ExpectPeaksOf(Preview().GetPeaks(), mono->left, static_cast<int>(Preview().GetRECT().W()), "mono sample");
}

TEST_F(IdleDisplaysTest, ARiserWithoutAudioKeepsTheDrawnPeaksButStillPlacesTheHit)
{
  auto riser = MakeRiser(12000, 9600, 120);
  auto hit = MakeSample(4800);
  Show(riser, hit, 0, 4800);
  const WaveformPeaks shown = Waveform().GetRiserPeaks();

  // A riser without audio buffers. Its placement still counts: hit start = 2000 - 100 = 1900, and
  // the total is the hit end, 1900 + 4800.
  auto empty = std::make_shared<mokan::RiserData>();
  empty->sampleRate = kRate;
  empty->riserFrames = 2000;
  empty->crossfadeHalfFrames = 100;
  Show(empty, hit, 0, 4800);
  EXPECT_EQ(Waveform().GetRiserPeaks().maxPeaks, shown.maxPeaks);
  EXPECT_EQ(Waveform().GetHitStartFrame(), 1900);
  EXPECT_EQ(Waveform().GetTotalFrames(), 1900 + 4800);
}

TEST_F(IdleDisplaysTest, CommittedTrimsFollowTheParametersFromHalfAMillisecondOnButADragKeepsItsDrafts)
{
  // One second of audio, so trims of 100 to 200 ms lie well inside it.
  auto sample = MakeSample(kRate);
  Jobs::SetSourceSample(plug, sample);
  plug.GetParam(kParamTrimStart)->Set(100.0);
  plug.GetParam(kParamTrimEnd)->Set(200.0);
  Tick();
  HitPreviewControl& preview = Preview();
  ASSERT_DOUBLE_EQ(preview.GetTrimStartMs(), 100.0);
  ASSERT_DOUBLE_EQ(preview.GetTrimEndMs(), 200.0);

  plug.GetParam(kParamTrimStart)->Set(100.4);
  ASSERT_DOUBLE_EQ(plug.GetParam(kParamTrimStart)->Value(), 100.4);
  Tick();
  // The shown trims change only when a parameter moves at least 0.5 ms from them. Once the start
  // qualifies, the end's 0.2 ms change is taken as well.
  EXPECT_DOUBLE_EQ(preview.GetTrimStartMs(), 100.0) << "0.4 ms away changes nothing";
  plug.GetParam(kParamTrimStart)->Set(100.5);
  plug.GetParam(kParamTrimEnd)->Set(200.2);
  Tick();
  EXPECT_DOUBLE_EQ(preview.GetTrimStartMs(), 100.5) << "0.5 ms away, both are replaced";
  EXPECT_DOUBLE_EQ(preview.GetTrimEndMs(), 200.2);

  // During a drag the committed values follow, the dragged ones stay.
  const float y = preview.GetRECT().MH();
  // The press lands on the start handle, and a drag 40 pixels to the right moves the draft start
  // past 110 ms.
  preview.OnMouseDown(preview.StartHandleX(), y, IMouseMod(true));
  ASSERT_EQ(preview.GetDragHandle(), HitPreviewControl::kHandleStart);
  preview.OnMouseDrag(preview.StartHandleX() + 40.f, y, 40.f, 0.f, IMouseMod(true));
  const double draggedStartMs = preview.GetDraftStartMs();
  ASSERT_GT(draggedStartMs, 110.0);
  // Changing a committed value mid-drag updates the committed end. The drafts keep the dragged
  // start and the old end of 200.2.
  plug.GetParam(kParamTrimEnd)->Set(50.0);
  Tick();
  EXPECT_DOUBLE_EQ(preview.GetTrimEndMs(), 50.0);
  EXPECT_DOUBLE_EQ(preview.GetDraftStartMs(), draggedStartMs);
  EXPECT_DOUBLE_EQ(preview.GetDraftEndMs(), 200.2);
}

TEST_F(IdleDisplaysTest, TrimmingIsPossibleOnlyForASampleLongerThanTenMilliseconds)
{
  // ceil(48000 x 10 / 1000) = 480 frames is the shortest hit.
  Jobs::SetSourceSample(plug, MakeSample(481));
  // 481 frames is one more than the 480-frame minimum, so trimming is enabled.
  Tick();
  EXPECT_TRUE(Preview().IsTrimmingEnabled());

  // A sample that becomes too short to trim ends the hover.
  Preview().OnMouseOver(Preview().EndHandleX(), Preview().GetRECT().MH(), IMouseMod());
  ASSERT_EQ(Preview().GetHoverHandle(), HitPreviewControl::kHandleEnd);
  Jobs::SetSourceSample(plug, MakeSample(480));
  Tick();
  EXPECT_FALSE(Preview().IsTrimmingEnabled());
  EXPECT_EQ(Preview().GetHoverHandle(), HitPreviewControl::kHandleNone);
  EXPECT_EQ(Preview().GetNumFrames(), 480);

  // At 11025 Hz the 10 ms are 110.25 frames, rounded up: 111 frames are
  // still too short, 112 can be trimmed.
  for (const auto& [frames, enabled] : {std::pair{111, false}, std::pair{112, true}})
  {
    auto sample = MakeSample(frames);
    sample->sampleRate = 11025.0;
    Jobs::SetSourceSample(plug, sample);
    Tick();
    EXPECT_EQ(Preview().IsTrimmingEnabled(), enabled) << frames << " frames at 11025 Hz";
  }
}

TEST_F(IdleDisplaysTest, AfterTheSampleIsClearedTheNextTickEmptiesBothViews)
{
  auto hit = MakeSample(4800);
  Jobs::SetSourceSample(plug, hit);
  Show(MakeRiser(12000, 9600, 120), hit, 0, 4800);
  ASSERT_GT(Waveform().GetRiserFrames(), 0);
  ASSERT_GT(Preview().GetNumFrames(), 0);

  plug.ClearLoadedSampleState(); // also forgets what was shown
  Tick();
  EXPECT_EQ(Waveform().GetRiserFrames(), 0);
  EXPECT_EQ(Waveform().GetHitFrames(), 0);
  EXPECT_EQ(Waveform().GetRiserPeaks().numPixels, 0);
  EXPECT_EQ(Waveform().GetTotalFrames(), 0);
  EXPECT_EQ(Preview().GetNumFrames(), 0);
  EXPECT_FALSE(Preview().IsTrimmingEnabled());
  EXPECT_TRUE(ControlAt(kCtrlTagPreviewPlay).IsDisabled());
}

TEST_F(IdleDisplaysTest, WithoutAWaveformControlTheTickLeavesTheOtherViewsAlone)
{
  // The layout attaches only a hit preview, so the editor has no waveform control.
  plug.mLayoutFunc = [](IGraphics* g) {
    if (g->NControls() == 0)
      g->AttachControl(new HitPreviewControl(IRECT(0, 0, 300, 80)), kCtrlTagHitPreview);
  };
  OpenEditor();
  Jobs::SetSourceSample(plug, MakeSample(4800));
  Tick();
  // The preview stays empty: without the waveform, the tick writes nothing to the other views.
  EXPECT_EQ(Preview().GetNumFrames(), 0);
}

} // namespace
} // namespace editortest
