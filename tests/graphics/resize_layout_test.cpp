/*
 * Tests how IGraphics resizes. The fixture opens the window with a layout function that the
 * graphics calls once on creation and again on each resize, and that function records every size
 * it receives. The first run attaches a corner resize handle, a panel background and a probe
 * tagged 7; later runs only move the background and the probe to the new bounds. Direct Resize
 * calls, dragging and double-clicking the handle, the handle's drawing, and the request sent to a
 * platform window are all checked against sizes clamped between 800x620 and 8192x8192.
 */
#include "graphics_fixture.h"

namespace gfxtest {
namespace {

// A layout like the editor's: creates on the first call, moves on later calls, and records the
// size it saw each time.
class ResizeLayoutTest : public GraphicsFixture
{
protected:
  void SetUp() override
  {
    // 1024x620 is the size the window opens at, and the one the handle's double click restores.
    Open(1024, 620, [this](IGraphics* g) {
      layoutSizes.emplace_back(g->Width(), g->Height());
      const IRECT b = g->GetBounds();
      // An empty control list marks the first run; the corner handle is not counted as a control,
      // so later runs see 2.
      if (g->NControls() == 0)
      {
        // Turned on here so that the layout runs again on every resize, as the first test checks.
        g->SetLayoutOnResize(true);
        // The handle is 20 pixels square in the bottom right corner, drawn translucent normally
        // and black while hovered.
        g->AttachCornerResizer(EUIResizerMode::Size, true, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20);
        g->AttachPanelBackground(IPattern(COLOR_GRAY));
        g->AttachControl(new ProbeControl(b.GetFromRight(100)), 7);
      }
      else
      {
        // Control 0 is the panel background, stretched to the full new bounds.
        g->GetControl(0)->SetTargetAndDrawRECTs(b);
        g->GetControlWithTag(7)->SetTargetAndDrawRECTs(b.GetFromRight(100));
      }
    });
  }

  std::vector<std::pair<int, int>> layoutSizes;
};

TEST_F(ResizeLayoutTest, LayoutRunsOnCreationAndOnEveryResizeWithTheNewSize)
{
  IGraphics& g = *dlg.GetUI();
  ASSERT_EQ(layoutSizes.size(), 1u);
  EXPECT_EQ(g.NControls(), 2); // the corner handle is not counted

  EXPECT_TRUE(g.Resize(900, 700));
  EXPECT_FALSE(g.Resize(900, 700)); // same size: nothing happens
  EXPECT_TRUE(g.Resize(1024, 1240));
  EXPECT_EQ(layoutSizes, (std::vector<std::pair<int, int>>{{1024, 620}, {900, 700}, {1024, 1240}}));
  // dlg.resizes records only the two real changes, not the creation and not the repeated size.
  EXPECT_EQ(dlg.resizes, (std::vector<std::pair<int, int>>{{900, 700}, {1024, 1240}}));
  EXPECT_EQ(g.GetControl(0)->GetRECT(), IRECT(0, 0, 1024, 1240));
  EXPECT_EQ(g.GetControlWithTag(7)->GetRECT(), IRECT(924, 0, 1024, 1240));
  // The handle keeps its 20 pixels at the new corner: 1024 - 20 = 1004 and 1240 - 20 = 1220.
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), IRECT(1004, 1220, 1024, 1240));
  EXPECT_EQ(g.NControls(), 2);
}

TEST_F(ResizeLayoutTest, SizeIsClampedToTheEditorLimits)
{
  struct Case
  {
    int w, h, expectedW, expectedH;
  };
  // Each side is clamped on its own, so 1500x619 becomes 1500x620, 9000x10000 becomes 8192x8192,
  // and -5x0 becomes the minimum.
  const Case cases[] = {
      {799, 619, 800, 620}, {800, 620, 800, 620}, {8192, 8192, 8192, 8192}, {9000, 10000, 8192, 8192},
      {-5, 0, 800, 620},    {1500, 619, 1500, 620}, {1024, 620, 1024, 620},
  };
  IGraphics& g = *dlg.GetUI();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    g.Resize(c.w, c.h);
    EXPECT_EQ(g.Width(), c.expectedW);
    EXPECT_EQ(g.Height(), c.expectedH);
    EXPECT_EQ(g.GetBounds(), IRECT(0, 0, static_cast<float>(c.expectedW), static_cast<float>(c.expectedH)));
    // The layout received the clamped size, not the size that was asked for.
    EXPECT_EQ(layoutSizes.back(), std::make_pair(g.Width(), g.Height()));
  }
}

TEST_F(ResizeLayoutTest, CornerHandleDragFollowsThePointerAndDoubleClickRestoresTheDefault)
{
  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);
  // (1015, 612) lies inside the handle at 1004..1024 by 600..620.
  g.OnMouseMove(1015, 612, IMouseMod());
  EXPECT_EQ(g.GetMouseCursor(), ECursor::SIZENWSE);
  EXPECT_EQ(g.GetCornerResizer()->GetCurrentColor(), COLOR_BLACK); // hover colour

  g.OnMouseDown(1015, 612, left);
  // The size follows the pointer's movement since the press: +200 and +100 give 1224x720.
  g.OnMouseMove(1215, 712, left);
  EXPECT_EQ(g.Width(), 1224);
  EXPECT_EQ(g.Height(), 720);
  g.OnMouseMove(100, 100, left); // far past the minimum
  EXPECT_EQ(g.Width(), 800);
  EXPECT_EQ(g.Height(), 620);
  // +100 and +50 from the press give 1124x670, and the release ends the drag at that size.
  g.OnMouseMove(1115, 662, left);
  g.OnMouseUp(1115, 662, left);
  EXPECT_EQ(g.Width(), 1124);
  EXPECT_EQ(g.Height(), 670);
  // The handle moves with the corner: 1124 - 20 = 1104 and 670 - 20 = 650.
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), IRECT(1104, 650, 1124, 670));
  EXPECT_FALSE(g.GetCornerResizer()->IsDragging());

  Advance(1000);
  // Two clicks on the handle with no time between them make a double click; the Advance before
  // them keeps the first click apart from the drag's release.
  Click(1110, 660);
  Click(1110, 660);
  EXPECT_EQ(g.Width(), 1024);
  EXPECT_EQ(g.Height(), 620);

  g.OnMouseMove(500, 300, IMouseMod());
  EXPECT_EQ(g.GetMouseCursor(), ECursor::ARROW);
  EXPECT_EQ(g.GetCornerResizer()->GetCurrentColor(), COLOR_TRANSLUCENT);
}

TEST_F(ResizeLayoutTest, CornerHandleIsDrawnLastAsATriangleInsetByOnePixel)
{
  IGraphics& g = *dlg.GetUI();
  g.Draw();
  // The handle is the last thing drawn, above the background and the probe.
  const RecordedCall& last = backend->Calls().back();
  ASSERT_EQ(last.kind, RecordedCall::EKind::Fill);
  EXPECT_EQ(last.color, COLOR_TRANSLUCENT);
  // The handle rectangle is 1004..1024 by 600..620, and each triangle corner sits one pixel inside
  // it, giving L 1005, T 601, R 1023, B 619.
  ASSERT_GE(last.path.size(), 3u);
  EXPECT_FLOAT_EQ(last.path[0].v[0], 1005); // (L, B)
  EXPECT_FLOAT_EQ(last.path[0].v[1], 619);
  EXPECT_FLOAT_EQ(last.path[1].v[0], 1023); // (R, T)
  EXPECT_FLOAT_EQ(last.path[1].v[1], 601);
  EXPECT_FLOAT_EQ(last.path[2].v[0], 1023); // (R, B)
  EXPECT_FLOAT_EQ(last.path[2].v[1], 619);
}

TEST_F(ResizeLayoutTest, ResizeFromTheUserAsksTheWindowToFollow)
{
  // A platform window that only records the resize requests it is sent.
  class SizeWindow : public IPlatformWindow
  {
  public:
    IGraphicsBackend* GetBackend() override { return nullptr; }
    void* GetWindowHandle() override { return nullptr; }
    void SetMouseCursor(ECursor) override {}
    void HideMouseCursor(bool, bool) override {}
    void RequestResize(int w, int h) override { requests.emplace_back(w, h); }
    std::vector<std::pair<int, int>> requests;
  };
  auto window = std::make_unique<SizeWindow>();
  SizeWindow* w = window.get();
  IGraphics& g = *dlg.GetUI();
  g.AttachPlatformWindow(std::move(window));

  g.Resize(1000, 700); // from the host: no request back
  // 50000 is clamped to 8192, and only this change from the UI asks the window to follow.
  g.ResizeFromUI(50000, 700);
  EXPECT_EQ(w->requests, (std::vector<std::pair<int, int>>{{8192, 700}}));
}

} // namespace
} // namespace gfxtest
