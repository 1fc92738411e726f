// What the editor's buttons, drop areas and committing controls do to the
// plug-in, through MOKAN's own editor in the headless host: loading by drop
// and by the file dialog, reporting a file of another kind, the preview
// queue, export, the support page, and the commits with their host gestures.
// Also how the cards, the pill and the MIDI light draw.
#include "tests/editor/editor_test_support.h"

#include "editor/editor_actions.h"
#include "editor/editor_drawing.h"
#include "editor/hit_preview_control.h"
#include "editor/links.h"
#include "editor/palette.h"
#include "editor/release_knob_control.h"
#include "framework/graphics/IMessageBoxOverlay.h"
#include "plugin/control_tags.h"
#include "tests/plugin/mokan_test_access.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/sample_jobs_test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace editortest {
namespace {

using namespace mokan::gui;
using Jobs = SampleJobsTestAccess;
using Notification = iplug::HeadlessHost::HostNotification;

// Sample rate of every WAV the fixture writes; it is also the default frame count, so a default
// file lasts one second.
constexpr int kRate = 48000;

// Opens MOKAN's editor before each test, writes its WAV files into its own dir, and records every
// file-dialog request in dialogs.
class EditorActionsTest : public PluginEditorTest
{
protected:
  void SetUp() override { OpenEditor(); }

  // Writes a file at constant level 0.25 and returns its path, and the tests assert that this path
  // is not empty before they use it.
  std::string WriteWav(const std::string& name, int frames = kRate, int channels = 2)
  {
    return mokan_test::WriteConstantWav(dir, name, frames, kRate, channels, 0.25f);
  }

  void Drop(const std::string& path, float x, float y) { UI().OnDrop(path.c_str(), x, y); }

  // Returns an empty name while no source sample is held, for example after a rejected drop or
  // before the sample jobs finish.
  std::string LoadedFileName()
  {
    const auto source = Jobs::SourceSample(plug);
    return source != nullptr ? source->fileName : "";
  }

  // The file dialog answers with fileName and folder (an empty name cancels)
  // and remembers how it was asked.
  void AnswerFileDialog(std::string fileName, std::string folder)
  {
    // The handler captures fileName and folder by value because it outlives this call, and it runs
    // completion straight away, so a load or save has already started by the time ClickControl
    // returns.
    GetGraphicsServices().promptForFile = [this, fileName, folder](WDL_String&, WDL_String&, EFileAction action,
                                                                   const char* ext,
                                                                   IFileDialogCompletionHandlerFunc completion) {
      // A null extension list is stored as an empty string, so comparing against it stays well
      // defined.
      dialogs.push_back({action, ext != nullptr ? ext : ""});
      completion(WDL_String(fileName.c_str()), WDL_String(folder.c_str()));
    };
  }

  // Keeps the host's notification order, so one gesture reads as begin, perform, end.
  std::vector<Notification> Notifications(int paramIdx) const
  {
    std::vector<Notification> found;
    for (const Notification& n : host.GetHostNotifications())
      if (n.paramIdx == paramIdx)
        found.push_back(n);
    return found;
  }

  struct Dialog
  {
    EFileAction action;
    std::string extensions;
  };
  std::vector<Dialog> dialogs;
  mokan::test::TempDir dir;
};

TEST_F(EditorActionsTest, AWavOrAiffFileDroppedOnTheWaveformOrAnywhereElseLoadsWhateverTheCaseOfItsExtension)
{
  struct Case
  {
    const char* name;
    float x, y;
  };
  // Lower, upper and mixed case extensions, dropped on the waveform and at two other points, each
  // load replacing the one before.
  for (const Case c : {Case{"kick.wav", 300, 150}, Case{"SNARE.WAV", 100, 30}, Case{"clap.Wav", 640, 540}})
  {
    const std::string path = WriteWav(c.name);
    ASSERT_FALSE(path.empty());
    Drop(path, c.x, c.y);
    // The drop records the path at once, but the source sample with its file name appears only
    // after the sample jobs finish.
    EXPECT_EQ(Jobs::LoadedPath(plug), path);
    ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
    EXPECT_EQ(LoadedFileName(), c.name);
  }
  // Fresh trims for a dropped file.
  EXPECT_EQ(plug.GetParam(kParamTrimStart)->Value(), 0.0);
}

TEST_F(EditorActionsTest, AnMp3DroppedWithTheEditorOpenClearsTheSampleAndTheNextTickReportsTheLoadersText)
{
  const std::string wav = WriteWav("kick.wav");
  Drop(wav, 300, 150);
  ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
  Tick();
  ASSERT_EQ(LoadedFileName(), "kick.wav");
  ASSERT_NE(std::string(Control<ITextControl>(kCtrlTagSampleName).GetStr()), "No sample loaded");

  // A rejected file clears the loaded sample at once, while its error box is deferred to the idle
  // tick.
  Drop(dir.file("song.mp3"), 300, 150);
  EXPECT_EQ(Jobs::SourceSample(plug), nullptr) << "the loaded sample is cleared at once";
  EXPECT_TRUE(Jobs::LoadedPath(plug).empty());
  EXPECT_EQ(UI().NMessageBoxes(), 0) << "the box waits for the idle tick";

  // The first tick both resets the name label and shows the box; the second tick adds none, so one
  // error is reported once.
  Tick();
  EXPECT_STREQ(Control<ITextControl>(kCtrlTagSampleName).GetStr(), "No sample loaded");
  ASSERT_EQ(UI().NMessageBoxes(), 1);
  EXPECT_EQ(UI().GetMessageBox()->GetTitle(), "Sample Load Error");
  EXPECT_EQ(UI().GetMessageBox()->GetText(), "MOKAN supports uncompressed WAV and AIFF only.");
  EXPECT_EQ(UI().GetMessageBox()->GetType(), kMB_OK);
  Tick();
  EXPECT_EQ(UI().NMessageBoxes(), 1) << "shown once";
}

TEST_F(EditorActionsTest, AnEmptyPathOrAFileDroppedOnAKnobOrTheHitPreviewDoesNothing)
{
  const std::string wav = WriteWav("kick.wav");
  // LoadDroppedFile ignores both an empty string and a null path when called directly.
  mokan::LoadDroppedFile(plug, "");
  mokan::LoadDroppedFile(plug, nullptr);
  UI().OnDrop("", 300, 150);
  Drop(wav, 110, 330); // the RATE knob
  Drop(wav, 800, 430); // the hit preview
  Drop(dir.file("song.mp3"), 426, 460); // the release knob
  // The tick would show any deferred error box, so none appearing also shows that the mp3 dropped
  // on the release knob was not reported.
  Tick();
  EXPECT_TRUE(Jobs::LoadedPath(plug).empty());
  EXPECT_EQ(Jobs::RunningJobs(plug), 0);
  EXPECT_EQ(UI().NMessageBoxes(), 0);
}

TEST_F(EditorActionsTest, PlayClicked17TimesWithoutAnAudioThreadQueues16StartsAndAnimatesEveryClick)
{
  IControl& play = ControlAt(kCtrlTagPreviewPlay);
  // The button is enabled directly so that the clicks reach it without a riser and hit being
  // loaded.
  play.SetDisabled(false);
  for (int click = 0; click < 17; ++click)
  {
    ClickControl(kCtrlTagPreviewPlay);
    EXPECT_TRUE(play.IsAnimating()) << "click " << click + 1;
    UI().ProcessFrame(); // the 100 ms animation has run out
    EXPECT_FALSE(play.IsAnimating());
  }
  int queued = 0;
  PreviewCommand command;
  // With no audio thread popping the queue, the seventeenth start is lost while its click still
  // animates. Every queued start carries note 60 and velocity 100.
  while (MOKANTestAccess::PopPreviewCommand(plug, command))
  {
    ++queued;
    EXPECT_EQ(command.kind, kPreviewStart);
    EXPECT_EQ(command.note, 60);
    EXPECT_EQ(command.velocity, 100);
  }
  EXPECT_EQ(queued, 16);

  IControl& stop = ControlAt(kCtrlTagPreviewStop);
  stop.SetDisabled(false);
  ClickControl(kCtrlTagPreviewStop);
  EXPECT_TRUE(stop.IsAnimating());
  ASSERT_TRUE(MOKANTestAccess::PopPreviewCommand(plug, command));
  EXPECT_EQ(command.kind, kPreviewStop);
  EXPECT_EQ(command.note, 60);
  EXPECT_EQ(command.velocity, 0);
}

TEST_F(EditorActionsTest, ThePlayButtonStartsTheRiserOnTheNextBlock)
{
  // Installs a riser and a hit directly, bypassing the loader, so the next idle tick can enable
  // Play.
  MOKANTestAccess::SetPlayback(plug, mokan_test::MakeRiser(4000, 3000, 100, 0.5f, 1, kRate),
                               mokan_test::MakeHit(2000, 0.5f), 0, 2000, 1);
  Tick();
  ASSERT_FALSE(ControlAt(kCtrlTagPreviewPlay).IsDisabled()) << "a riser and a hit are ready";
  ClickControl(kCtrlTagPreviewPlay);
  // One 64-frame block pops the queued start, and a non-negative RiserPos shows the riser began on
  // that block.
  host.ProcessBlock(64);
  EXPECT_GE(MOKANTestAccess::RiserPos(plug), 0);
  Tick();
  EXPECT_FALSE(ControlAt(kCtrlTagPreviewStop).IsDisabled());
  ClickControl(kCtrlTagPreviewStop);
  // A RiserPos of -1 means no riser is playing after the stop and 4096 rendered frames.
  host.Render(4096);
  EXPECT_EQ(MOKANTestAccess::RiserPos(plug), -1);
}

TEST_F(EditorActionsTest, TheLoadButtonAsksForWavAndAiffFilesAndLoadsTheAnswerJoinedToItsFolderInNormalForm)
{
  struct Answer
  {
    const char* fileName;
    const char* folder;
    const char* loaded; // null: nothing loads
  };
  // The expected path is the folder joined with the name and put in normal form. For example, "."
  // and ".." collapse, a trailing slash adds no extra separator, an absolute name replaces the
  // folder, and an empty folder leaves a relative name as it is.
  const Answer answers[] = {
      {"take.wav", "/Users/a/Samples", "/Users/a/Samples/take.wav"},
      {"/a/b/../c.wav", "/Users/a/Samples", "/a/c.wav"},
      {"sub/./../hit.aif", "/x/y/", "/x/y/hit.aif"},
      {"relative.wav", "", "relative.wav"},
      {"", "/Users/a/Samples", nullptr}, // cancelled
  };
  for (const Answer& a : answers)
  {
    // Clearing the state first means an earlier case's path cannot satisfy the cancelled case,
    // which expects an empty path.
    plug.ClearLoadedSampleState();
    dialogs.clear();
    AnswerFileDialog(a.fileName, a.folder);
    ClickControl(kCtrlTagLoadButton);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].action, EFileAction::Open);
    EXPECT_EQ(dialogs[0].extensions, "wav aif aiff");
    EXPECT_EQ(Jobs::LoadedPath(plug), a.loaded != nullptr ? a.loaded : "") << a.fileName;
    // Each case's load has to finish before the next case clears the state.
    ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
  }
  EXPECT_FALSE(ControlAt(kCtrlTagLoadButton).IsAnimating()) << "the load button starts no click animation";
  // A null folder returns the name unchanged.
  EXPECT_EQ(mokan::ChosenFilePath("take.wav", nullptr), "take.wav");
}

TEST_F(EditorActionsTest, AChosenFileLoadsWithFreshTrims)
{
  const std::string wav = WriteWav("kick.wav");
  // A nonzero trim set before choosing the file must come back as 0 after the load.
  plug.GetParam(kParamTrimStart)->Set(120.0);
  // The answer splits the written path into its file name and folder, as a real dialog would
  // return them.
  AnswerFileDialog(std::filesystem::path(wav).filename().string(), dir.path().string());
  ClickControl(kCtrlTagLoadButton);
  ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
  EXPECT_EQ(LoadedFileName(), "kick.wav");
  EXPECT_EQ(plug.GetParam(kParamTrimStart)->Value(), 0.0);
}

TEST_F(EditorActionsTest, TheExportButtonOpensTheSaveDialogAndAnimatesAndDonateOpensTheSupportPage)
{
  // The save is cancelled, so no file is written, yet the click still opens the dialog and
  // animates the button.
  AnswerFileDialog("", ""); // the user cancels the save dialog
  // Any render still pending when the editor opens must finish before the export button is enabled
  // by hand.
  ASSERT_TRUE(mokan_test::WaitUntil([this] { return !plug.HasPendingRender(); }));
  ControlAt(kCtrlTagExportButton).SetDisabled(false);
  ClickControl(kCtrlTagExportButton);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].action, EFileAction::Save);
  EXPECT_TRUE(ControlAt(kCtrlTagExportButton).IsAnimating());

  std::vector<std::string> opened;
  // URLs are recorded instead of being opened, so the test can compare the one opened URL with
  // SupportPageUrl.
  GetGraphicsServices().openURL = [&opened](const char* url) {
    opened.push_back(url);
    return true;
  };
  ClickControl(kCtrlTagDonateButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], mokan::SupportPageUrl());
  EXPECT_FALSE(opened[0].empty());
  EXPECT_EQ(UI().NMessageBoxes(), 0) << "no confirmation asked";
  EXPECT_FALSE(ControlAt(kCtrlTagDonateButton).IsAnimating());
}

TEST_F(EditorActionsTest, ADraggedTrimHandleCommitsBothTrimsToTheHostEachInItsOwnGesture)
{
  const std::string wav = WriteWav("kick.wav", kRate, 1);
  Drop(wav, 300, 150);
  ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
  Tick();
  auto& preview = Control<mokan::HitPreviewControl>(kCtrlTagHitPreview);
  ASSERT_TRUE(preview.IsTrimmingEnabled());
  // Notifications from the load are dropped so that only the drag's are counted.
  host.ClearHostNotifications();

  const IRECT r = preview.GetRECT();
  // A press on StartHandleX picks the start handle, which is then dragged 40 pixels to the right
  // in two moves.
  const float from = preview.StartHandleX();
  UI().OnMouseDown(from, r.MH(), IMouseMod(true));
  UI().OnMouseMove(from + 20, r.MH(), IMouseMod(true));
  UI().OnMouseMove(from + 40, r.MH(), IMouseMod(true));
  EXPECT_TRUE(host.GetHostNotifications().empty()) << "nothing reaches the host during the drag";
  UI().OnMouseUp(from + 40, r.MH(), IMouseMod(true));

  const double startMs = plug.GetParam(kParamTrimStart)->Value();
  EXPECT_GT(startMs, 0.0);
  EXPECT_DOUBLE_EQ(startMs, preview.GetTrimStartMs());
  // Moving only the start handle still commits both trims on release, each in its own begin,
  // perform, end gesture.
  for (const int paramIdx : {kParamTrimStart, kParamTrimEnd})
  {
    const std::vector<Notification> notes = Notifications(paramIdx);
    ASSERT_EQ(notes.size(), 3u) << paramIdx;
    EXPECT_EQ(notes[0].kind, Notification::kBeginEdit);
    EXPECT_EQ(notes[1].kind, Notification::kPerformEdit);
    EXPECT_EQ(notes[2].kind, Notification::kEndEdit);
  }
  // The value sent to the host is the parameter's normalized form of the new start in ms.
  EXPECT_DOUBLE_EQ(Notifications(kParamTrimStart)[1].normalizedValue,
                   plug.GetParam(kParamTrimStart)->ToNormalized(startMs));
  // The engine takes the new trims only after the sample jobs run, so the test waits before it
  // reads the engine.
  ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
  EXPECT_DOUBLE_EQ(Jobs::Engine(plug).trimStartMs, startMs) << "the engine has the new trims";
}

TEST_F(EditorActionsTest, AReleaseKnobDragCommitsOnceOnReleaseInsideTheHostGestureAndReachesTheEngine)
{
  // The beat-relative tail is switched on first so the test can show that a release set by hand
  // ends it.
  Jobs::SetBeatTail(plug, true);
  auto& knob = Control<ReleaseKnobControl>(kCtrlTagRiserRelease);
  const IRECT w = knob.GetWidgetBounds();
  host.ClearHostNotifications();
  // Drags upward 6 pixels a step for five steps, 20 ms apart, and releases 30 pixels above the
  // press.
  UI().OnMouseDown(w.MW(), w.MH(), IMouseMod(true));
  for (int step = 1; step <= 5; ++step)
  {
    Advance(20);
    UI().OnMouseMove(w.MW(), w.MH() - 6.f * static_cast<float>(step), IMouseMod(true));
  }
  Advance(20);
  UI().OnMouseUp(w.MW(), w.MH() - 30.f, IMouseMod(true));

  const std::vector<Notification> notes = Notifications(kParamRiserRelease);
  // Three notifications mean one perform between begin and end: the moves during the drag never
  // reach the host.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].kind, Notification::kBeginEdit);
  EXPECT_EQ(notes[1].kind, Notification::kPerformEdit);
  EXPECT_EQ(notes[2].kind, Notification::kEndEdit);
  const double releaseMs = plug.GetParam(kParamRiserRelease)->Value();
  EXPECT_GT(releaseMs, 0.0);
  EXPECT_DOUBLE_EQ(Jobs::Engine(plug).releaseMs, releaseMs);
  EXPECT_EQ(Jobs::Engine(plug).transitionMode, mokan::kTransitionFixedRelease);
  EXPECT_FALSE(Jobs::BeatTail(plug)) << "a release set by hand ends the beat-relative tail";
}

TEST_F(EditorActionsTest, CardsThePillAndTheMidiLightDrawWithTheirColours)
{
  const IRECT light = ControlAt(kCtrlTagMidiIndicator).GetRECT();
  // Finds the single-circle fill of radius 4 centred on the MIDI light, checks that its colour is
  // the palette blue whatever the alpha, and returns that alpha, or -1 if the fill is missing.
  auto dotAlpha = [&](const RecordingBackend& frame) {
    for (const RecordedCall& call : frame.Calls())
      if (call.kind == RecordedCall::EKind::Fill && call.path.size() == 1 &&
          call.path[0].kind == RecordedPathElement::EKind::Circle && call.path[0].v[0] == light.MW() &&
          call.path[0].v[1] == light.MH() && call.path[0].v[2] == 4.f)
      {
        EXPECT_EQ(IColor(255, call.color.R, call.color.G, call.color.B), kColorBlue);
        return call.color.A;
      }
    return -1;
  };
  // The reference is bound to the backend itself, so the later Draw overwrites what it shows, and
  // every check on dark comes before that Draw.
  const RecordingBackend& dark = [&]() -> const RecordingBackend& {
    UI().Draw();
    return *backend;
  }();
  // With the light off the dot is drawn at alpha 38 rather than left out.
  EXPECT_EQ(dotAlpha(dark), 38);
  const RecordedCall* word = dark.FindText("MIDI");
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->color, kColorTextPrimary);
  EXPECT_FLOAT_EQ(word->textStyle.mSize, 11.f);
  EXPECT_EQ(word->textStyle.mVAlign, EVAlign::Top);

  // The cards and the pill, drawn in creation order.
  std::vector<std::pair<IColor, float>> roundFills;
  std::vector<IColor> roundOutlines;
  // Collects single rounded-rect fills with their first recorded value in drawing order, plus the
  // rounded-rect strokes that lie exactly on the transport bar.
  for (const RecordedCall& call : dark.Calls())
  {
    if (call.path.size() != 1 || call.path[0].kind != RecordedPathElement::EKind::RoundRect)
      continue;
    if (call.kind == RecordedCall::EKind::Fill)
      roundFills.push_back({call.color, call.path[0].v[0]});
    else if (call.kind == RecordedCall::EKind::Stroke && call.path[0].rect == ControlAt(kCtrlTagTransportBar).GetRECT())
      roundOutlines.push_back(call.color);
  }
  ASSERT_GE(roundFills.size(), 4u);
  EXPECT_EQ(roundFills[0], std::make_pair(kColorWaveformBg, 6.f));
  EXPECT_EQ(roundFills[1], std::make_pair(kColorDark.WithAlpha(209), 7.f));
  ASSERT_EQ(roundOutlines.size(), 1u);
  EXPECT_EQ(roundOutlines[0], kColorSeparator.WithAlpha(229));

  // A value of 1.0 lights the dot fully at alpha 255. MidiLightAlpha(0.5) gives 146, which lies
  // between the off 38 and the on 255.
  ControlAt(kCtrlTagMidiIndicator).SetValue(1.0);
  UI().Draw();
  EXPECT_EQ(dotAlpha(*backend), 255);
  EXPECT_NE(backend->FindText("MIDI"), nullptr);
  EXPECT_EQ(mokan::MidiLightAlpha(0.5), 146);
}

} // namespace
} // namespace editortest
