// MOKAN's whole editor in a real window under X, drawn by NanoVG: empty, then
// with a kick loaded and its riser rendered and playing, at the default size,
// the smallest and a large one. Known pixels are checked against the palette
// and every state is saved as a PNG picture in the build folder, to be
// looked at.
#include <gtest/gtest.h>

#include "editor/palette.h"
#include "editor/waveform_control.h"
#include "framework/base/HeadlessHost.h"
#include "framework/graphics/IControls.h"
#include "framework/graphics/IGraphics.h"
#include "framework/platform/NanoVGBackend.h"
#include "framework/platform/PlatformServices.h"
#include "framework/platform/X11PlatformWindow.h"
#include "plugin/MOKAN.h"
#include "plugin/control_tags.h"
#include "tests/editor_window/pixel_checks.h"
#include "tests/editor_window/png_file.h"
#include "tests/plugin/mokan_test_access.h"
#include "tests/plugin/sample_jobs_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"
#include "tests/platform/x_test_support.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace editortest {
namespace {

using namespace iplug::igraphics;
using namespace mokan::gui;

constexpr int kRate = 48000;



// Half a second of a kick: a falling sine with a fast decay, a little wider
// on the right.
std::string WriteKick(const mokan::test::TempDir& dir)
{
  std::vector<float> left(kRate / 2);
  std::vector<float> right(kRate / 2);
  double phase = 0.0;
  for (size_t i = 0; i < left.size(); ++i)
  {
    const double t = static_cast<double>(i) / kRate;
    phase += 2.0 * M_PI * (50.0 + 150.0 * std::exp(-t / 0.03)) / kRate;
    left[i] = static_cast<float>(0.9 * std::exp(-t / 0.12) * std::sin(phase));
    right[i] = static_cast<float>(0.9 * std::exp(-t / 0.12) * std::sin(phase + 0.2));
  }
  const std::string path = dir.file("kick.wav");
  return mokan::test::WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, {left, right}, kRate) ? path : "";
}

class WholeEditorPicturesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    MOKAN_SKIP_WITHOUT_DISPLAY();
    InstallPlatformServices();
    host.Reset(kRate, 512);
    host.SetTempo(120.0);
    ASSERT_NE(plug.OpenWindow(nullptr), nullptr);
    mGraphics = plug.GetUI();
    ASSERT_NE(mGraphics, nullptr);
    mWindow = X11PlatformWindow::Of(*mGraphics);
    ASSERT_NE(mWindow, nullptr);
    std::filesystem::create_directories(MOKAN_PICTURE_DIR);
  }

  void TearDown() override { plug.CloseWindow(); }

  // Loads the kick, lets the engine render its riser and the player take
  // both up, and shows them.
  void LoadKick()
  {
    const std::string path = WriteKick(dir);
    ASSERT_FALSE(path.empty());
    mGraphics->OnDrop(path.c_str(), 300.f, 150.f);
    ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
    ASSERT_TRUE(mokan_test::WaitUntil([this] {
      host.ProcessBlock(512);
      return !plug.HasPendingRender() && MOKANTestAccess::Riser(plug) != nullptr;
    }));
    host.Idle();
  }

  // Plays a note until the playhead stands at about fraction of the riser.
  void PlayTo(double fraction)
  {
    host.QueueMidi(iplug::IMidiMsg::NoteOn(0, 0, 60, 110));
    const auto riser = MOKANTestAccess::Riser(plug);
    host.Render(static_cast<int>(fraction * riser->riserFrames));
    host.Idle();
  }

  void Capture()
  {
    mPixels = mWindow->CaptureFrame();
    mWidth = mGraphics->Width();
  }

  Rgb At(int x, int y) const { return Frame{mPixels, mWidth}.At(x, y); }

  void Save(const std::string& name) const
  {
    const std::string path = std::string(MOKAN_PICTURE_DIR) + "/" + name + ".png";
    EXPECT_TRUE(WritePngCrop(path, mPixels, mWidth, 0, 0, mGraphics->Width(), mGraphics->Height())) << path;
  }

  // The editor resized to width x height, drawn, captured and saved.
  void ShowAt(int width, int height, const std::string& picture)
  {
    mGraphics->ResizeFromUI(width, height);
    host.Idle();
    Capture();
    Save(picture);
  }

  // The pixel column of the playhead in a window width pixels wide: the
  // waveform spans from 10 to width - 10.
  static int PlayheadX(float playhead, int width) { return static_cast<int>(10.f + playhead * (width - 20.f)); }

  template <size_t N>
  void Check(const PixelPoint (&points)[N]) const
  {
    CheckPixels(Frame{mPixels, mWidth}, points);
  }

  mokan::test::TempDir dir;
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host{plug};
  IGraphics* mGraphics = nullptr;
  X11PlatformWindow* mWindow = nullptr;
  std::vector<std::uint8_t> mPixels;
  int mWidth = 0;
};

TEST_F(WholeEditorPicturesTest, EmptyThenLoadedAndPlayingAt1024By620)
{
  host.Idle();
  Capture();
  Save("editor_empty_1024x620");
  const PixelPoint empty[] = {
      {"header", 350, 350, 5, 5, Of(kColorHeaderBg), 0},
      {"waveform card", 7, 7, 150, 150, Of(kColorWaveformBg), 0},
      {"waveform hint", 300, 720, 140, 158, Of(kColorTextSecondary), 40},
  };
  Check(empty);

  LoadKick();
  PlayTo(0.55);
  const float playhead =
      dynamic_cast<mokan::WaveformControl*>(mGraphics->GetControlWithTag(kCtrlTagWaveform))->GetPlayhead();
  ASSERT_GT(playhead, 0.f);
  Capture();
  Save("editor_playing_1024x620");

  const Rgb card = Of(kColorWaveformBg);
  const Rgb underButtons = Over(kColorDark.WithAlpha(209), card); // the transport pill
  const int playheadX = static_cast<int>(10.f + playhead * 1004.f);
  const PixelPoint playing[] = {
      {"header", 350, 350, 5, 5, Of(kColorHeaderBg), 0},
      {"title: gold letters", 10, 140, 12, 42, Of(kColorGold), 2},
      {"load button: gold frame", 412, 572, 14, 15, Of(kColorGold), 12},
      {"sample line", 830, 1016, 18, 32, Of(kColorTextPrimary), 40},
      {"waveform card", 7, 7, 150, 150, card, 0},
      {"riser: gold peaks", 600, 780, 90, 200, Of(kColorGold), 8},
      {"riser: faint gold band where it is quiet", 12, 12, 100, 100, Over(kColorGold.WithAlpha(15), card), 3},
      {"hit: blue peaks", 850, 900, 90, 200, Of(kColorBlue), 8},
      {"playhead", playheadX, playheadX + 1, 80, 80, Of(kColorHighlight), 12},
      {"play button, pressed: gold", 442, 442, 217, 217, Over(kColorGold.WithAlpha(229), underButtons), 2},
      {"riser card", 30, 30, 540, 540, Of(kColorDarkGrey), 0},
      {"window between the cards", 613, 613, 400, 400, Of(kColorDark), 0},
      {"riser title: gold", 12, 140, 248, 262, Of(kColorGold), 30},
      {"hit card", 640, 640, 540, 540, Of(kColorDarkGrey), 0},
      {"hit title: blue", 624, 650, 248, 262, Of(kColorBlue), 30},
      {"hit preview: blue peaks", 630, 700, 395, 460, Of(kColorBlue), 8},
      {"footer", 350, 350, 600, 600, Of(kColorHeaderBg), 0},
      {"MIDI light, lit", 512, 512, 592, 592, Of(kColorBlue), 2},
      {"master volume: gold fill", 40, 180, 600, 604, Of(kColorGold), 8},
  };
  Check(playing);
  // The logo's opaque pixels, drawn as they are over the hit card.
  CheckLogo(Frame{mPixels, mWidth}, 910, 471);
}

TEST_F(WholeEditorPicturesTest, LoadedAtTheSmallestAndALargeSize)
{
  LoadKick();
  PlayTo(0.3);
  const float playhead =
      dynamic_cast<mokan::WaveformControl*>(mGraphics->GetControlWithTag(kCtrlTagWaveform))->GetPlayhead();
  ASSERT_GT(playhead, 0.f);
  const Rgb card = Of(kColorWaveformBg);

  // The smallest size: the riser section is 0.6 of the width (its card ends
  // at 477.2, the hit card starts at 481.2), the waveform spans 10 to 790.
  ShowAt(800, 620, "editor_loaded_800x620");
  const int playheadAt800 = PlayheadX(playhead, 800);
  const PixelPoint smallest[] = {
      {"header", 350, 350, 5, 5, Of(kColorHeaderBg), 0},
      {"title: gold letters", 10, 140, 12, 42, Of(kColorGold), 2},
      {"load button: gold frame", 300, 460, 14, 15, Of(kColorGold), 12},
      {"sample line, right-aligned at 792", 600, 790, 18, 32, Of(kColorTextPrimary), 40},
      {"waveform card", 7, 7, 150, 150, card, 0},
      {"riser: gold peaks", 470, 605, 90, 200, Of(kColorGold), 8},
      {"hit: blue peaks", 665, 700, 90, 200, Of(kColorBlue), 8},
      {"playhead", playheadAt800, playheadAt800 + 1, 80, 80, Of(kColorHighlight), 12},
      {"riser card", 30, 30, 540, 540, Of(kColorDarkGrey), 0},
      {"riser card's right edge", 476, 476, 400, 400, Of(kColorDarkGrey), 0},
      {"window between the cards", 479, 479, 400, 400, Of(kColorDark), 0},
      {"hit card's left edge", 482, 482, 400, 400, Of(kColorDarkGrey), 0},
      {"hit card", 500, 500, 540, 540, Of(kColorDarkGrey), 0},
      {"riser title: gold", 12, 140, 248, 262, Of(kColorGold), 30},
      {"hit title: blue, from 489.2", 490, 520, 248, 262, Of(kColorBlue), 30},
      {"hit preview: blue peaks", 496, 560, 395, 460, Of(kColorBlue), 8},
      {"footer", 300, 300, 600, 600, Of(kColorHeaderBg), 0},
  };
  Check(smallest);
  // The logo centred in its cell (666, 471, 786, 551).
  CheckLogo(Frame{mPixels, mWidth}, 686, 471);

  // 1600 x 1000: the header, the footer and the waveform card grow with the
  // height (scale 1000 / 620): header 96.8, waveform card to 375.0, footer
  // from 911.3; the sections split at 959.2.
  ShowAt(1600, 1000, "editor_loaded_1600x1000");
  const int playheadAt1600 = PlayheadX(playhead, 1600);
  const PixelPoint large[] = {
      {"header", 350, 350, 5, 5, Of(kColorHeaderBg), 0},
      {"header's lower part", 350, 350, 94, 94, Of(kColorHeaderBg), 0},
      {"title: gold letters", 10, 140, 28, 50, Of(kColorGold), 2},
      {"sample line, right-aligned at 1592", 1400, 1590, 27, 47, Of(kColorTextPrimary), 40},
      {"waveform card, below the header", 7, 7, 104, 104, card, 0},
      {"waveform card", 7, 7, 250, 250, card, 0},
      {"waveform card's lower part", 7, 7, 371, 371, card, 0},
      {"riser: gold peaks", 940, 1220, 150, 320, Of(kColorGold), 8},
      {"hit: blue peaks", 1335, 1405, 150, 320, Of(kColorBlue), 8},
      {"playhead", playheadAt1600, playheadAt1600 + 1, 150, 150, Of(kColorHighlight), 12},
      {"riser card", 30, 30, 890, 890, Of(kColorDarkGrey), 0},
      {"window between the cards", 959, 959, 600, 600, Of(kColorDark), 0},
      {"hit card", 1000, 1000, 890, 890, Of(kColorDarkGrey), 0},
      {"riser title: gold", 12, 140, 389, 404, Of(kColorGold), 30},
      {"hit title: blue, from 969.2", 970, 1000, 389, 404, Of(kColorBlue), 30},
      {"hit preview: blue peaks", 976, 1050, 540, 800, Of(kColorBlue), 8},
      {"footer", 350, 350, 990, 990, Of(kColorHeaderBg), 0},
      {"footer's upper part", 350, 350, 914, 914, Of(kColorHeaderBg), 0},
  };
  Check(large);
}

// The NanoVG back end gathers the waveforms' column lines into one stroke:
// the picture must stay what one stroke per line draws.
TEST_F(WholeEditorPicturesTest, GatheredLinesDrawTheSamePixelsAsOneStrokePerLine)
{
  LoadKick();
  PlayTo(0.4);
  NanoVGBackend& backend = mWindow->GetNanoVGBackend();
  backend.SetLineGathering(false);
  Capture();
  const std::vector<std::uint8_t> strokePerLine = mPixels;
  backend.SetLineGathering(true);
  Capture();
  ASSERT_EQ(mPixels.size(), strokePerLine.size());
  int differing = 0;
  for (size_t i = 0; i < mPixels.size(); ++i)
    differing += mPixels[i] != strokePerLine[i] ? 1 : 0;
  EXPECT_EQ(differing, 0) << "channel values that differ";
}

} // namespace
} // namespace editortest
