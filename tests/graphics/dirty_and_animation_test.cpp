#include "graphics_fixture.h"

#include <array>
#include <functional>
#include <vector>

namespace gfxtest {
namespace {

class DirtyTest : public GraphicsFixture
{
protected:
  void SetUp() override
  {
    Open();
    control = Attach(new ProbeControl(IRECT(10, 10, 110, 110), kParamPercent, [this](IControl*) { ++actions; }));
    peer = Attach(new ProbeControl(IRECT(200, 10, 300, 110), kParamPercent, [this](IControl*) { ++peerActions; }));
    dlg.GetUI()->ProcessFrame(); // settle the first frame
    dlg.sends.clear();
  }

  ProbeControl* control = nullptr;
  ProbeControl* peer = nullptr;
  int actions = 0;
  int peerActions = 0;
};

TEST_F(DirtyTest, RedrawOnlyRunsNoActionAndWritesNoParameter)
{
  control->SetValue(0.9);
  control->SetDirty(false);

  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(dlg.sends.empty());
  EXPECT_DOUBLE_EQ(dlg.GetParam(kParamPercent)->Value(), 50.0);
  EXPECT_DOUBLE_EQ(peer->GetValue(), 0.5);
  EXPECT_TRUE(control->IsDirty());
}

TEST_F(DirtyTest, UserChangeSendsValueUpdatesPeersThenRunsAction)
{
  control->SetValue(0.9);
  control->SetDirty(true);

  ASSERT_EQ(dlg.sends.size(), 1u);
  EXPECT_EQ(dlg.sends[0].idx, kParamPercent);
  EXPECT_DOUBLE_EQ(dlg.sends[0].normalized, 0.9);
  EXPECT_DOUBLE_EQ(dlg.GetParam(kParamPercent)->Value(), 90.0);
  EXPECT_EQ(actions, 1);
  EXPECT_DOUBLE_EQ(peer->GetValue(), 0.9);
  EXPECT_EQ(peerActions, 0);
  EXPECT_TRUE(peer->IsDirty());
}

TEST_F(DirtyTest, FrameIsDrawnOnlyWhenSomethingIsDirty)
{
  IGraphics& g = *dlg.GetUI();
  const int framesBefore = backend->FramesBegun();
  EXPECT_FALSE(g.ProcessFrame());
  EXPECT_EQ(backend->FramesBegun(), framesBefore);

  peer->SetDirty(false);
  EXPECT_TRUE(g.ProcessFrame());
  EXPECT_EQ(backend->FramesBegun(), framesBefore + 1);
  EXPECT_EQ(backend->FramesEnded(), framesBefore + 1);
  EXPECT_FALSE(g.IsDirty());
  EXPECT_FALSE(g.ProcessFrame());
}

TEST_F(DirtyTest, EachControlIsClippedToItsRectangleRoundedOutward)
{
  class Overdraw : public IControl
  {
  public:
    using IControl::IControl;
    void Draw(IGraphics& g) override { g.FillRect(COLOR_RED, GetRECT().GetPadded(20)); }
  };
  Attach(new Overdraw(IRECT(400.4f, 20.6f, 500.2f, 60.5f)));
  dlg.GetUI()->Draw();

  const RecordedCall& fill = backend->Calls().back();
  ASSERT_EQ(fill.kind, RecordedCall::EKind::Fill);
  EXPECT_TRUE(fill.clipped);
  EXPECT_EQ(fill.clip, IRECT(400, 20, 501, 61));
}

// With a back end that keeps its last frame, a frame draws again only the
// parts of the window that changed: every control over such a part, clipped
// to it, and nothing else. Whatever could have changed elsewhere (a resize,
// an overlay, a control that moved) makes the frame whole again.
TEST_F(DirtyTest, AFrameDrawsAgainOnlyThePartsThatChanged)
{
  IGraphics& g = *dlg.GetUI();
  // Fills its rectangle, so the recording shows where it was drawn and clipped.
  auto fill = [](ILambdaControl*, IGraphics& gr, IRECT& r) { gr.FillRect(COLOR_RED, r); };
  auto* over = Attach(new ILambdaControl(IRECT(50, 50, 250, 90), fill));
  auto* wide = Attach(new ProbeControl(IRECT(0, 300, 1024, 620)));
  backend->SetKeepsFrames(true);
  g.Draw();

  auto frame = [&](const std::function<void()>& change) {
    const int controlDraws = control->draws, peerDraws = peer->draws, wideDraws = wide->draws;
    change();
    EXPECT_TRUE(g.ProcessFrame());
    EXPECT_EQ(g.GetLastFrameAreas(), backend->FrameAreas());
    return std::array<int, 3>{control->draws - controlDraws, peer->draws - peerDraws, wide->draws - wideDraws};
  };
  using Areas = std::vector<IRECT>;

  // Part of one control, rounded outward to whole pixels: only that control.
  EXPECT_EQ(frame([&] { control->SetDirtyArea(IRECT(20.5f, 20.5f, 30.2f, 40.f)); }), (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ(backend->FrameAreas(), (Areas{IRECT(20, 20, 31, 40)}));
  EXPECT_EQ(backend->CountCalls(RecordedCall::EKind::Fill), 0) << "the control above lies elsewhere";

  // A part under another control: that one is drawn too, clipped to the part.
  EXPECT_EQ(frame([&] { control->SetDirtyArea(IRECT(60, 60, 70, 70)); }), (std::array<int, 3>{1, 0, 0}));
  ASSERT_EQ(backend->CountCalls(RecordedCall::EKind::Fill), 1);
  EXPECT_EQ(backend->Calls().back().clip, IRECT(60, 60, 70, 70));

  // Areas add up on a control until it is drawn; parts that touch are drawn as one.
  frame([&] {
    control->SetDirtyArea(IRECT(20, 20, 30, 30));
    control->SetDirtyArea(IRECT(30, 20, 40, 30));
    peer->SetDirtyArea(IRECT(210, 20, 220, 30));
  });
  EXPECT_EQ(backend->FrameAreas(), (Areas{IRECT(20, 20, 40, 30), IRECT(210, 20, 220, 30)}));

  // A whole small control is a part too; its area after a whole redraw is its rectangle.
  EXPECT_EQ(frame([&] { peer->SetDirty(false); }), (std::array<int, 3>{0, 1, 0}));
  EXPECT_EQ(backend->FrameAreas(), (Areas{IRECT(200, 10, 300, 110)}));
  // Once drawn, nothing is dirty: no frame.
  EXPECT_FALSE(g.ProcessFrame());

  // Whole frames: most of the window changed, everything is dirty, or a control moved.
  EXPECT_EQ(frame([&] { wide->SetDirty(false); }), (std::array<int, 3>{1, 1, 1}));
  EXPECT_TRUE(backend->FrameAreas().empty());
  EXPECT_EQ(frame([&] { g.SetAllControlsDirty(); }), (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(frame([&] { over->SetTargetAndDrawRECTs(IRECT(50, 50, 260, 90)); }), (std::array<int, 3>{1, 1, 1}));
  // A hidden control's part is drawn again without it (what lay beneath shows).
  EXPECT_EQ(frame([&] { control->Hide(true); }), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(backend->FrameAreas(), (Areas{IRECT(10, 10, 110, 110)}));
  ASSERT_EQ(backend->CountCalls(RecordedCall::EKind::Fill), 1);
  EXPECT_EQ(backend->Calls().back().clip, IRECT(50, 50, 110, 90));

  // A back end that shows each frame anew gets whole frames only.
  backend->SetKeepsFrames(false);
  EXPECT_EQ(frame([&] { peer->SetDirtyArea(IRECT(210, 20, 220, 30)); }), (std::array<int, 3>{0, 1, 1}));
  EXPECT_TRUE(backend->FrameAreas().empty());
}

TEST_F(DirtyTest, ButtonClickAnimationEndsAfterItsDurationAndResetsTheValue)
{
  IGraphics& g = *dlg.GetUI();
  int clicks = 0;
  class Button : public IButtonControlBase
  {
  public:
    using IButtonControlBase::IButtonControlBase;
    void Draw(IGraphics&) override {}
  };
  auto* button = Attach(new Button(IRECT(500, 300, 560, 330), [&clicks](IControl* c) {
    ++clicks;
    DefaultClickActionFunc(c);
  }));

  Click(510, 310);
  EXPECT_EQ(clicks, 1);
  EXPECT_DOUBLE_EQ(button->GetValue(), 1.0);
  EXPECT_TRUE(button->IsAnimating());

  Advance(40); // 70 ms after the press
  g.ProcessFrame();
  EXPECT_DOUBLE_EQ(button->GetValue(), 1.0);
  EXPECT_NEAR(button->GetAnimationProgress(), 0.7, 1e-9);

  Advance(30); // 100 ms
  g.ProcessFrame();
  EXPECT_FALSE(button->IsAnimating());
  EXPECT_DOUBLE_EQ(button->GetValue(), 0.0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(DirtyTest, ButtonWithoutAnimationStaysPressedAndDoubleClickIsASecondPress)
{
  int clicks = 0;
  auto* button = Attach(new IVButtonControl(IRECT(500, 300, 660, 334), [&clicks](IControl*) { ++clicks; }, "LOAD"));
  Click(510, 310);
  Click(510, 310);
  EXPECT_EQ(clicks, 2);
  EXPECT_DOUBLE_EQ(button->GetValue(), 1.0);
  EXPECT_FALSE(button->IsAnimating());
}

TEST_F(DirtyTest, DisabledStockControlsDrawDimmedCustomDrawingDoesNot)
{
  auto* panel = Attach(new IPanelControl(IRECT(600, 400, 700, 500), COLOR_BLUE));
  auto* lambda = Attach(new ILambdaControl(IRECT(700, 400, 800, 500), [](ILambdaControl*, IGraphics& g, IRECT& r) {
    g.FillRect(COLOR_GREEN, r);
  }));
  panel->SetDisabled(true);
  lambda->SetDisabled(true);
  dlg.GetUI()->Draw();

  float panelAlpha = -1.f;
  float lambdaAlpha = -1.f;
  for (const RecordedCall& c : backend->Calls())
  {
    if (c.kind != RecordedCall::EKind::Fill) continue;
    if (c.color == COLOR_BLUE) panelAlpha = c.alpha;
    if (c.color == COLOR_GREEN) lambdaAlpha = c.alpha;
  }
  EXPECT_FLOAT_EQ(panelAlpha, 0.25f);
  EXPECT_FLOAT_EQ(lambdaAlpha, 1.f);
}

} // namespace
} // namespace gfxtest
