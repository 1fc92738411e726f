/*
 * Opens the plug-in's editor in an X window, skipping without a display, and keeps its graphics
 * and platform window for the helpers. LoadKick must come before PlayTo, which dereferences the
 * riser it waits for, and Capture before At, Check and Save, which read mPixels and mWidth.
 */
#include "tests/editor_window/whole_editor_fixture.h"

#include "editor/editor.h"
#include "framework/platform/PlatformServices.h"
#include "tests/editor_window/png_file.h"
#include "tests/plugin/mokan_test_access.h"
#include "tests/plugin/sample_jobs_test_support.h"
#include "tests/support/skip_without_display.h"
#include "tests/support/test_audio_files.h"

// Xlib last: its macros (None, Status, Bool) clash with names in the headers above.
#include "framework/platform/X11GLWindow.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>

namespace editortest {

std::string WriteKick(const mokan::test::TempDir& dir)
{
  // Half a second: 24000 frames at 48 kHz.
  std::vector<float> left(kEditorRate / 2);
  std::vector<float> right(kEditorRate / 2);
  double phase = 0.0;
  for (size_t i = 0; i < left.size(); ++i)
  {
    const double t = static_cast<double>(i) / kEditorRate;
    // Phase is summed per sample so the pitch sweeps smoothly from 200 Hz at t = 0 toward 50 Hz,
    // with a 30 ms time constant.
    phase += 2.0 * M_PI * (50.0 + 150.0 * std::exp(-t / 0.03)) / kEditorRate;
    left[i] = static_cast<float>(0.9 * std::exp(-t / 0.12) * std::sin(phase));
    right[i] = static_cast<float>(0.9 * std::exp(-t / 0.12) * std::sin(phase + 0.2));
  }
  const std::string path = dir.file("kick.wav");
  return mokan::test::WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, {left, right}, kEditorRate) ? path
                                                                                                             : "";
}

void WholeEditorTest::SetUp()
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  iplug::igraphics::InstallPlatformServices();
  mokan::InstallEditor(plug);
  host.Reset(kEditorRate, 512);
  host.SetTempo(120.0);
  ASSERT_NE(plug.OpenWindow(nullptr), nullptr);
  mGraphics = plug.GetUI();
  ASSERT_NE(mGraphics, nullptr);
  mWindow = iplug::igraphics::X11PlatformWindow::Of(*mGraphics);
  ASSERT_NE(mWindow, nullptr);
  std::filesystem::create_directories(MOKAN_PICTURE_DIR);
}

void WholeEditorTest::TearDown() { plug.CloseWindow(); }

void WholeEditorTest::LoadKick()
{
  const std::string path = WriteKick(dir);
  ASSERT_FALSE(path.empty());
  mGraphics->OnDrop(path.c_str(), 300.f, 150.f);
  ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
  // Each poll renders a 512-frame block so the engine can move on, until no render is pending and
  // the riser exists.
  ASSERT_TRUE(mokan_test::WaitUntil([this] {
    host.ProcessBlock(512);
    return !plug.HasPendingRender() && MOKANTestAccess::Riser(plug) != nullptr;
  }));
  host.Idle();
}

void WholeEditorTest::PlayTo(double fraction)
{
  host.QueueMidi(iplug::IMidiMsg::NoteOn(0, 0, 60, 110));
  const auto riser = MOKANTestAccess::Riser(plug);
  // For example, fraction 0.55 of a 96000-frame riser renders 52800 frames after the note-on.
  host.Render(static_cast<int>(fraction * riser->riserFrames));
  host.Idle();
}

void WholeEditorTest::Capture()
{
  mPixels = mWindow->CaptureFrame();
  // The native window's size, which can differ from the editor's, e.g. 500 rows when the window is
  // made smaller.
  mWidth = mWindow->GetNativeWindow().Width();
  mHeight = mWindow->GetNativeWindow().Height();
}

void WholeEditorTest::Save(const std::string& name) const { Save(name, 0, 0, mWidth, mHeight); }

void WholeEditorTest::Save(const std::string& name, int left, int top, int width, int height, int zoom) const
{
  const std::string path = std::string(MOKAN_PICTURE_DIR) + "/" + name + ".png";
  // A failed write fails only this expectation; the test goes on.
  EXPECT_TRUE(WritePngCrop(path, mPixels, mWidth, left, top, width, height, zoom)) << path;
}

} // namespace editortest
