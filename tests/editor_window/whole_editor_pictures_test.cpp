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

using WholeEditorPicturesTest = WholeEditorTest;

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
