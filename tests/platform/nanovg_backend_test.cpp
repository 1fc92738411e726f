// The NanoVG drawing back end on a real GL context: shapes, clipping, alpha, text with the embedded
// Roboto faces and the logo, checked by reading the frame's pixels back.
#include <gtest/gtest.h>

#include "framework/platform/NanoVGBackend.h"
#include "framework/platform/X11GLWindow.h"
#include "resources/EmbeddedResources.h"
#include "tests/platform/x_test_support.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace iplug::igraphics {
namespace {

using Rgb = std::array<int, 3>;

// One size serves the window, BeginFrame and ReadPixels, and At indexes the pixels with kWidth.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// IColor takes alpha first, then red, green, blue: kGold is opaque (204, 83) gold-ish RGB 255,
// 204, 83, matching the logo's gold bar.
const IColor kGold(255, 255, 204, 83);
const IColor kBlue(255, 68, 144, 252);

class NanoVGBackendTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Tests are skipped when no X display is available.
    MOKAN_SKIP_WITHOUT_DISPLAY();
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    std::string error;
    // The window must exist before the backend, whose context callback calls MakeCurrent on it.
    mWindow = X11GLWindow::Create(options, mListener, &error);
    ASSERT_NE(mWindow, nullptr) << error;
    // The callback captures this. mWindow is declared before mBackend, so it is destroyed after
    // the backend that calls it.
    mBackend = std::make_unique<NanoVGBackend>([this] { return mWindow->MakeCurrent(); });
    ASSERT_TRUE(mBackend->IsValid());
    // Its RGB must equal kBackground, which every background assertion compares against.
    mBackend->SetClearColor(IColor(255, 10, 16, 10));
  }

  // Draws one frame with draw() and keeps its pixels.
  template <typename Draw>
  void Render(Draw draw)
  {
    // Scale 1 makes one drawing unit one pixel, which the exact pixel checks rely on.
    mBackend->BeginFrame(kWidth, kHeight, 1.f);
    draw(*mBackend);
    mBackend->EndFrame();
    // Pixels are read before the swap, after which the back buffer contents are not defined.
    mPixels = mBackend->ReadPixels(0, 0, kWidth, kHeight);
    mWindow->SwapBuffers();
  }

  Rgb At(int x, int y) const
  {
    // 4 bytes per pixel, alpha dropped: (1, 2) starts at byte (2 * 400 + 1) * 4 = 3204.
    const std::uint8_t* p = &mPixels[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }

  static Rgb Of(const IColor& c) { return {c.R, c.G, c.B}; }

  // True when any pixel of the rectangle differs from the background.
  bool AnyInkIn(int l, int t, int r, int b) const
  {
    // The rectangle is clamped to the frame; right and bottom edges are exclusive.
    for (int y = std::max(0, t); y < std::min(kHeight, b); ++y)
      for (int x = std::max(0, l); x < std::min(kWidth, r); ++x)
        if (At(x, y) != kBackground)
          return true;
    return false;
  }

  bool LoadRoboto()
  {
    bool ok = true;
    // Faces are registered under the name without ".ttf"; once one fails, && skips loading the
    // rest and the result is false.
    for (const char* face : {"Roboto-Regular", "Roboto-Bold"})
    {
      const EmbeddedResource* font = LocateResource((std::string(face) + ".ttf").c_str());
      ok = ok && font && mBackend->LoadFont(face, font->data, static_cast<int>(font->size));
    }
    return ok;
  }

  const Rgb kBackground{10, 16, 10};
  // Declared before the window, which is given it at creation, so it is destroyed after the
  // window.
  mokan::test::RecordingListener mListener;
  std::unique_ptr<X11GLWindow> mWindow;
  std::unique_ptr<NanoVGBackend> mBackend;
  std::vector<std::uint8_t> mPixels;
};

TEST_F(NanoVGBackendTest, FilledShapesCoverTheirAreaExactly)
{
  Render([](NanoVGBackend& g) {
    g.PathClear();
    g.PathRect(IRECT(10, 10, 110, 60));
    g.PathFill(kGold);
    g.PathClear();
    g.PathRoundRect(IRECT(150, 10, 250, 60), 20);
    g.PathFill(kBlue);
    g.PathClear();
    g.PathCircle(320, 40, 20);
    g.PathFill(kGold);
    g.PathClear();
    g.PathMoveTo(10, 200);
    g.PathLineTo(110, 100);
    g.PathLineTo(110, 200);
    g.PathClose();
    g.PathFill(kBlue);
  });
  EXPECT_EQ(At(0, 0), kBackground);
  EXPECT_EQ(At(10, 10), Of(kGold));
  // The rectangle 10..110 covers pixels 10 through 109, so 109 is the last inside and 110 the
  // first outside.
  EXPECT_EQ(At(109, 59), Of(kGold));
  EXPECT_EQ(At(110, 35), kBackground);
  EXPECT_EQ(At(200, 35), Of(kBlue));
  // A corner radius of 20 leaves (151, 11) outside the rounded shape.
  EXPECT_EQ(At(151, 11), kBackground) << "rounded corner";
  EXPECT_EQ(At(320, 40), Of(kGold));
  // 345 is 25 pixels from the centre, beyond the radius of 20.
  EXPECT_EQ(At(345, 40), kBackground);
  EXPECT_EQ(At(100, 190), Of(kBlue)) << "inside the triangle";
  // The diagonal runs from (10, 200) to (110, 100), so at x = 20 it lies at y = 190 and (20, 110)
  // is well above it.
  EXPECT_EQ(At(20, 110), kBackground) << "above its diagonal";
}

TEST_F(NanoVGBackendTest, StrokesAndArcsFollowTheGraphicsLayersAngles)
{
  Render([](NanoVGBackend& g) {
    g.PathClear();
    g.PathMoveTo(10, 100);
    g.PathLineTo(110, 100);
    g.PathStroke(kGold, 2.f, ELineCap::Butt);
    // A quarter arc from 12 o'clock clockwise to 3 o'clock.
    g.PathClear();
    g.PathArc(250, 150, 60, 0.f, 90.f);
    g.PathStroke(kBlue, 4.f, ELineCap::Butt);
  });
  // A 2-pixel stroke centred on y = 100 spans 99 to 101, filling rows 99 and 100; rows 97 and 102
  // stay clear.
  EXPECT_EQ(At(50, 99), Of(kGold));
  EXPECT_EQ(At(50, 100), Of(kGold));
  EXPECT_EQ(At(50, 97), kBackground);
  EXPECT_EQ(At(50, 102), kBackground);
  // 250 + 60 * 0.7071 = 292.4 rounds to 292 and 150 - 42.4 = 107.6 rounds to 108, the midpoint of
  // the quarter arc.
  const int x45 = static_cast<int>(std::lround(250 + 60 * std::sin(M_PI / 4)));
  const int y45 = static_cast<int>(std::lround(150 - 60 * std::cos(M_PI / 4)));
  EXPECT_EQ(At(x45, y45), Of(kBlue)) << "1:30 lies on the arc";
  EXPECT_EQ(At(250, 210), kBackground) << "6 o'clock does not";
  EXPECT_EQ(At(190, 150), kBackground) << "9 o'clock does not";
}

TEST_F(NanoVGBackendTest, ClipAndGlobalAlphaApplyUntilRestored)
{
  Render([](NanoVGBackend& g) {
    g.Save();
    g.SetClipRect(IRECT(0, 0, 50, 50));
    g.PathClear();
    g.PathRect(IRECT(0, 0, 200, 200));
    g.PathFill(kGold);
    // Restore must drop the clip, or the later rectangles would be cut off.
    g.Restore();
    g.Save();
    g.SetGlobalAlpha(0.5f);
    g.PathClear();
    g.PathRect(IRECT(250, 0, 300, 50));
    g.PathFill(COLOR_WHITE);
    g.Restore();
    g.PathClear();
    g.PathRect(IRECT(300, 100, 350, 150));
    g.PathFill(COLOR_WHITE);
  });
  EXPECT_EQ(At(49, 49), Of(kGold));
  EXPECT_EQ(At(60, 60), kBackground) << "outside the clip";
  const Rgb half = At(275, 25);
  // Half-alpha white over the background gives (255 + 10) / 2 = 132 red and 135 green, with 2
  // allowed for rounding.
  EXPECT_NEAR(half[0], (255 + 10) / 2, 2);
  EXPECT_NEAR(half[1], (255 + 16) / 2, 2);
  EXPECT_EQ(At(325, 125), Of(COLOR_WHITE)) << "alpha restored";
}

TEST_F(NanoVGBackendTest, TextIsDrawnWithTheEmbeddedRobotoInsideItsMeasuredBounds)
{
  ASSERT_TRUE(LoadRoboto());
  EXPECT_TRUE(mBackend->HasFont("Roboto-Regular"));
  EXPECT_TRUE(mBackend->HasFont("Roboto-Bold"));
  EXPECT_FALSE(mBackend->HasFont("Roboto-Italic"));

  const IText regular(44.f, COLOR_WHITE, "Roboto-Regular", EAlign::Near, EVAlign::Top);
  const IText bold = regular.WithFont("Roboto-Bold");
  // MeasureText returns the bounds the text would cover when drawn at that anchor, later checked
  // against the ink.
  const IRECT regularBounds = mBackend->MeasureText(regular, 20, 20, "MOKAN");
  const IRECT boldBounds = mBackend->MeasureText(bold, 20, 120, "MOKAN");
  EXPECT_GT(boldBounds.W(), regularBounds.W()) << "the bold face is a different, wider face";
  EXPECT_NEAR(regularBounds.L, 20.f, 1.f);
  EXPECT_GT(regularBounds.W(), 100.f);
  EXPECT_LT(regularBounds.W(), 200.f);

  Render([&](NanoVGBackend& g) {
    g.DrawText(regular, 20, 20, "MOKAN");
    g.DrawText(bold, 20, 120, "MOKAN");
  });
  const IRECT r = regularBounds;
  EXPECT_TRUE(AnyInkIn(static_cast<int>(r.L), static_cast<int>(r.T), static_cast<int>(r.R), static_cast<int>(r.B)));
  // The 2-pixel margins leave room for antialiased edges.
  EXPECT_FALSE(AnyInkIn(0, 0, kWidth, static_cast<int>(r.T) - 2)) << "nothing above the text";
  // Stops at row 110 so the bold line drawn at 120 is not counted.
  EXPECT_FALSE(AnyInkIn(static_cast<int>(r.R) + 2, 0, kWidth, 110)) << "nothing right of the text";
  EXPECT_TRUE(AnyInkIn(static_cast<int>(boldBounds.L), static_cast<int>(boldBounds.T),
                       static_cast<int>(boldBounds.R), static_cast<int>(boldBounds.B)));
}

TEST_F(NanoVGBackendTest, TextAnchorsFollowTheAlignment)
{
  ASSERT_TRUE(LoadRoboto());
  // Far and Bottom put the text's right and bottom edges at the anchor; Center and Middle centre
  // it on the anchor, so ink must appear on both sides of (300, 200).
  const IText farBottom(20.f, COLOR_WHITE, "Roboto-Regular", EAlign::Far, EVAlign::Bottom);
  const IText centreMiddle(20.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  Render([&](NanoVGBackend& g) {
    g.DrawText(farBottom, 200, 100, "HIT");
    g.DrawText(centreMiddle, 300, 200, "HIT");
  });
  EXPECT_TRUE(AnyInkIn(150, 70, 200, 100));
  EXPECT_FALSE(AnyInkIn(200, 0, 260, 150)) << "far alignment: nothing right of the anchor";
  EXPECT_FALSE(AnyInkIn(0, 101, 260, 170)) << "bottom alignment: nothing below the anchor";
  EXPECT_TRUE(AnyInkIn(270, 190, 300, 200));
  EXPECT_TRUE(AnyInkIn(300, 200, 330, 210));
}

TEST_F(NanoVGBackendTest, AnUnknownFaceFallsBackToTheFirstLoadedOne)
{
  const IText unknown(30.f, COLOR_WHITE, "NoSuchFace", EAlign::Near, EVAlign::Top);
  Render([&](NanoVGBackend& g) { g.DrawText(unknown, 10, 10, "VOLUME"); });
  // With no face loaded there is nothing to fall back to, so the text is skipped rather than
  // drawn.
  EXPECT_FALSE(AnyInkIn(0, 0, kWidth, kHeight)) << "no face at all: nothing to draw with";

  ASSERT_TRUE(LoadRoboto());
  const IRECT fallback = mBackend->MeasureText(unknown, 10, 10, "VOLUME");
  const IRECT regular = mBackend->MeasureText(unknown.WithFont("Roboto-Regular"), 10, 10, "VOLUME");
  // LoadRoboto loads Roboto-Regular first, so the unknown face must measure exactly like it.
  EXPECT_EQ(fallback, regular);
  Render([&](NanoVGBackend& g) { g.DrawText(unknown, 10, 10, "VOLUME"); });
  EXPECT_TRUE(AnyInkIn(0, 0, kWidth, kHeight));
}

TEST_F(NanoVGBackendTest, TheLogoIsDrawnPixelForPixel)
{
  const EmbeddedResource* logo = LocateResource("logo.png");
  ASSERT_NE(logo, nullptr);
  int width = 0, height = 0;
  const int image = mBackend->CreateImage(logo->data, static_cast<int>(logo->size), width, height);
  // A valid image gets a handle above 0 and reports its size.
  ASSERT_GT(image, 0);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 80);

  const unsigned char garbage[] = {1, 2, 3, 4, 5};
  int w = -1, h = -1;
  // Undecodable bytes give handle 0 and reset the size outputs, as w shows.
  EXPECT_EQ(mBackend->CreateImage(garbage, sizeof(garbage), w, h), 0);
  EXPECT_EQ(w, 0);

  // Drawn at its natural 80 by 80 at (300, 200), so logo pixel (65, 20) lands at frame pixel (365,
  // 220), matching the colours read from the PNG itself.
  Render([&](NanoVGBackend& g) { g.DrawImage(image, 300, 200, 80, 80, IRECT(300, 200, 380, 280), 1.f); });
  EXPECT_EQ(At(300 + 65, 200 + 20), Of(kBlue));
  EXPECT_EQ(At(300 + 17, 200 + 58), Of(kGold));
  EXPECT_EQ(At(300 + 40, 200 + 8), (Rgb{34, 45, 66}));
  // The transparent corner lets the background show through.
  EXPECT_EQ(At(300, 200), kBackground) << "transparent corner";
  mBackend->DeleteImage(image);
}

// Lines gathered into one stroke must draw what one stroke per line draws,
// whatever comes between them: crossing translucent lines, neighbouring
// columns, other shapes, alpha, clips, text, a path stroked twice.
TEST_F(NanoVGBackendTest, GatheredLinesDrawWhatOneStrokePerLineDraws)
{
  ASSERT_TRUE(LoadRoboto());
  // Each call builds and strokes its own one-segment path.
  auto line = [](IGraphicsBackend& b, const IColor& c, float x1, float y1, float x2, float y2, float w = 1.f) {
    b.PathClear();
    b.PathMoveTo(x1, y1);
    b.PathLineTo(x2, y2);
    b.PathStroke(c, w, ELineCap::Butt);
  };
  auto scene = [&](IGraphicsBackend& b) {
    const IColor faint = kGold.WithAlpha(90);
    for (int c = 0; c < 120; ++c) // columns, as a waveform draws them
      line(b, faint, 20.5f + c, 40.f, 20.5f + c, 120.f);
    for (int c = 0; c < 120; ++c)
      line(b, kBlue, 20.5f + c, 80.f - (c % 17), 20.5f + c, 80.f + (c % 11));
    line(b, faint, 200, 20, 300, 120, 3.f); // a cross of translucent lines
    line(b, faint, 200, 120, 300, 20, 3.f);
    line(b, faint, 250, 20, 250, 120, 2.f);
    line(b, faint, 150.5f, 150, 150.5f, 200); // the same line twice in a row
    line(b, faint, 150.5f, 150, 150.5f, 200);
    b.SetGlobalAlpha(0.5f);
    line(b, kGold, 160.5f, 150, 160.5f, 200);
    b.SetGlobalAlpha(1.f);
    line(b, kGold, 161.5f, 150, 161.5f, 200);
    b.PathClear();
    b.PathRect(IRECT(170, 150, 190, 170));
    b.PathFill(faint);
    line(b, kBlue, 171.5f, 140, 171.5f, 180);
    b.Save();
    b.SetClipRect(IRECT(0, 210, 100, 260));
    for (int c = 0; c < 60; ++c)
      line(b, kBlue, 50.5f + c, 205.f, 50.5f + c, 270.f);
    b.Restore();
    line(b, kGold, 120, 230, 200, 230, 1.5f);
    b.DrawText(IText(14.f, kGold, "Roboto-Regular"), 210, 230, "after the lines");
    line(b, kGold, 210, 240, 300, 240, 1.5f);
    // A line stroked, then stroked again in another colour without a new path.
    b.PathClear();
    b.PathMoveTo(320.5f, 150);
    b.PathLineTo(320.5f, 250);
    b.PathStroke(faint, 1.f, ELineCap::Butt);
    b.PathStroke(kBlue.WithAlpha(90), 1.f, ELineCap::Butt);
  };
  // The same scene is drawn once per line and once gathered; every byte of the two frames must
  // match, alpha included.
  mBackend->SetLineGathering(false);
  Render(scene);
  const std::vector<std::uint8_t> strokePerLine = mPixels;
  mBackend->SetLineGathering(true);
  Render(scene);
  ASSERT_EQ(mPixels.size(), strokePerLine.size());
  int differing = 0;
  for (size_t i = 0; i < mPixels.size(); ++i)
    differing += mPixels[i] != strokePerLine[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
  // Guards against both frames being empty, which would also compare equal.
  EXPECT_TRUE(AnyInkIn(20, 40, 140, 120));
  EXPECT_FALSE(AnyInkIn(0, 262, 40, 300)) << "the clip held for the gathered columns";
}

} // namespace
} // namespace iplug::igraphics
