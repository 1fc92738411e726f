// MOKAN's whole editor in a real window under X, drawn by NanoVG: empty, then
// with a kick loaded and its riser rendered and playing, at the default size,
// the smallest and larger ones. Known pixels are checked against the palette
// and every state is saved as a PNG picture in the build folder, to be
// looked at.
#include "tests/editor_window/whole_editor_fixture.h"

#include "editor/layout_geometry.h"
#include "editor/palette.h"
#include "editor/waveform_control.h"
#include "framework/platform/NanoVGBackend.h"
#include "plugin/control_tags.h"
#include "tests/plugin/mokan_test_access.h"

// Xlib last: its macros (None, Status, Bool) clash with names in the headers above.
#include "framework/platform/X11GLWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace editortest {
namespace {

using namespace iplug::igraphics;
using namespace mokan::gui;

class WholeEditorPicturesTest : public WholeEditorTest
{
protected:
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

// At other sizes the logo's cell lies on fractional pixels (1305 x 805 puts
// its top at 639.59): the bitmap is drawn at the nearest whole pixel, exactly
// as it is, not resampled between pixels.
TEST_F(WholeEditorPicturesTest, LoadedAtOtherSizesWithTheLogoOnWholePixels)
{
  LoadKick();
  PlayTo(0.3);
  const struct
  {
    int width, height;
  } sizes[] = {{800, 620}, {1600, 1000}, {1305, 805}};
  for (const auto& size : sizes)
  {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    mGraphics->ResizeFromUI(size.width, size.height);
    host.Idle();
    Capture();
    ASSERT_EQ(mWidth, size.width);
    Save("editor_loaded_" + name);
    const IRECT logo = mokan::ComputeControlRects(size.width, size.height)[kCtrlTagLogo];
    const Rgb card = Of(kColorDarkGrey);
    CheckLogo(Frame{mPixels, mWidth}, static_cast<int>(std::lround(logo.L)), static_cast<int>(std::lround(logo.T)),
              &card);
  }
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

// While the riser plays, the window draws again only the strips the playhead
// left and reached, over the frame the back end keeps off-screen. After a run
// of such frames the window must show what a whole frame drawn straight into
// the window (as every frame was drawn before) shows, to within one level.
TEST_F(WholeEditorPicturesTest, PlayingFramesShowWhatWholeFramesDrawnStraightIntoTheWindowShow)
{
  LoadKick();
  PlayTo(0.2);
  NanoVGBackend& backend = mWindow->GetNanoVGBackend();
  Capture();
  ASSERT_TRUE(backend.DrawsOffscreen()) << "this GL cannot draw off-screen";
  const auto* waveform = dynamic_cast<const mokan::WaveformControl*>(mGraphics->GetControlWithTag(kCtrlTagWaveform));
  ASSERT_NE(waveform, nullptr);

  // Ten frames of the timer, the playhead 50 ms further each time.
  std::vector<std::uint8_t> played;
  for (int frame = 0; frame < 10; ++frame)
  {
    const float before = waveform->GetPlayhead();
    host.Render(kEditorRate / 20);
    host.Idle();
    ASSERT_GT(waveform->GetPlayhead(), before);
    mWindow->GetNativeWindow().MakeCurrent();
    ASSERT_TRUE(mGraphics->ProcessFrame());
    const std::vector<IRECT>& areas = mGraphics->GetLastFrameAreas();
    ASSERT_FALSE(areas.empty()) << "frame " << frame << " was drawn whole";
    float drawn = 0.f;
    for (const IRECT& area : areas)
      drawn += area.W() * area.H();
    EXPECT_LT(drawn, 0.05f * 1024.f * 620.f) << "frame " << frame << " drew more than the playhead's strips";
    played = backend.ReadPixels(0, 0, mGraphics->Width(), mGraphics->Height());
    mWindow->GetNativeWindow().SwapBuffers();
  }
  mPixels = played;
  mWidth = mGraphics->Width();
  mHeight = mGraphics->Height();
  Save("editor_playing_frame_1024x620");

  backend.SetOffscreen(false);
  Capture();
  backend.SetOffscreen(true);
  Save("editor_playing_whole_frame_1024x620");
  ASSERT_EQ(played.size(), mPixels.size());
  int differing = 0;
  int largest = 0;
  for (size_t i = 0; i < played.size(); ++i)
  {
    if (i % 4 == 3)
      continue; // alpha: the window shows none
    const int difference = std::abs(static_cast<int>(played[i]) - static_cast<int>(mPixels[i]));
    largest = std::max(largest, difference);
    differing += difference > 0 ? 1 : 0;
  }
  EXPECT_LE(largest, 1) << differing << " channel values differ";
}

} // namespace
} // namespace editortest
