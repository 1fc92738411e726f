/*
 * Checks how mouse and drop events are routed among controls. The fixture opens an editor and
 * attaches a 400 x 400 probe (tag 1), then a 200 x 200 probe (tag 2) over its middle. At a point
 * covered by both, the later-attached probe gets the events. Tests send events through IGraphics
 * and compare each probe's event log. They use Click and Advance from the base fixture to space
 * presses in time, so presses do or do not pair into double clicks.
 */
#include "graphics_fixture.h"

namespace gfxtest {
namespace {

class EventDispatchTest : public GraphicsFixture
{
protected:
  void SetUp() override
  {
    Open();
    bottom = Attach(new ProbeControl(IRECT(0, 0, 400, 400)), 1);
    top = Attach(new ProbeControl(IRECT(100, 100, 300, 300)), 2);
  }

  ProbeControl* bottom = nullptr;
  ProbeControl* top = nullptr;
};

TEST_F(EventDispatchTest, TopmostTargetControlTakesPressesAndDrops)
{
  struct Case
  {
    const char* name;
    std::function<void(ProbeControl&)> setState;
    bool topGetsIt;
  };
  // Each state except "enabled" makes the top probe transparent to the press and the drop, so the
  // bottom probe takes both.
  const Case cases[] = {
      {"enabled", [](ProbeControl&) {}, true},
      {"disabled", [](ProbeControl& c) { c.SetDisabled(true); }, false},
      {"ignores mouse", [](ProbeControl& c) { c.SetIgnoreMouse(true); }, false},
      {"hidden", [](ProbeControl& c) { c.Hide(true); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's probes, so logs and all three states are reset before each
    // case applies its own.
    top->events.clear();
    bottom->events.clear();
    top->SetDisabled(false);
    top->SetIgnoreMouse(false);
    top->Hide(false);
    c.setState(*top);

    IGraphics& g = *dlg.GetUI();
    EXPECT_EQ(g.GetMouseControl(150, 150), c.topGetsIt ? top : bottom);
    Click(150, 150);
    EXPECT_TRUE(g.OnDrop("/tmp/a.wav", 150, 150));
    // Moves the clock well past the double-click window, so the next case's press is a plain
    // press.
    Advance(1000);

    ProbeControl* taker = c.topGetsIt ? top : bottom;
    ProbeControl* other = c.topGetsIt ? bottom : top;
    EXPECT_EQ(taker->Count("down"), 1);
    EXPECT_EQ(taker->Count("drop"), 1);
    EXPECT_EQ(other->Count("down"), 0);
    EXPECT_EQ(other->Count("drop"), 0);
  }
}

TEST_F(EventDispatchTest, PointOutsideEveryControlReachesNobody)
{
  IGraphics& g = *dlg.GetUI();
  EXPECT_EQ(g.GetMouseControl(500, 500), nullptr);
  // A drop that no control takes returns false.
  EXPECT_FALSE(g.OnDrop("/tmp/a.wav", 500, 500));
  Click(500, 500);
  EXPECT_TRUE(top->events.empty());
  EXPECT_TRUE(bottom->events.empty());
}

TEST_F(EventDispatchTest, RectangleEdgesAreHalfOpen)
{
  IGraphics& g = *dlg.GetUI();
  EXPECT_EQ(g.GetMouseControl(100, 100), top);
  // Left and top edges are inside a rectangle, right and bottom edges are not: x = 300 falls to
  // the bottom probe, while 299.9 is still inside the top one.
  EXPECT_EQ(g.GetMouseControl(300, 150), bottom); // right edge belongs to the neighbour
  EXPECT_EQ(g.GetMouseControl(299.9f, 299.9f), top);
}

TEST_F(EventDispatchTest, CapturedControlGetsDragsWithDeltasOutsideItsRectangle)
{
  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);
  g.OnMouseDown(150, 150, left);
  g.OnMouseMove(160, 145, left);
  g.OnMouseMove(390, 20, left); // far outside the top control, over the bottom one
  g.OnMouseMove(390, 20, left); // no movement: no drag
  g.OnMouseMove(-50, 700, left); // outside the window
  g.OnMouseUp(-50, 700, left);

  EXPECT_EQ(top->events, (std::vector<std::string>{"down", "drag", "drag", "drag", "up"}));
  ASSERT_EQ(top->deltas.size(), 3u);
  // Deltas are taken from the previous move: (160-150, 145-150) = (10, -5), then (390-160, 20-145)
  // = (230, -125), then (-50-390, 700-20) = (-440, 680).
  EXPECT_EQ(top->deltas[0], std::make_pair(10.f, -5.f));
  EXPECT_EQ(top->deltas[1], std::make_pair(230.f, -125.f));
  EXPECT_EQ(top->deltas[2], std::make_pair(-440.f, 680.f));
  EXPECT_EQ(bottom->Count("drag"), 0);
  EXPECT_EQ(bottom->Count("over"), 0);
  // The release ends the capture.
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(EventDispatchTest, DoubleClickSequenceAndLimits)
{
  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);

  // Two quick presses at one spot: Down, Up, DblClick, Up. A third press starts again.
  Click(150, 150);
  // Within the time and distance limits of the first press, so this press arrives as a double
  // click.
  Click(151, 151);
  // Pairing starts over after a double click, so this third press is a plain down.
  Click(151, 151);
  std::vector<std::string> presses;
  for (const std::string& e : top->events)
    if (e != "over") presses.push_back(e); // mouse-over is re-evaluated after each release
  EXPECT_EQ(presses, (std::vector<std::string>{"down", "up", "dbl", "up", "down", "up"}));

  // Too slow, too far, or on another control: plain presses.
  top->events.clear();
  Advance(1000);
  g.OnMouseDown(150, 150, left);
  g.OnMouseUp(150, 150, left);
  // One millisecond past the double-click time.
  Advance(IGraphics::kDoubleClickMs + 1);
  g.OnMouseDown(150, 150, left);
  g.OnMouseUp(150, 150, left);
  Advance(50);
  // One pixel past the double-click distance. The release at 150 does not affect pairing, which
  // looks only at presses.
  g.OnMouseDown(150 + IGraphics::kDoubleClickDistance + 1, 150, left);
  g.OnMouseUp(150, 150, left);
  EXPECT_EQ(top->Count("dbl"), 0);
  EXPECT_EQ(top->Count("down"), 3);

  Advance(1000);
  g.OnMouseDown(299, 150, left);
  g.OnMouseUp(299, 150, left);
  Advance(50);
  // Within time and distance, but on another control, so no double click is formed.
  g.OnMouseDown(301, 150, left); // 2 px away but on the bottom control
  g.OnMouseUp(301, 150, left);
  EXPECT_EQ(bottom->Count("down"), 1);
  EXPECT_EQ(bottom->Count("dbl"), 0);
}

TEST_F(EventDispatchTest, MouseOverOnEveryMoveAndOutOnceOnLeaving)
{
  IGraphics& g = *dlg.GetUI();
  g.OnMouseMove(150, 150, IMouseMod());
  g.OnMouseMove(151, 150, IMouseMod());
  g.OnMouseMove(152, 150, IMouseMod());
  EXPECT_EQ(top->Count("over"), 3);
  EXPECT_TRUE(top->GetMouseIsOver());

  g.OnMouseMove(350, 350, IMouseMod()); // onto the bottom control
  g.OnMouseMove(351, 350, IMouseMod());
  // Leaving the top probe sends one out; moving on within the bottom probe sends over events but
  // no further outs.
  EXPECT_EQ(top->Count("out"), 1);
  EXPECT_FALSE(top->GetMouseIsOver());
  EXPECT_EQ(bottom->Count("over"), 2);

  // Leaving the window sends out to the control under the pointer.
  g.OnMouseOut(); // left the window
  EXPECT_EQ(bottom->Count("out"), 1);
  EXPECT_FALSE(bottom->GetMouseIsOver());
}

TEST_F(EventDispatchTest, DisabledControlGetsNoHoverAndIsLeftWhenDisabled)
{
  IGraphics& g = *dlg.GetUI();
  g.OnMouseMove(150, 150, IMouseMod());
  ASSERT_TRUE(top->GetMouseIsOver());

  top->SetDisabled(true);
  // Disabling clears the hover at once, without waiting for a move.
  EXPECT_FALSE(top->GetMouseIsOver());
  top->events.clear();
  g.OnMouseMove(151, 150, IMouseMod());
  EXPECT_EQ(top->Count("over"), 0);
  EXPECT_EQ(bottom->Count("over"), 1);
}

TEST_F(EventDispatchTest, WheelGoesToTheControlUnderThePointer)
{
  IGraphics& g = *dlg.GetUI();
  g.OnMouseWheel(150, 150, IMouseMod(), 1.f);
  g.OnMouseWheel(350, 350, IMouseMod(), -1.f);
  EXPECT_EQ(top->Count("wheel"), 1);
  EXPECT_EQ(bottom->Count("wheel"), 1);
}

TEST_F(EventDispatchTest, PressOnParameterControlIsOneGestureUntilRelease)
{
  IGraphics& g = *dlg.GetUI();
  auto* bound = Attach(new ProbeControl(IRECT(500, 0, 600, 100), kParamTime));
  g.OnMouseDown(550, 50, IMouseMod(true));
  g.OnMouseMove(550, 40, IMouseMod(true));
  // The press and the drag on the kParamTime control (index 2) open a single gesture; it closes
  // only on release.
  EXPECT_EQ(dlg.gestures, (std::vector<std::string>{"begin 2"}));
  g.OnMouseUp(550, 40, IMouseMod(true));
  EXPECT_EQ(dlg.gestures, (std::vector<std::string>{"begin 2", "end 2"}));
  EXPECT_EQ(bound->Count("up"), 1);

  // Controls without a parameter open no gesture.
  dlg.gestures.clear();
  // Keeps the next click from pairing with the previous press.
  Advance(1000);
  Click(150, 150);
  EXPECT_TRUE(dlg.gestures.empty());
}

TEST(ControlDefaults, DefaultDropIsSwallowedByTheControlAndRefused)
{
  class Plain : public IControl
  {
  public:
    using IControl::IControl;
    void Draw(IGraphics&) override {}
  };
  // Builds its own delegate without the fixture; OpenHeadless needs a graphics factory to return
  // an editor.
  TestDelegate dlg;
  dlg.mMakeGraphicsFunc = [&dlg] { return MakeGraphics(dlg, 1024, 620); };
  IGraphics* g = dlg.OpenHeadless();
  ASSERT_NE(g, nullptr);
  auto* beneath = new ProbeControl(IRECT(0, 0, 100, 100));
  g->AttachControl(beneath);
  g->AttachControl(new Plain(IRECT(0, 0, 50, 50)));

  // Plain keeps IControl's default and does not accept drops, yet the point is inside it.
  EXPECT_FALSE(g->CanDrop(10, 10));
  // Plain lies over the probe at this point, so the probe never sees the drop.
  EXPECT_FALSE(g->OnDrop("/tmp/x.wav", 10, 10)) << "kept from the control beneath, and refused";
  EXPECT_EQ(beneath->Count("drop"), 0);
  // At (80, 80) only the probe is hit, and it accepts.
  EXPECT_TRUE(g->CanDrop(80, 80));
  EXPECT_TRUE(g->OnDrop("/tmp/x.wav", 80, 80));
  EXPECT_EQ(beneath->Count("drop"), 1);
}

} // namespace
} // namespace gfxtest
