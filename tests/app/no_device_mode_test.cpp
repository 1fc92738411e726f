// "--no-io": no device opens, yet the plug-in's processing runs from the silent driver, so a
// loaded sample renders a riser, "Rendering..." clears and the export writes its file; the
// Preferences panel's OK opens nothing, shows no error and writes settings.ini. And a quit while
// an export writes never leaves a half-written file.
#include "tests/app/app_test_support.h"

#include "app/WindowScreenshot.h"

#include "framework/app/AppMenuLayer.h"
#include "framework/app/AppSettings.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "plugin/export_job_registry.h"
#include "tests/plugin/mokan_test_access.h"

#include <sndfile.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace mokan::test;

// The save dialog answers with path at once.
void AnswerSaveDialogWith(const std::string& path)
{
  // The lambda replaces the global file-prompt service and keeps its own copy of path, so it stays
  // valid after the caller's string is gone.
  iplug::igraphics::GetGraphicsServices().promptForFile =
      [path](WDL_String& fileName, WDL_String& folder, iplug::igraphics::EFileAction, const char*,
             iplug::igraphics::IFileDialogCompletionHandlerFunc completion) {
        fileName.Set(path.c_str());
        folder.Set(fs::path(path).parent_path().c_str());
        // The completion runs at once, inside the prompt call, so the export starts without
        // waiting for the event loop.
        if (completion)
          completion(fileName, folder);
      };
}

bool RiserReady(AppHarness& app)
{
  // Both conditions must hold: no render still queued, and export data for the preview already
  // present.
  return !app.Plug().HasPendingRender() && app.Plug().HasReadyPreviewExportData();
}

TEST(NoDeviceMode, OpensNoDeviceButRendersARiserAndExportsIt)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  // noIO opens no device. The settings text gives the sample rate and buffer size, which the
  // plug-in is expected to use, as checked below.
  AppHarness app({.noIO = true, .settingsText = "[audio]\nsamplerate=44100\nbuffersize=256\n"});
  iplug::IPlugAPPHost& host = *app.Host();
  EXPECT_FALSE(host.IsStreamRunning());
  EXPECT_FALSE(host.IsMidiInputOpen());
  EXPECT_TRUE(host.IsSilentDriverRunning());
  EXPECT_EQ(app.Plug().GetSampleRate(), 44100.0);
  EXPECT_EQ(app.Plug().GetBlockSize(), 256);
  // With no device, the probes for the "jack" backend return empty lists instead of failing.
  EXPECT_TRUE(host.OutputDeviceNames("jack").empty()) << "the device probes list nothing";
  EXPECT_TRUE(host.MidiInputNames("jack").empty());

  const std::string hit = WriteHitFile(app.Folder().file("kick.wav"));
  app.Plug().LoadSampleFromFile(hit.c_str(), false);
  // While the riser renders, the idle handler shows "Rendering..." after a while; it must clear.
  ASSERT_TRUE(app.PumpUntil([&] { return RiserReady(app); })) << "the silent driver took up no riser";
  // Waits for a status other than "Rendering...". The idle handler may show that text only some
  // time after the render began.
  ASSERT_TRUE(app.PumpUntil([&] { return MOKANTestAccess::StatusText(app.Plug()) != "Rendering..."; }));
  // A nonzero block count shows that the silent driver really ran the plug-in's processing.
  EXPECT_GT(host.BlocksProcessed(), 0);

  const std::string target = app.Folder().file("exports/kick_mokan.wav");
  // The export writes into the folder the dialog returned, so that folder must exist first.
  fs::create_directories(fs::path(target).parent_path());
  AnswerSaveDialogWith(target);
  app.Plug().StartExportFromUI();
  // Both are awaited because the file can exist before the job that writes it has finished.
  ASSERT_TRUE(app.PumpUntil([&] { return fs::exists(target) && mokan::RunningExportJobCount() == 0; }));
  SF_INFO info = {};
  SNDFILE* file = sf_open(target.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.channels, 2);
  // The export is expected to be stereo, 24-bit PCM WAV.
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  EXPECT_GT(info.frames, 0);
  sf_close(file);
}

TEST(NoDeviceMode, PreferencesOkOpensNothingShowsNoErrorAndWritesTheSettings)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  // No settings text is given, yet the assertion below expects a settings file to exist once the
  // app has started.
  AppHarness app({.noIO = true, .settingsText = ""});
  iplug::AppMenuLayer& menu = *app.Host()->GetMenuLayer();
  iplug::igraphics::IGraphics& g = *app.Editor();
  ASSERT_TRUE(fs::exists(app.SettingsPath())) << "a missing settings file is written at start";

  menu.OpenPreferences();
  iplug::PreferencesForm& form = *menu.GetPreferencesForm();
  form.Select(iplug::PreferencesForm::kBufferSize, 2);     // 128 frames
  form.Select(iplug::PreferencesForm::kMidiChannel, 5);
  // The sample rate is chosen by value because its position in the list is not fixed. If no entry
  // reads "44100", nothing is selected and the assertion below fails.
  const auto& rates = form.Choices(iplug::PreferencesForm::kSampleRate);
  for (size_t i = 0; i < rates.size(); ++i)
    if (rates[i].value == "44100")
      form.Select(iplug::PreferencesForm::kSampleRate, static_cast<int>(i));
  // This takes a snapshot of the form before OK, showing that the selections took before anything
  // is applied.
  const iplug::AppSettings chosen = form.ToSettings();
  ASSERT_EQ(chosen.bufferSize, 128);
  ASSERT_EQ(chosen.sampleRate, 44100);

  // The panel's note tells what OK does without devices: rate and buffer size apply at once (see
  // below), the device choices are only saved. It fits its line.
  const std::string note = iplug::AppMenuLayer::kNoDeviceNote;
  EXPECT_NE(note.find("rate and buffer size apply now"), std::string::npos) << note;
  EXPECT_EQ(note.find("next start"), std::string::npos) << note;
  const auto noteBox = menu.NoteRect(g);
  auto measured = noteBox;
  // MeasureText is handed a copy of the box because it writes the rectangle it measures. The
  // returned width must not exceed the note box's width.
  EXPECT_LE(g.MeasureText(iplug::AppMenuLayer::NoteText(), note.c_str(), measured), noteBox.W());
  fs::create_directories(MOKAN_PICTURE_DIR);
  // The picture goes to MOKAN_PICTURE_DIR, which is a compile-time path, and is kept for
  // inspection.
  EXPECT_TRUE(SaveWindowScreenshot(app.Window(), MOKAN_PICTURE_DIR "/preferences_without_devices.png"));
  // OK, clicked.
  const auto ok = menu.OkButtonRect(g);
  // The click lands at the button's centre (MW, MH), once down and once up, the way a real click
  // arrives.
  g.OnMouseDown(ok.MW(), ok.MH(), {});
  g.OnMouseUp(ok.MW(), ok.MH(), {});
  EXPECT_FALSE(menu.IsPreferencesOpen());
  EXPECT_EQ(g.NMessageBoxes(), 0) << "no error in the no-device mode";
  EXPECT_FALSE(app.Host()->IsStreamRunning());
  EXPECT_FALSE(app.Host()->IsMidiInputOpen());
  EXPECT_TRUE(app.Host()->IsSilentDriverRunning());
  // Without devices, OK restarts the silent driver with the new block size and rate, instead of
  // saving them for a later start.
  EXPECT_EQ(app.Plug().GetBlockSize(), 128) << "the silent driver runs at the new block size";
  EXPECT_EQ(app.Plug().GetSampleRate(), 44100.0) << "and at the new rate, at once";

  iplug::AppSettings stored;
  // Reading the file back proves that OK also wrote the file, not only the in-memory settings.
  ASSERT_EQ(iplug::ReadSettingsFile(app.SettingsPath(), stored), iplug::ESettingsRead::kRead);
  EXPECT_EQ(stored.bufferSize, 128);
  EXPECT_EQ(stored.sampleRate, 44100);
  EXPECT_EQ(stored.midiChannel, 5);

  // Cancel changes nothing.
  menu.OpenPreferences();
  // A different buffer size is selected and then cancelled. Both the host's settings and the file
  // must still hold 128.
  menu.GetPreferencesForm()->Select(iplug::PreferencesForm::kBufferSize, 0);
  const auto cancel = menu.CancelButtonRect(g);
  g.OnMouseDown(cancel.MW(), cancel.MH(), {});
  g.OnMouseUp(cancel.MW(), cancel.MH(), {});
  EXPECT_FALSE(menu.IsPreferencesOpen());
  EXPECT_EQ(app.Host()->GetSettings().bufferSize, 128);
  ASSERT_EQ(iplug::ReadSettingsFile(app.SettingsPath(), stored), iplug::ESettingsRead::kRead);
  EXPECT_EQ(stored.bufferSize, 128);
}

TEST(NoDeviceMode, TheOpenPanelKeepsInputFromTheEditor)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app({.noIO = true, .settingsText = ""});
  iplug::AppMenuLayer& menu = *app.Host()->GetMenuLayer();
  iplug::igraphics::IGraphics& g = *app.Editor();
  menu.OpenPreferences();
  // While the panel is open, a dropped file is refused and not passed to the editor.
  EXPECT_FALSE(g.OnDrop("/tmp/some.wav", 100.f, 100.f));
  // Keys: down to the buffer size, right, Return applies.
  const int before = app.Host()->GetSettings().bufferSize;
  // Down is pressed kBufferSize times, using the field's enum value as its row position from the
  // top of the form.
  for (int i = 0; i < iplug::PreferencesForm::kBufferSize; ++i)
    g.OnKeyDown(iplug::igraphics::IKeyPress(iplug::igraphics::EKey::Down));
  g.OnKeyDown(iplug::igraphics::IKeyPress(iplug::igraphics::EKey::Right));
  g.OnKeyDown(iplug::igraphics::IKeyPress(iplug::igraphics::EKey::Return));
  EXPECT_FALSE(menu.IsPreferencesOpen());
  // Right picks the next larger buffer choice, so for example 128 becomes 256, and Return applies
  // it.
  EXPECT_EQ(app.Host()->GetSettings().bufferSize, before * 2);
}

TEST(QuitDuringExport, TheTargetIsCompleteOrAbsentNeverHalfWritten)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  std::string target;
  std::string folder;
  {
    AppHarness app({.noIO = true, .settingsText = ""});
    const std::string hit = WriteHitFile(app.Folder().file("snare.wav"));
    app.Plug().LoadSampleFromFile(hit.c_str(), false);
    ASSERT_TRUE(app.PumpUntil([&] { return RiserReady(app); }));
    folder = app.Folder().file("out");
    fs::create_directories(folder);
    target = folder + "/snare_mokan.wav";
    AnswerSaveDialogWith(target);
    app.Plug().StartExportFromUI();
    // Quit at once, as Ctrl+Q would: the window, the host and the plug-in go while the job writes.
    DestroyWindow(app.Window());
    EXPECT_EQ(iplug::IPlugAPPHost::Instance(), nullptr);
    // What main() does next.
    ASSERT_TRUE(mokan::WaitForExportJobs(std::chrono::seconds(60)));
    // Either result passes: the target may not exist yet, but if it exists it must read to its
    // last frame.
    if (fs::exists(target))
    {
      SF_INFO info = {};
      SNDFILE* file = sf_open(target.c_str(), SFM_READ, &info);
      ASSERT_NE(file, nullptr) << "a target that exists is a whole WAV file";
      // Two samples per frame, because the export is stereo.
      std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
      EXPECT_EQ(sf_readf_float(file, frames.data(), info.frames), info.frames);
      sf_close(file);
    }
    // Every entry in the folder must be the target itself, so any temporary file of the job fails
    // the test.
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().string(), target) << "no temporary file is left beside the target";
  }
}

} // namespace
