#include "graphics_fixture.h"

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
