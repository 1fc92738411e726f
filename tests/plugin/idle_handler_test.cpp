// The idle tick through the headless host, with and without an editor: the
// deferred hand-overs, "Rendering..." for a lasting render, controller and
// trim values reaching the parameters and the editor, and, with an editor,
// the tempo and master volume texts, the MIDI light, the sample line and
// load errors, the status line and export errors, and the buttons.
#include "tests/plugin/sample_jobs_test_support.h"

#include "engine/sample_loader.h"
#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IMessageBoxOverlay.h"
#include "plugin/control_tags.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/state_export_test_access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Writes private members of the plug-in directly: the idle clock the tick reads, the host tempo
// and the two playback positions, the last three through atomic stores.
struct IdleHandlerTestAccess
{
  // Replaces the plug-in's clock function, so later ticks read the time the test sets instead of
  // the steady clock.
  static void SetClock(MOKAN& plug, std::function<std::chrono::steady_clock::time_point()> clock)
  {
    plug.mIdleClock = std::move(clock);
  }
  static void SetHostBpm(MOKAN& plug, double bpm) { plug.mHostBpm.store(bpm); }
  // In the button table, -1 for both reads as nothing playing, while a riser position of 100 or a
  // hit position of 5 lights the play button.
  static void SetPlayPositions(MOKAN& plug, int riserPos, int hitPos)
  {
    plug.mRiserPos.store(riserPos);
    plug.mHitPos.store(hitPos);
  }
};

namespace {

using namespace iplug::igraphics;
using Access = IdleHandlerTestAccess;
using Jobs = SampleJobsTestAccess;
using mokan_test::WaitForSampleJobs;
using mokan_test::WriteConstantWav;

// The status text for a render that lasts, and the sample line with no sample.
constexpr const char* kRendering = "Rendering...";
constexpr const char* kNoSampleLoaded = "No sample loaded";

// Tags of the test editor's parameter controls: 100 + the parameter index.
constexpr int kParamControlTagBase = 100;

// A control that draws nothing; every control of the test editor counts the
// actions it runs, which the idle tick must never do.
class ProbeControl : public IControl
{
public:
  // The action bumps the shared counter, and the fixture's destructor fails the test if any
  // control's action ran.
  ProbeControl(int paramIdx, int* actions)
    : IControl(IRECT(0, 0, 10, 10), paramIdx, [actions](IControl*) { ++*actions; })
  {
  }
  void Draw(IGraphics&) override {}
};

// The plug-in at 48 kHz with an idle clock the test steps by hand. The
// editor, when opened, has text controls and probes at the tags the idle
// tick writes, and probes bound to the parameters whose values it shows.
class IdleTest : public ::testing::Test
{
protected:
  IdleTest()
  {
    // Every test starts at 48 kHz with 64-frame blocks.
    host.Reset(48000.0, 64);
    // The lambda captures this, so each tick sees the current nowMs. Times start one hour past the
    // clock's zero point.
    Access::SetClock(plug, [this] { return std::chrono::steady_clock::time_point{} + std::chrono::hours(1) + nowMs; });
  }

  // Checked at teardown, after every tick of the test.
  ~IdleTest() override { EXPECT_EQ(actions, 0) << "the idle tick runs no control's action"; }

  void OpenEditor()
  {
    // The factory and layout are installed on each open, so reopening after CloseWindow builds the
    // same test editor.
    plug.mMakeGraphicsFunc = [this] { return MakeGraphics(plug, 1024, 620, 60, 1.f); };
    plug.mLayoutFunc = [this](IGraphics* ui) {
      // The layout can run again on an existing editor; returning early keeps each tag attached
      // only once.
      if (ui->NControls() > 0)
        return;
      // Text controls at the tags the tick writes strings to.
      for (const int tag : {kCtrlTagBpm, kCtrlTagMasterVolumeValue, kCtrlTagStatus, kCtrlTagSampleName})
        ui->AttachControl(new ITextControl(IRECT(0, 0, 200, 20), ""), tag);
      // Unbound probes for the MIDI light and the three buttons, whose value and disabled state
      // the tick sets.
      for (const int tag : {kCtrlTagMidiIndicator, kCtrlTagPreviewPlay, kCtrlTagPreviewStop, kCtrlTagExportButton})
        ui->AttachControl(new ProbeControl(iplug::kNoParameter, &actions), tag);
      // Probes bound to the parameters the tick updates, at tag 100 plus the index so each can be
      // found by tag.
      for (const int paramIdx : {kParamStutterRate, kParamStutterDepth, kParamTrimStart, kParamTrimEnd})
        ui->AttachControl(new ProbeControl(paramIdx, &actions), kParamControlTagBase + paramIdx);
    };
    ASSERT_NE(plug.OpenHeadless(), nullptr);
  }

  IControl& Control(int tag)
  {
    IControl* control = plug.GetUI()->GetControlWithTag(tag);
    EXPECT_NE(control, nullptr);
    return *control;
  }
  ITextControl& TextControl(int tag) { return dynamic_cast<ITextControl&>(Control(tag)); }
  std::string Text(int tag) { return TextControl(tag).GetStr(); }
  // The value, in the parameter's own units, that the editor shows for it.
  double ShownValue(int paramIdx)
  {
    // The control holds a normalised value, and FromNormalized turns it back into units, so a
    // Stutter Rate control at 1.0 reads 30 Hz.
    return plug.GetParam(paramIdx)->FromNormalized(Control(kParamControlTagBase + paramIdx).GetValue());
  }

  // Each count is one idle call on the plug-in through the host.
  void Tick(int count = 1) { host.Idle(count); }

  // A render the engine has not finished, or its end.
  void SetRenderPending(bool pending)
  {
    mokan::MokanProcessor& engine = MOKANTestAccess::Engine(plug);
    // Waits until no engine worker is running before the flag is written, and fails the test if
    // that does not happen in time.
    ASSERT_TRUE(mokan_test::WaitUntil([&engine] { return engine.activeWorkerCount() == 0; }));
    mokan::MokanProcessorTestAccess::SetRenderPending(engine, pending);
  }
  // Sets the flag an export job holds while it runs.
  void SetExporting(bool exporting) { MOKANExportTestAccess::UiState(plug)->exporting.store(exporting); }

  void LoadAndWait(const std::string& path, bool keepTrims = false)
  {
    // keepTrims is passed through, and the call returns only once the background load has
    // finished.
    plug.LoadSampleFromFile(path.c_str(), keepTrims);
    ASSERT_TRUE(WaitForSampleJobs(plug));
  }

  // Restores a state saved by another instance with this sample path.
  void RestoreStateNaming(const std::string& path)
  {
    // A fresh instance whose only change is the stored sample path. Its state is saved through a
    // temporary host and restored into this plug-in, and the restore's own background jobs are
    // awaited.
    MOKAN saved{iplug::InstanceInfo{}};
    MOKANExportTestAccess::SetLoadedPath(saved, path);
    ASSERT_GE(host.RestoreState(iplug::HeadlessHost(saved).SaveState()), 0);
    ASSERT_TRUE(WaitForSampleJobs(plug));
  }

  std::string SourceFileName()
  {
    const auto source = Jobs::SourceSample(plug);
    // Empty when no source sample is held.
    return source != nullptr ? source->fileName : "";
  }

  // Members are built top to bottom and destroyed in reverse. The host, which needs plug, is built
  // after it and destroyed first, and the temporary directory outlives the plug-in.
  int actions = 0;
  std::chrono::milliseconds nowMs{0};
  mokan::test::TempDir dir;
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host{plug};
};

// ---- Render watch ----

struct WatchTick
{
  // Milliseconds after the start of its case.
  int atMs;
  bool pending;
  bool exporting;
  const char* exportStatus; // posted by an export job before the tick, or null
  const char* shown;        // the status line after the tick
};

struct WatchCase
{
  const char* name;
  std::vector<WatchTick> ticks;
};

// The 200 ms are counted from the first tick that sees the render pending. In the last case the
// render ends at 620 and a new one starts at 640, so 839 is 199 ms in and 840 is the first tick to
// show it. An export status replaces the rendering text and survives the render's end, but a later
// rendering text is cleared when its render ends.
TEST_F(IdleTest, RenderingIsShownAfter200MsOfOnePendingRenderAndNeverOverAnExport)
{
  const std::vector<WatchCase> cases = {
      {"a render that ends within 200 ms shows nothing",
       {{0, true, false, nullptr, ""}, {180, true, false, nullptr, ""}, {199, true, false, nullptr, ""},
        {220, false, false, nullptr, ""}}},
      {"a longer render is shown from 200 ms until it ends",
       {{0, true, false, nullptr, ""}, {199, true, false, nullptr, ""}, {200, true, false, nullptr, kRendering},
        {1000, true, false, nullptr, kRendering}, {1020, false, false, nullptr, ""}}},
      {"a running export holds it back until the export ends",
       {{0, true, false, nullptr, ""}, {100, true, true, nullptr, ""}, {400, true, true, nullptr, ""},
        {420, true, false, nullptr, kRendering}, {440, false, false, nullptr, ""}}},
      {"an export status that replaced it stays; a new render is timed afresh",
       {{0, true, false, nullptr, ""}, {200, true, false, nullptr, kRendering},
        {220, true, false, "Export saved", "Export saved"}, {600, true, false, nullptr, "Export saved"},
        {620, false, false, nullptr, "Export saved"}, {640, true, false, nullptr, "Export saved"},
        {839, true, false, nullptr, "Export saved"}, {840, true, false, nullptr, kRendering},
        {860, false, false, nullptr, ""}}},
  };

  OpenEditor();
  std::chrono::milliseconds caseStart{0};
  for (const WatchCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case starts 10 s after the one before, so no render start from an earlier case falls
    // within 200 ms.
    caseStart += std::chrono::seconds(10);
    for (const WatchTick& t : c.ticks)
    {
      SCOPED_TRACE(t.atMs);
      nowMs = caseStart + std::chrono::milliseconds(t.atMs);
      // Both flags are set before each tick, so the tick sees the row's state.
      SetRenderPending(t.pending);
      SetExporting(t.exporting);
      // A tick count of 0 keeps the status until something replaces it.
      if (t.exportStatus != nullptr)
        plug.QueueExportStatus(t.exportStatus, 0);
      Tick();
      EXPECT_EQ(Text(kCtrlTagStatus), t.shown);
    }
  }
}

TEST_F(IdleTest, RenderWatchRunsWithoutAnEditorAndTheStatusFollowsTheNextEditor)
{
  // With no editor, the first tick starts the count at nowMs 0 and the second, at 250 ms, passes
  // 200.
  SetRenderPending(true);
  Tick();
  nowMs = std::chrono::milliseconds(250);
  Tick();

  OpenEditor();
  // A new editor starts with an empty line; the next tick writes the pending state into it.
  EXPECT_EQ(Text(kCtrlTagStatus), "");
  Tick();
  EXPECT_EQ(Text(kCtrlTagStatus), kRendering) << "put up while no editor was open";
}

// ---- Values for the editor and the parameters ----

TEST_F(IdleTest, ControllerValuesReachTheEditorOldestFirstWithoutActionsOrHost)
{
  OpenEditor();
  // CC 1 drives Stutter Rate and CC 11 Stutter Depth. 127 reaches the top of 0..30 Hz, and 64
  // gives a depth of 64/127.
  host.QueueMidi(iplug::IMidiMsg::ControlChange(0, 0, 1, 10));
  host.QueueMidi(iplug::IMidiMsg::ControlChange(1, 0, 1, 127));
  host.QueueMidi(iplug::IMidiMsg::ControlChange(2, 0, 11, 64));
  host.ProcessBlock(64);
  // After the block only, the editor still shows the default.
  EXPECT_DOUBLE_EQ(ShownValue(kParamStutterRate), 0.0) << "the audio thread does not touch the editor";

  Tick();
  // Both rate messages are applied in order, so the later 127 wins over 10.
  EXPECT_NEAR(ShownValue(kParamStutterRate), 30.0, 1e-9) << "the newest of the two rate values";
  EXPECT_NEAR(ShownValue(kParamStutterDepth), 64.0 / 127.0, 1e-9);
  EXPECT_NEAR(plug.GetParam(kParamStutterRate)->Value(), 30.0, 1e-9);
  // The tick stores the values without informing the host and leaves the queue empty.
  EXPECT_TRUE(host.GetHostNotifications().empty());
  iplug::ParamTuple left;
  EXPECT_FALSE(MOKANTestAccess::PopParamChange(plug, left));
}

TEST_F(IdleTest, ControllerQueueIsDrainedWithoutAnEditor)
{
  host.QueueMidi(iplug::IMidiMsg::ControlChange(0, 0, 11, 100));
  host.ProcessBlock(64);
  Tick();
  iplug::ParamTuple left;
  EXPECT_FALSE(MOKANTestAccess::PopParamChange(plug, left));
  // A CC 11 value of 100 sets depth to 100/127 with no editor open.
  EXPECT_NEAR(plug.GetParam(kParamStutterDepth)->Value(), 100.0 / 127.0, 1e-9);
}

TEST_F(IdleTest, TrimsPulledBackByTheLoadJobReachTheParametersWithAndWithoutAnEditor)
{
  // 1000 frames at 44.1 kHz keep at least 441: "Trim Start" 5000 ms is
  // pulled back to the 559 frames that can be cut.
  const std::string path = WriteConstantWav(dir, "short.wav", 1000, 44100, 1, 0.5f);
  // 559 frames at 44.1 frames per millisecond is about 12.68 ms.
  const double expectedStartMs = 559.0 / 44.1;
  // The first pass runs without an editor; the second opens one and repeats the same load.
  for (const bool withEditor : {false, true})
  {
    SCOPED_TRACE(withEditor ? "with an editor" : "without an editor");
    if (withEditor)
      OpenEditor();
    plug.GetParam(kParamTrimStart)->Set(5000.0);
    plug.GetParam(kParamTrimEnd)->Set(0.0);
    // keepTrims is true, so the load job keeps the 5000 ms and pulls it back itself, leaving the
    // new value for the tick to store.
    LoadAndWait(path, true);
    ASSERT_TRUE(Jobs::ReadStatus(plug).trimsPending);
    EXPECT_EQ(plug.GetParam(kParamTrimStart)->Value(), 5000.0) << "until the tick";
    // Clears earlier notifications so only the tick's are checked.
    host.ClearHostNotifications();

    Tick();
    EXPECT_NEAR(plug.GetParam(kParamTrimStart)->Value(), expectedStartMs, 1e-9);
    EXPECT_EQ(plug.GetParam(kParamTrimEnd)->Value(), 0.0);
    EXPECT_FALSE(Jobs::ReadStatus(plug).trimsPending) << "taken once";
    EXPECT_TRUE(host.GetHostNotifications().empty()) << "the host is not informed";
    // The engine already holds the pulled-back value, so storing it must not start another
    // hand-over.
    EXPECT_EQ(Jobs::Engine(plug).trimStartMs, plug.GetParam(kParamTrimStart)->Value()) << "no new hand-over";
    if (withEditor)
    {
      EXPECT_NEAR(ShownValue(kParamTrimStart), expectedStartMs, 1e-6);
      EXPECT_EQ(ShownValue(kParamTrimEnd), 0.0);
    }
  }
}

TEST_F(IdleTest, DeferredTrimChangeAndNewHostRateAreHandedOverOnATick)
{
  for (const bool withEditor : {false, true})
  {
    SCOPED_TRACE(withEditor ? "with an editor" : "without an editor");
    if (withEditor)
      OpenEditor();
    // Back to 48 kHz for each pass, since the first pass ends at 96 kHz.
    host.Reset(48000.0, 64);
    LoadAndWait(WriteConstantWav(dir, "hit.wav", 48000, 48000, 2, 0.5f));
    const int versionBefore = Jobs::LatestVersion(plug);

    // 300 ms as the host's normalised value.
    host.QueueHostParamChange(kParamTrimEnd, plug.GetParam(kParamTrimEnd)->ToNormalized(300.0));
    // The block runs on a separate thread, where the trim change is deferred instead of handed
    // over. The tick then hands it over, raising the version by one.
    std::thread audio([this] { host.ProcessBlock(64); });
    audio.join();
    ASSERT_TRUE(Jobs::TrimChangeDeferred(plug));
    Tick();
    ASSERT_TRUE(WaitForSampleJobs(plug));
    EXPECT_EQ(Jobs::Engine(plug).trimEndMs, 300.0);
    EXPECT_EQ(Jobs::LatestVersion(plug), versionBefore + 1);

    // A new host rate is a second hand-over on the next tick.
    host.Reset(96000.0, 64);
    Tick();
    ASSERT_TRUE(WaitForSampleJobs(plug));
    EXPECT_EQ(Jobs::LatestVersion(plug), versionBefore + 2);
    const Jobs::Pending pending = Jobs::PendingHit(plug);
    ASSERT_NE(pending.sample, nullptr);
    EXPECT_EQ(pending.sample->sampleRate, 96000.0);
    // The 48000-frame file becomes 96000 frames at 96 kHz, and 300 ms at 96 kHz is 28800 frames,
    // so the end frame is 67200.
    EXPECT_EQ(pending.endFrame, 96000 - 28800) << "the deferred trim holds at the new rate";
  }
}

// ---- Texts and the MIDI light ----

TEST_F(IdleTest, TempoTextFollowsTheHostBeyondAHundredthOfABeat)
{
  // The new editor shows the no-tempo text on its first tick.
  Tick(3); // without an editor the tempo text waits
  OpenEditor();
  Tick();
  EXPECT_EQ(Text(kCtrlTagBpm), "BPM: \xE2\x80\x94") << "no tempo from the host yet";

  host.SetTempo(128.0);
  // The tempo reaches the plug-in through the block, and the text shows one decimal place.
  host.ProcessBlock(64);
  Tick();
  EXPECT_EQ(Text(kCtrlTagBpm), "BPM: 128.0");

  // Overwriting the text shows whether the next tick writes it.
  TextControl(kCtrlTagBpm).SetStr("stale");
  // 128.005 is only 0.005 from the 128.0 last written.
  Access::SetHostBpm(plug, 128.005);
  Tick();
  EXPECT_EQ(Text(kCtrlTagBpm), "stale") << "within 0.01 of the tempo shown: not written";

  // 140.26 is shown rounded to 140.3.
  Access::SetHostBpm(plug, 140.26);
  Tick();
  EXPECT_EQ(Text(kCtrlTagBpm), "BPM: 140.3");
  TextControl(kCtrlTagBpm).SetStr("stale");
  Tick();
  EXPECT_EQ(Text(kCtrlTagBpm), "stale") << "written on a tempo change only";
}

TEST_F(IdleTest, TempoChangesSmallerThanATenthOfABeatAreShownOnceBeyondAHundredth)
{
  OpenEditor();
  Access::SetHostBpm(plug, 128.0);
  Tick();
  ASSERT_EQ(Text(kCtrlTagBpm), "BPM: 128.0");

  // Each step's tempo against the one last written: more than 0.01 away
  // writes the text again, even where it reads the same.
  const struct
  {
    double bpm;
    const char* shown; // nullptr: not written
  } steps[] = {
      {128.008, nullptr},      // 0.008 from 128.0
      {128.016, "BPM: 128.0"}, // 0.016 from 128.0, although only 0.008 from the step before
      {128.024, nullptr},      // 0.008 from 128.016
      {128.04, "BPM: 128.0"},  // 0.024
      {128.06, "BPM: 128.1"},  // 0.02, and now a tenth higher in the text
      {128.0505, nullptr},     // 0.0095 lower
      {128.03, "BPM: 128.0"},  // 0.03 lower
  };
  // Each step resets the text to "stale" first, so a text the tick did not write reads "stale".
  for (const auto& step : steps)
  {
    SCOPED_TRACE(testing::Message() << step.bpm << " BPM");
    TextControl(kCtrlTagBpm).SetStr("stale");
    Access::SetHostBpm(plug, step.bpm);
    Tick();
    EXPECT_EQ(Text(kCtrlTagBpm), step.shown != nullptr ? step.shown : "stale");
  }
}

TEST_F(IdleTest, MasterVolumeTextFollowsTheParameterAndTheControl)
{
  // Whole percent, rounded to nearest: 55.4 gives 55, 12.6 gives 13 and 99.99 gives 100.
  const struct
  {
    double value;
    const char* text;
  } cases[] = {{100.0, "100%"}, {0.0, "0%"}, {55.4, "55%"}, {12.6, "13%"}, {99.99, "100%"}};

  OpenEditor();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value);
    plug.GetParam(kParamMasterVolume)->Set(c.value);
    Tick();
    EXPECT_EQ(Text(kCtrlTagMasterVolumeValue), c.text);
    // Emptying the text makes it differ from the value, so the next tick writes it again.
    TextControl(kCtrlTagMasterVolumeValue).SetStr("");
    Tick();
    EXPECT_EQ(Text(kCtrlTagMasterVolumeValue), c.text) << "compared with what the control shows";
  }
}

TEST_F(IdleTest, MidiLightStaysLitForEightTicksFromTheTickThatSeesAMessage)
{
  // Ticks the given count, optionally sending a note-off through a block before each tick, and
  // records the light's value after every tick.
  const auto lightOverTicks = [this](int ticks, bool messageBeforeEach) {
    std::vector<int> lit;
    for (int i = 0; i < ticks; ++i)
    {
      if (messageBeforeEach)
      {
        host.QueueMidi(iplug::IMidiMsg::NoteOff(0, 0, 60));
        host.ProcessBlock(64);
      }
      Tick();
      lit.push_back(static_cast<int>(Control(kCtrlTagMidiIndicator).GetValue()));
    }
    return lit;
  };
  // The eight lit ticks start with the tick that sees the message.
  const std::vector<int> eightThenDark = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
  // The last tick of a stream is the first of its eight.
  const std::vector<int> sevenThenDark = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0};

  OpenEditor();
  // With no message the light stays dark.
  EXPECT_EQ(lightOverTicks(2, false), std::vector<int>({0, 0}));

  host.QueueMidi(iplug::IMidiMsg::ControlChange(0, 0, 7, 1)); // any message counts
  host.ProcessBlock(64);
  EXPECT_EQ(lightOverTicks(10, false), eightThenDark);

  // Twenty ticks, each preceded by a message, keep it lit throughout.
  EXPECT_EQ(lightOverTicks(20, true), std::vector<int>(20, 1)) << "a steady stream keeps it lit";
  EXPECT_EQ(lightOverTicks(10, false), sevenThenDark);

  // Without an editor the count waits for the next one.
  plug.CloseWindow();
  host.QueueMidi(iplug::IMidiMsg::NoteOff(0, 0, 60));
  host.ProcessBlock(64);
  // Twenty ticks without an editor do not use up the eight.
  Tick(20);
  OpenEditor();
  EXPECT_EQ(lightOverTicks(10, false), eightThenDark);
}

// ---- Sample line and load errors ----

TEST_F(IdleTest, FailingLoadWithAnEditorClearsTheSampleAndShowsItsErrorOnce)
{
  OpenEditor();
  LoadAndWait(WriteConstantWav(dir, "good.wav", 4800, 48000, 1, 0.5f));
  Tick();
  // 4800 frames at 48000 Hz is 0.1 s.
  EXPECT_EQ(Text(kCtrlTagSampleName), "good.wav (48000 Hz, mono, 0.1s)");

  const std::string bad = dir.file("missing.wav");
  plug.LoadSampleFromFile(bad.c_str(), false);
  // The line changes at the request, before the job has run.
  EXPECT_EQ(Text(kCtrlTagSampleName), "Loading...");
  ASSERT_TRUE(WaitForSampleJobs(plug));
  ASSERT_EQ(Jobs::State(plug), kSampleLoading) << "the job leaves the clear to the tick";

  Tick();
  EXPECT_EQ(Jobs::State(plug), kSampleNone);
  EXPECT_EQ(Jobs::SourceSample(plug), nullptr);
  EXPECT_EQ(Text(kCtrlTagSampleName), kNoSampleLoaded);
  IGraphics& ui = *plug.GetUI();
  ASSERT_EQ(ui.NMessageBoxes(), 1);
  EXPECT_EQ(ui.GetMessageBox()->GetTitle(), "Sample Load Error");
  // The text must equal the loader's own message for the same path.
  EXPECT_EQ(ui.GetMessageBox()->GetText(), mokan::LoadSample(bad).errorMessage);
  EXPECT_EQ(ui.GetMessageBox()->GetType(), kMB_OK);

  // Later ticks do not post the error again.
  Tick(3);
  EXPECT_EQ(ui.NMessageBoxes(), 1) << "shown once";
}

TEST_F(IdleTest, LoadErrorWaitsForAnEditor)
{
  LoadAndWait(WriteConstantWav(dir, "good.wav", 4800, 48000, 1, 0.5f));
  const auto previous = Jobs::SourceSample(plug);
  // The failing load comes after a good load, with no editor open.
  LoadAndWait(dir.file("missing.wav"));

  Tick(5);
  // The failure is cleared and reported only once an editor is there.
  EXPECT_EQ(Jobs::SourceSample(plug), previous) << "no editor: nothing is cleared";
  EXPECT_FALSE(Jobs::ReadStatus(plug).loadError.empty());

  OpenEditor();
  Tick();
  EXPECT_EQ(Jobs::SourceSample(plug), nullptr);
  EXPECT_EQ(Jobs::State(plug), kSampleNone);
  EXPECT_EQ(Text(kCtrlTagSampleName), kNoSampleLoaded);
  ASSERT_EQ(plug.GetUI()->NMessageBoxes(), 1);
  EXPECT_EQ(plug.GetUI()->GetMessageBox()->GetTitle(), "Sample Load Error");
}

TEST_F(IdleTest, ANewerLoadOrRestoreIsNotClearedForAnOlderFailedLoad)
{
  const std::string good = WriteConstantWav(dir, "good.wav", 4800, 48000, 1, 0.5f);
  const std::string gone = dir.file("gone.wav");
  const struct
  {
    const char* name;
    std::function<void()> newerRequest;
    int state;
    std::string path;
  } cases[] = {
      {"a load", [&] { LoadAndWait(good); }, kSampleLoaded, good},
      {"a restored state naming a file", [&] { RestoreStateNaming(good); }, kSampleLoaded, good},
      {"a restored state naming a missing file", [&] { RestoreStateNaming(gone); }, kSampleMissing, gone},
  };

  // Each pass closes the editor, lets a load fail, then completes a newer request before the
  // editor opens. The tick must report the old error yet keep the newer sample or missing state.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    plug.CloseWindow();
    // broken.wav is never written, so this load fails.
    LoadAndWait(dir.file("broken.wav")); // fails while no editor is open
    ASSERT_TRUE(Jobs::ReadStatus(plug).clearSampleOnError);

    c.newerRequest();
    OpenEditor();
    Tick();
    EXPECT_EQ(Jobs::State(plug), c.state);
    EXPECT_EQ(Jobs::LoadedPath(plug), c.path);
    if (c.state == kSampleLoaded)
    {
      EXPECT_EQ(SourceFileName(), "good.wav");
      EXPECT_EQ(Text(kCtrlTagSampleName), "good.wav (48000 Hz, mono, 0.1s)");
    }
    else
    {
      EXPECT_EQ(Text(kCtrlTagSampleName), "Missing: gone.wav") << "the older load's line must not replace it";
    }
    EXPECT_EQ(plug.GetUI()->NMessageBoxes(), 1) << "the older error is still reported";
  }
}

TEST_F(IdleTest, TrimsPulledBackForAReplacedSampleDoNotOverwriteTheNewOnes)
{
  // This file pulls Trim Start back as in the trims test above.
  const std::string shortFile = WriteConstantWav(dir, "short.wav", 1000, 44100, 1, 0.5f);
  const struct
  {
    const char* name;
    std::function<void()> newerRequest;
    double startMs;
    double endMs;
  } cases[] = {
      {"a load that resets the trims", [&] { LoadAndWait(WriteConstantWav(dir, "long.wav", 48000, 48000, 1, 0.5f)); },
       0.0, 0.0},
      {"a clear, then trims from the editor",
       [&] {
         plug.ClearLoadedSampleState();
         host.SetParamFromUI(kParamTrimStart, plug.GetParam(kParamTrimStart)->ToNormalized(100.0));
         host.SetParamFromUI(kParamTrimEnd, plug.GetParam(kParamTrimEnd)->ToNormalized(200.0));
       },
       100.0, 200.0},
  };

  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each pass sets 5000 ms, so the short load pulls it back and leaves a pending hand-over.
    plug.GetParam(kParamTrimStart)->Set(5000.0);
    LoadAndWait(shortFile, true);
    ASSERT_TRUE(Jobs::ReadStatus(plug).trimsPending);

    c.newerRequest();
    // By this tick the pulled-back value belongs to a replaced sample and must not overwrite the
    // newer trims.
    Tick();
    EXPECT_EQ(plug.GetParam(kParamTrimStart)->Value(), c.startMs);
    EXPECT_EQ(plug.GetParam(kParamTrimEnd)->Value(), c.endMs);
  }
}

// ---- Status line and export errors ----

TEST_F(IdleTest, ExportStatusIsShownForItsTicksOrUntilReplaced)
{
  // A tick count of 0 or -1 keeps the status past the 50-tick limit; a positive count clears the
  // line after that many ticks.
  const struct
  {
    int ticks;
    int ticksShown; // -1: still shown after 50 ticks
  } cases[] = {{3, 3}, {1, 1}, {0, -1}, {-1, -1}};

  OpenEditor();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.ticks);
    plug.QueueExportStatus("Export saved", c.ticks);
    int shown = 0;
    for (int i = 0; i < 50; ++i)
    {
      Tick();
      // Stops counting at the first tick on which the status is gone.
      if (Text(kCtrlTagStatus) != "Export saved")
        break;
      ++shown;
    }
    EXPECT_EQ(shown, c.ticksShown < 0 ? 50 : c.ticksShown);
    if (c.ticksShown >= 0)
    {
      EXPECT_EQ(Text(kCtrlTagStatus), "");
    }
    // An empty status with 0 ticks clears the line before the next case.
    plug.QueueExportStatus("", 0);
    Tick();
  }
}

TEST_F(IdleTest, ExportStatusAndErrorWaitForAnEditorAndTheErrorIsShownOnce)
{
  // The 2-tick count does not run while no editor is open. After the editor opens, the status
  // shows on its first two ticks and is gone on the third.
  plug.QueueExportStatus("Export saved", 2);
  plug.QueueExportError("Export failed: the destination disk is full.");
  Tick(5);

  OpenEditor();
  Tick();
  EXPECT_EQ(Text(kCtrlTagStatus), "Export saved");
  IGraphics& ui = *plug.GetUI();
  ASSERT_EQ(ui.NMessageBoxes(), 1);
  EXPECT_EQ(ui.GetMessageBox()->GetTitle(), "Export Error");
  EXPECT_EQ(ui.GetMessageBox()->GetText(), "Export failed: the destination disk is full.");
  EXPECT_EQ(ui.GetMessageBox()->GetType(), kMB_OK);

  Tick(2);
  EXPECT_EQ(Text(kCtrlTagStatus), "");
  EXPECT_EQ(ui.NMessageBoxes(), 1) << "shown once";
}

// ---- Buttons ----

TEST_F(IdleTest, ButtonsFollowReadinessPlaybackRenderAndExport)
{
  // Across these rows, play is disabled only without a hit and is lit while either position is not
  // -1. Stop is enabled only while something plays. Export is disabled without a hit, while a
  // render is pending or while exporting, and is lit while exporting.
  const struct
  {
    const char* name;
    bool ready;
    int riserPos;
    int hitPos;
    bool renderPending;
    bool exporting;
    bool playDisabled;
    double playValue;
    bool stopDisabled;
    bool exportDisabled;
    double exportValue;
  } cases[] = {
      {"riser without a hit", false, -1, -1, false, false, true, 0, true, true, 0},
      {"ready", true, -1, -1, false, false, false, 0, true, false, 0},
      {"riser playing", true, 100, -1, false, false, false, 1, false, false, 0},
      {"hit playing", true, -1, 5, false, false, false, 1, false, false, 0},
      {"render pending", true, -1, -1, true, false, false, 0, true, true, 0},
      {"exporting", true, 100, -1, false, true, false, 1, false, true, 1},
      {"riser without a hit, exporting", false, -1, -1, false, true, true, 0, true, true, 1},
  };

  OpenEditor();
  const auto riser = mokan_test::MakeRiser(2000, 1800, 100, 0.1f, 1);
  const auto hit = mokan_test::MakeHit(400, 0.5f);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Without readiness the hit is null.
    MOKANTestAccess::SetPlayback(plug, riser, c.ready ? hit : nullptr, 0, 400, 1);
    Access::SetPlayPositions(plug, c.riserPos, c.hitPos);
    SetRenderPending(c.renderPending);
    SetExporting(c.exporting);
    // A pressed stop button flashes to 1; the tick puts it back.
    Control(kCtrlTagPreviewStop).SetValue(1.0);

    Tick();
    EXPECT_EQ(Control(kCtrlTagPreviewPlay).IsDisabled(), c.playDisabled);
    EXPECT_EQ(Control(kCtrlTagPreviewPlay).GetValue(), c.playValue);
    EXPECT_EQ(Control(kCtrlTagPreviewStop).IsDisabled(), c.stopDisabled);
    // After every tick the stop value is back at 0.
    EXPECT_EQ(Control(kCtrlTagPreviewStop).GetValue(), 0.0);
    EXPECT_EQ(Control(kCtrlTagExportButton).IsDisabled(), c.exportDisabled);
    EXPECT_EQ(Control(kCtrlTagExportButton).GetValue(), c.exportValue);
  }
}

TEST_F(IdleTest, TickWithNothingNewRedrawsNoControl)
{
  OpenEditor();
  LoadAndWait(WriteConstantWav(dir, "good.wav", 4800, 48000, 1, 0.5f));
  MOKANTestAccess::SetPlayback(plug, mokan_test::MakeRiser(2000, 1800, 100, 0.1f, 1), mokan_test::MakeHit(400, 0.5f),
                               0, 400, 1);
  // Playback, tempo and a lasting status give the tick something to write for each kind of
  // control.
  Access::SetPlayPositions(plug, 10, -1);
  Access::SetHostBpm(plug, 128.0);
  plug.QueueExportStatus("Export saved", 0);
  SetRenderPending(false);
  Tick();
  ASSERT_EQ(Text(kCtrlTagStatus), "Export saved");
  ASSERT_EQ(Control(kCtrlTagPreviewPlay).GetValue(), 1.0);

  // Clears every control's dirty flag after the first tick has written the state.
  plug.GetUI()->ForAllControls([](IControl& control) { control.ClearDirty(); });
  Tick();
  // The second tick sees nothing new, so it must leave every control clean.
  plug.GetUI()->ForAllControls([](IControl& control) { EXPECT_FALSE(control.IsDirty()) << control.GetTag(); });
}

} // namespace
