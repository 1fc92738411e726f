/*
 * Drives an export from the button, through the save dialog, to the written file and the status
 * record. StartExportFromUI does nothing without an editor, during a running export or while a
 * render is pending. Otherwise it prompts through TestSaveDialog, whose callback plays the user by
 * filling in name and folder, or by clearing the name to cancel. The completion step normalises
 * the path, refuses data that is not ready or is superseded by a pending render, and starts the
 * progress and write jobs. Access::CompleteDialog enters that step directly. ExportReadyRig
 * prepares a plug-in able to export and waits for its jobs when destroyed.
 */
#include "engine/export_mix.h"
#include "engine/playback_copies.h"
#include "plugin/export_job_registry.h"
#include "plugin/export_writer.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/sample_jobs_test_support.h"
#include "tests/plugin/state_export_test_access.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Access = MOKANExportTestAccess;
using EngineAccess = mokan::MokanProcessorTestAccess;
using mokan_test::TestSaveDialog;

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Record
{
  std::string status;
  std::string error;
  int ticks;
  bool exporting;
};

Record Read(MOKAN& plug)
{
  const auto state = Access::UiState(plug);
  std::lock_guard<std::mutex> lock(state->mutex);
  // Texts and ticks are read under the mutex, and the exporting atomic is loaded in the same pass.
  return {state->statusText, state->errorText, state->statusTicks, state->exporting.load()};
}

// Sets HOME for its lifetime.
class HomeFolder
{
public:
  explicit HomeFolder(const std::string& home)
  {
    // Saves any previous HOME so the destructor can restore it, or unset it if there was none.
    if (const char* old = std::getenv("HOME"))
      mOld = old;
    setenv("HOME", home.c_str(), 1);
  }
  ~HomeFolder()
  {
    if (mOld)
      setenv("HOME", mOld->c_str(), 1);
    else
      unsetenv("HOME");
  }

private:
  std::optional<std::string> mOld;
};

// Only names are kept. Callers compare lists of at most one entry, where directory order cannot
// matter.
std::vector<std::string> FilesIn(const fs::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// A plug-in with its editor open and a riser and hit in use, its hit region
// frames 50 to 350 of a 400-frame hit.
struct ExportReadyRig
{
  ExportReadyRig(int startFrame = 50, int endFrame = 350)
  {
    riser = mokan_test::MakeRampRiser(2000, 1900, 110, 0.0004f, 0);
    hit = mokan_test::MakeHit(400, 0.5f);
    // The hit's right channel falls with each frame, so every frame differs. A trim starting
    // anywhere but frame 50 would change the written bytes.
    for (size_t i = 0; i < hit->left.size(); ++i)
      hit->right[i] = -0.001f * static_cast<float>(i);
    rig.Load(riser, hit, startFrame, endFrame);
    Access::SetSampleState(plug(), kSampleLoaded);
    // A loaded sample with a path, from which the proposed file name is built.
    Access::SetLoadedPath(plug(), "/samples/hit.wav");
    mokan_test::OpenTestEditor(plug());
  }
  // Waits for any export jobs so that no thread from one test runs into the next. The wait must
  // succeed within 20 s.
  ~ExportReadyRig() { EXPECT_TRUE(mokan::WaitForExportJobs(20s)); }

  MOKAN& plug() { return *rig.plug; }

  mokan_test::PlayerRig rig;
  std::shared_ptr<mokan::RiserData> riser;
  std::shared_ptr<mokan::SampleData> hit;
  mokan::test::TempDir dir;
};

TEST(ExportButton, OpensTheSaveDialogWithTheProposedNameAndFolder)
{
  mokan::test::TempDir home;
  HomeFolder homeFolder(home.path().string());
  ExportReadyRig r;
  // Clearing the name is how this callback cancels.
  TestSaveDialog dialog([](std::string& name, std::string&) { name.clear(); });

  Access::SetLoadedPath(r.plug(), "/x/Kick 01.wav");
  r.plug().StartExportFromUI();
  ASSERT_EQ(dialog.prompts, 1);
  EXPECT_EQ(dialog.last.fileName, "Kick 01_mokan.wav");
  EXPECT_EQ(dialog.last.folder, home.path().string()) << "no Documents folder: the home folder";
  EXPECT_EQ(dialog.last.action, iplug::igraphics::EFileAction::Save);
  EXPECT_EQ(dialog.last.extension, "wav");

  // Once a Documents folder exists under HOME it is proposed instead. An empty loaded path
  // proposes mokan.wav.
  fs::create_directory(home.path() / "Documents");
  Access::SetLoadedPath(r.plug(), "");
  r.plug().StartExportFromUI();
  ASSERT_EQ(dialog.prompts, 2);
  EXPECT_EQ(dialog.last.fileName, "mokan.wav");
  EXPECT_EQ(dialog.last.folder, (home.path() / "Documents").string());

  const Record record = Read(r.plug());
  EXPECT_EQ(record.ticks, -2) << "a cancelled dialog reports nothing";
  EXPECT_EQ(record.error, "");
  EXPECT_FALSE(record.exporting);
}

TEST(ExportButton, DoesNothingWithoutAnEditorWhileExportingOrWhileARenderIsPending)
{
  // One dialog spans all three cases, so its count shows that none of them prompted.
  TestSaveDialog dialog([](std::string& name, std::string&) { name.clear(); });
  {
    mokan_test::PlayerRig noEditor;
    noEditor.plug->StartExportFromUI();
    EXPECT_EQ(dialog.prompts, 0);
  }
  ExportReadyRig r;
  // An export marked as running blocks a second one before any dialog opens.
  Access::UiState(r.plug())->exporting.store(true);
  r.plug().StartExportFromUI();
  EXPECT_EQ(dialog.prompts, 0);
  Access::UiState(r.plug())->exporting.store(false);

  mokan::MokanProcessor& engine = MOKANTestAccess::Engine(r.plug());
  // A pending render blocks the button in the same way.
  EngineAccess::SetRenderPending(engine, true);
  EXPECT_TRUE(r.plug().HasPendingRender());
  r.plug().StartExportFromUI();
  EXPECT_EQ(dialog.prompts, 0);
  EngineAccess::SetRenderPending(engine, false);
  EXPECT_FALSE(r.plug().HasPendingRender());

  const Record record = Read(r.plug());
  EXPECT_EQ(record.ticks, -2);
  EXPECT_EQ(record.error, "");
}

TEST(ExportButton, WritesRiserAndTrimmedHitWithTheGainsButWithoutMasterVolume)
{
  const struct
  {
    double riserDb, hitDb, master, fadeIn;
  } cases[] = {{0, 0, 50, 25}, {-6, 3, 100, 0}};
  for (const auto& c : cases)
  {
    ExportReadyRig r;
    r.plug().GetParam(kParamRiserVolume)->Set(c.riserDb);
    r.plug().GetParam(kParamHitVolume)->Set(c.hitDb);
    // Master volume differs between the cases, yet the written bytes must match a mix whose fourth
    // setting is fixed at 1.
    r.plug().GetParam(kParamMasterVolume)->Set(c.master);
    r.plug().GetParam(kParamFadeIn)->Set(c.fadeIn);
    const std::string folder = r.dir.path().string();
    TestSaveDialog dialog([&folder](std::string& name, std::string& chosenFolder) {
      name = "riser.aiff";
      chosenFolder = folder;
    });

    r.plug().StartExportFromUI();
    ASSERT_EQ(dialog.prompts, 1);
    ASSERT_TRUE(mokan::WaitForExportJobs(20s));

    const Record record = Read(r.plug());
    EXPECT_EQ(record.status, "Export saved");
    EXPECT_EQ(record.ticks, 120);
    EXPECT_EQ(record.error, "");
    EXPECT_FALSE(record.exporting);
    // riser.aiff was chosen, and riser.wav is the only file written.
    EXPECT_EQ(FilesIn(r.dir.path()), std::vector<std::string>{"riser.wav"});

    // Fade-in percent becomes a fraction (25 → 0.25) and decibels become linear gain as
    // 10^(dB/20), e.g. -6 dB is about 0.501 and 3 dB about 1.413.
    const mokan::ExportRenderConfig settings{static_cast<float>(c.fadeIn / 100.0),
                                             std::pow(10.0f, static_cast<float>(c.riserDb) / 20.0f),
                                             std::pow(10.0f, static_cast<float>(c.hitDb) / 20.0f), 1.0f};
    mokan::ExportRenderData mix;
    // The reference trims the hit to frames 50..350, which is 300 frames, as the rig loaded it.
    ASSERT_TRUE(mokan::RenderNormalExport(*r.riser, *BuildTrimmedSampleCopy(r.hit, {50, 350}), settings, mix));
    EXPECT_EQ(mix.numFrames, 1900 - 110 + 300) << "the hit starts at the crossfade point and runs past the riser";
    const std::vector<uint8_t> file = ReadFileBytes(r.dir.file("riser.wav"));
    // 44 header bytes plus 6 bytes per stereo 24-bit frame: 44 + 12540.
    ASSERT_EQ(file.size(), 44u + 6u * 2090u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), mokan::ConvertToPcm24Bytes(mix.interleaved));
  }
}

TEST(ExportButton, ChosenNamesAreNormalised)
{
  const struct
  {
    const char* name;
    const char* written;
  } cases[] = {{"sub/../riser", "riser.wav"}, {"take.WAV", "take.WAV"}, {"take.Wav", "take.wav"}};
  for (const auto& c : cases)
  {
    ExportReadyRig r;
    const std::string folder = r.dir.path().string();
    TestSaveDialog dialog([&](std::string& name, std::string& chosenFolder) {
      name = c.name;
      chosenFolder = folder;
    });
    r.plug().StartExportFromUI();
    ASSERT_TRUE(mokan::WaitForExportJobs(20s));
    EXPECT_EQ(FilesIn(r.dir.path()), std::vector<std::string>{c.written}) << c.name;
  }

  ExportReadyRig r;
  const std::string absolute = r.dir.file("abs");
  TestSaveDialog dialog([&](std::string& name, std::string& chosenFolder) {
    // A rooted name is used as it is, so the file lands in the rig's folder and the chosen folder
    // is ignored.
    name = absolute;
    chosenFolder = "/somewhere/else";
  });
  r.plug().StartExportFromUI();
  ASSERT_TRUE(mokan::WaitForExportJobs(20s));
  EXPECT_EQ(FilesIn(r.dir.path()), std::vector<std::string>{"abs.wav"}) << "a rooted name ignores the folder";
}

TEST(ExportButton, RenderStartedWhileTheDialogIsOpenRefusesTheExport)
{
  ExportReadyRig r;
  mokan::MokanProcessor& engine = MOKANTestAccess::Engine(r.plug());
  const std::string folder = r.dir.path().string();
  TestSaveDialog dialog([&](std::string& name, std::string& chosenFolder) {
    name = "riser.wav";
    chosenFolder = folder;
    EngineAccess::SetRenderPending(engine, true); // a knob turned meanwhile
  });
  // The pending render is seen after the dialog returns, so the export is refused although the
  // button let it start.
  r.plug().StartExportFromUI();
  EngineAccess::SetRenderPending(engine, false);

  const Record record = Read(r.plug());
  EXPECT_EQ(record.error, "Export is unavailable until the current offline render completes.");
  EXPECT_EQ(record.ticks, -2) << "status untouched";
  EXPECT_FALSE(record.exporting);
  // No job was started, so there is nothing to wait for.
  EXPECT_EQ(mokan::RunningExportJobCount(), 0);
  EXPECT_TRUE(FilesIn(r.dir.path()).empty());
}

TEST(ExportButton, NotReadyWithoutALoadedSampleAHitRegionOrARiser)
{
  const char* notReady = "Export failed: the riser preview is not ready yet.";
  for (int variant = 0; variant < 3; ++variant)
  {
    std::optional<ExportReadyRig> r;
    // Frames 100 to 100 give an empty hit region.
    if (variant == 1)
      r.emplace(100, 100); // empty hit region
    else
      r.emplace();
    if (variant == 0)
      Access::SetSampleState(r->plug(), kSampleMissing);
    if (variant == 2)
      Access::SetRiserInUse(r->plug(), nullptr);

    // Feeds the name and folder straight to the completion step, so its readiness check is what
    // refuses each variant.
    Access::CompleteDialog(r->plug(), "riser.wav", r->dir.path().c_str());
    const Record record = Read(r->plug());
    EXPECT_EQ(record.error, notReady) << "variant " << variant;
    EXPECT_FALSE(record.exporting);
    EXPECT_TRUE(FilesIn(r->dir.path()).empty());
  }
}

TEST(ExportButton, FolderDeletedWhileTheDialogIsOpen)
{
  ExportReadyRig r;
  const fs::path folder = r.dir.path() / "chosen";
  fs::create_directory(folder);
  TestSaveDialog dialog([&](std::string& name, std::string& chosenFolder) {
    name = "riser.wav";
    chosenFolder = folder.string();
    // The folder disappears after being chosen, so the write job is the one that finds it gone.
    fs::remove(folder);
  });
  r.plug().StartExportFromUI();
  ASSERT_TRUE(mokan::WaitForExportJobs(20s));

  const Record record = Read(r.plug());
  EXPECT_EQ(record.error, "Export failed: the selected save location no longer exists.");
  EXPECT_EQ(record.status, "");
  EXPECT_EQ(record.ticks, 0);
  EXPECT_FALSE(record.exporting);
  EXPECT_TRUE(FilesIn(r.dir.path()).empty());
}

TEST(ExportButton, ExportWhoseThreadsCannotStartIsNotLeftRunning)
{
  ExportReadyRig r;
  mokan::FailNextExportJobThreadStartsForTesting(2); // progress and write job
  Access::CompleteDialog(r.plug(), "riser.wav", r.dir.path().c_str());

  const Record record = Read(r.plug());
  EXPECT_FALSE(record.exporting);
  EXPECT_EQ(record.error, "Export failed: unable to write the WAV file.");
  EXPECT_EQ(record.status, "");
  EXPECT_TRUE(FilesIn(r.dir.path()).empty());
  // Resets the failure count so later tests start threads normally.
  mokan::FailNextExportJobThreadStartsForTesting(0);
}

TEST(ExportQueries, ReadyDataNeedsAHitAndARiserWithAudio)
{
  mokan_test::PlayerRig rig;
  EXPECT_FALSE(rig.plug->HasReadyPreviewExportData());
  rig.Load(mokan_test::MakeRiser(100, 90, 5, 0.1f, 0), mokan_test::MakeHit(50, 0.2f));
  // Ready once a hit and a riser with frames are in use.
  EXPECT_TRUE(rig.plug->HasReadyPreviewExportData());
  Access::SetRiserInUse(*rig.plug, mokan_test::MakeRiser(0, 0, 0, 0.1f, 0));
  // A zero-frame riser counts as not ready.
  EXPECT_FALSE(rig.plug->HasReadyPreviewExportData()) << "a riser without frames";
}

TEST(ExportQueries, PendingRenderWhileANewerRenderRunsOrARiserWaits)
{
  mokan_test::PlayerRig rig;
  mokan::MokanProcessor& engine = MOKANTestAccess::Engine(*rig.plug);
  EXPECT_FALSE(rig.plug->HasPendingRender());
  EngineAccess::SetRenderPending(engine, true);
  EXPECT_TRUE(rig.plug->HasPendingRender());
  EngineAccess::SetRenderPending(engine, false);
  EXPECT_FALSE(rig.plug->HasPendingRender());
  EngineAccess::Publish(engine, mokan_test::MakeRiser(100, 80, 10, 0.1f, 0));
  // A published riser that has not been taken up counts as pending until consumeRiser takes it.
  EXPECT_TRUE(rig.plug->HasPendingRender()) << "a finished riser waits to be taken up";
  engine.consumeRiser();
  EXPECT_FALSE(rig.plug->HasPendingRender());
}

} // namespace
