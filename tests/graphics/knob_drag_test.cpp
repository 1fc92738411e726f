/*
 * Checks how vector controls turn pointer input into parameter values: knob drags and wheel steps,
 * enumeration snapping, double-click reset, label and value layout, slider jumps and tab
 * selection. MakeKnob opens an editor and attaches a knob whose drag bounds are its whole 100 x
 * 140 rectangle. Drag presses at that rectangle's centre, (150, 170), moves once, releases, and
 * then advances the clock a second so the next press is not a double click. Most expected values
 * are worked from the drag height and the parameter ranges set up in TestDelegate.
 */
#include "graphics_fixture.h"

namespace gfxtest {
namespace {

// A knob 100 wide and 140 high without label or value: its widget, and so its drag bounds,
// is the whole rectangle, 100 x 140 px.
IVStyle PlainStyle() { return DEFAULT_STYLE.WithShowLabel(false).WithShowValue(false).WithDrawShadows(false); }

class KnobDragTest : public GraphicsFixture
{
protected:
  IVKnobControl* MakeKnob(int paramIdx)
  {
    Open();
    auto* knob = Attach(new IVKnobControl(IRECT(100, 100, 200, 240), paramIdx, "", PlainStyle(), false, false));
    // The drag arithmetic below assumes a drag height of 140 px, which holds only if the bounds
    // are the full rectangle.
    EXPECT_EQ(knob->GetKnobDragBounds(), IRECT(100, 100, 200, 240));
    return knob;
  }

  // Press in the middle, move by (dx, dy) in one step, release.
  void Drag(float dx, float dy, const IMouseMod& mod = IMouseMod(true))
  {
    IGraphics& g = *dlg.GetUI();
    g.OnMouseDown(150, 170, mod);
    g.OnMouseMove(150 + dx, 170 + dy, mod);
    g.OnMouseUp(150 + dx, 170 + dy, mod);
    Advance(1000);
  }
};

struct DragCase
{
  const char* name;
  double startPercent;
  float dy;
  bool fine;
  double expectedPercent;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const DragCase& c, std::ostream* os)
{
  *os << c.name;
}

class KnobDragArithmetic : public KnobDragTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(KnobDragArithmetic, MovesByHeightOverGearing)
{
  const DragCase& c = GetParam();
  // Set before the knob is made, so the knob starts at this value.
  dlg.GetParam(kParamPercent)->Set(c.startPercent);
  IVKnobControl* knob = MakeKnob(kParamPercent);
  // The third IMouseMod flag selects the fine drag.
  Drag(0, c.dy, IMouseMod(true, false, c.fine));
  EXPECT_NEAR(dlg.GetParam(kParamPercent)->Value(), c.expectedPercent, 1e-6);
  EXPECT_NEAR(knob->GetValue(), c.expectedPercent / 100.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KnobDragArithmetic,
    ::testing::Values(
        // gearing 4: the full height (140 px) sweeps a quarter of the range
        DragCase{"up_full_height", 50, -140, false, 75},
        DragCase{"down_full_height", 50, 140, false, 25},
        DragCase{"up_14px", 0, -14, false, 2.5},
        // fine: ten times slower
        DragCase{"fine_up_full_height", 50, -140, true, 52.5},
        // clamped at both ends
        DragCase{"clamp_top", 90, -560, false, 100},
        DragCase{"clamp_bottom", 10, 560, false, 0}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(KnobDragTest, DragPushesEveryMoveInsideOneGesture)
{
  MakeKnob(kParamPercent);
  IGraphics& g = *dlg.GetUI();
  g.OnMouseDown(150, 170, IMouseMod(true));
  // The cursor is hidden while the knob is pressed and shown again on release.
  EXPECT_TRUE(g.IsCursorHidden());
  g.OnMouseMove(150, 156, IMouseMod(true));
  g.OnMouseMove(150, 142, IMouseMod(true));
  g.OnMouseUp(150, 142, IMouseMod(true));
  EXPECT_FALSE(g.IsCursorHidden());

  ASSERT_EQ(dlg.sends.size(), 2u);
  // Each 14 px move adds 2.5 %: 50 to 52.5 (0.525), then to 55 (0.55). There is one send per move
  // and one gesture for the whole drag.
  EXPECT_NEAR(dlg.sends[0].normalized, 0.525, 1e-9);
  EXPECT_NEAR(dlg.sends[1].normalized, 0.55, 1e-9);
  EXPECT_EQ(dlg.gestures, (std::vector<std::string>{"begin 0", "end 0"}));
}

TEST_F(KnobDragTest, EnumerationSnapsToItsStepsWhileTheDragAccumulates)
{
  // "1" (index 2 of 0..4). One item is a quarter of the range = a full drag height at gearing 4.
  IVKnobControl* knob = MakeKnob(kParamLength);
  IGraphics& g = *dlg.GetUI();
  g.OnMouseDown(150, 170, IMouseMod(true));
  std::vector<int> seen;
  for (int i = 0; i < 10; ++i)
  {
    // Each move adds 0.2 of an item to the accumulated position, and the stored index is that
    // position rounded.
    g.OnMouseMove(150, 170 - 28.f * (i + 1), IMouseMod(true)); // 28 px = 1/20 of the range
    seen.push_back(dlg.GetParam(kParamLength)->Int());
  }
  // 170 - 10 * 28 = -110, the last move's point; 280 px is two items, so the knob ends at index 4,
  // normalised 1.0.
  g.OnMouseUp(150, -110, IMouseMod(true));
  // Rounds to the nearest item: 2.2 -> 2, 2.4 -> 2, 2.6 -> 3, ... 3.4 -> 3, 3.6 -> 4, ... 4.0 -> 4
  EXPECT_EQ(seen, (std::vector<int>{2, 2, 3, 3, 3, 3, 3, 4, 4, 4}));
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0);
}

TEST_F(KnobDragTest, WheelMovesOnePercentOrOneStep)
{
  struct Case
  {
    int param;
    double start;
    float d;
    bool fine;
    double expected;
  };
  const Case cases[] = {
      {kParamPercent, 50, 1, false, 51},   {kParamPercent, 50, -1, false, 49}, {kParamPercent, 50, 1, true, 50.1},
      {kParamPercent, 99.5, 1, false, 100}, {kParamLength, 2, 1, false, 3},    {kParamLength, 0, -1, false, 0},
      {kParamLength, 4, 1, false, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "param " << c.param << " start " << c.start << " d " << c.d);
    // Closes the previous case's editor, so each case opens a fresh knob at its start value.
    dlg.CloseWindow();
    dlg.GetParam(c.param)->Set(c.start);
    MakeKnob(c.param);
    dlg.GetUI()->OnMouseWheel(150, 170, IMouseMod(false, false, c.fine), c.d);
    EXPECT_NEAR(dlg.GetParam(c.param)->Value(), c.expected, 1e-9);
  }
}

TEST_F(KnobDragTest, DoubleClickReturnsToTheDefault)
{
  dlg.GetParam(kParamPercent)->Set(80);
  MakeKnob(kParamPercent);
  // Two Clicks at one spot pair into a double click, which returns the value to the 50 % default.
  Click(150, 170);
  Click(150, 170);
  EXPECT_DOUBLE_EQ(dlg.GetParam(kParamPercent)->Value(), 50.0);
}

TEST_F(KnobDragTest, LabelAndValueStripsAreCutFromTheTopAndTheTargetSkipsTheLabel)
{
  Open();
  IVStyle style = DEFAULT_STYLE.WithWidgetFrac(0.75f)
                      .WithLabelText(IText(15, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Bottom))
                      .WithValueText(IText(14, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Top));
  auto* knob = Attach(new IVKnobControl(IRECT(63.1f, 274, 158.1f, 384), kParamTime, "RATE", style, true));
  // The label strip is 15 px, its text size, cut from the top (274..289); the value strip is the
  // next 14 px (289..303).
  EXPECT_EQ(knob->GetLabelBounds(), IRECT(63.1f, 274, 158.1f, 289));
  EXPECT_EQ(knob->GetValueBounds(), IRECT(63.1f, 289, 158.1f, 303));
  // The widget is what remains (303..384), scaled about its centre by the style's 0.75.
  EXPECT_EQ(knob->GetWidgetBounds(), IRECT(63.1f, 303, 158.1f, 384).GetScaledAboutCentre(0.75f));
  // The pointer target starts below the label strip, at the top of the value strip.
  EXPECT_EQ(knob->GetTargetRECT(), IRECT(63.1f, 289, 158.1f, 384));
  EXPECT_STREQ(knob->GetValueStr(), "50 ms");

  // Drawing shows the parameter's value even when it changed behind the control's back.
  dlg.GetParam(kParamTime)->Set(120);
  dlg.GetUI()->Draw();
  EXPECT_NE(backend->FindText("120 ms"), nullptr);
  EXPECT_NE(backend->FindText("RATE"), nullptr);
}

TEST_F(KnobDragTest, SliderPressJumpsToThePointThenDragsRelatively)
{
  Open();
  IVStyle style = DEFAULT_STYLE.WithShowLabel(false).WithShowValue(false).WithDrawFrame(false);
  // Track from x = 18 + 8 to 218 - 8: 184 px.
  auto* slider = Attach(new IVSliderControl(IRECT(18, 590.5f, 218, 614.5f), kParamPercent, "", style, true,
                                            EDirection::Horizontal, 4.0, 8, 2, false, 0, 0));
  // The track runs along the vertical middle of the rectangle, inset 8 px from each end: 26 to
  // 210.
  EXPECT_EQ(slider->GetTrackBounds(), IRECT(26, 602.5f, 210, 602.5f));

  IGraphics& g = *dlg.GetUI();
  // 46 / 184 = 0.25 of the track, so the press jumps to 25 %.
  g.OnMouseDown(26 + 46, 602, IMouseMod(true)); // a quarter along the track
  EXPECT_NEAR(dlg.GetParam(kParamPercent)->Value(), 25.0, 1e-4);
  // Moving by the whole track length at gearing 4 adds a quarter of the range, 25 + 25 = 50.
  g.OnMouseMove(26 + 46 + 184, 602, IMouseMod(true)); // the track's length at gearing 4
  g.OnMouseUp(26 + 46 + 184, 602, IMouseMod(true));
  EXPECT_NEAR(dlg.GetParam(kParamPercent)->Value(), 50.0, 1e-4);

  // A press on the handle itself does not jump.
  Advance(1000);
  dlg.sends.clear();
  float hx = 0, hy = 0;
  // Fills hx and hy with the handle's centre for the current value; a press 5 px to its right
  // still lands on the handle.
  slider->HandleCentre(slider->GetValue(), hx, hy);
  g.OnMouseDown(hx + 5, hy, IMouseMod(true));
  g.OnMouseUp(hx + 5, hy, IMouseMod(true));
  EXPECT_TRUE(dlg.sends.empty());
}

TEST_F(KnobDragTest, TabSwitchSelectsTheTabUnderThePointer)
{
  Open();
  dlg.GetParam(kParamLength)->Set(0);
  IVStyle style = DEFAULT_STYLE.WithShowLabel(false).WithValueText(DEFAULT_VALUE_TEXT.WithVAlign(EVAlign::Middle));
  auto* tabs = Attach(new IVTabSwitchControl(IRECT(0, 0, 500, 40), kParamLength, {"1/4", "1/2", "1", "2", "4"}, "", style));
  EXPECT_EQ(tabs->GetSelectedIdx(), 0);
  // Five tabs over 500 px are 100 px each, so x = 350 falls in the fourth tab, index 3.
  Click(350, 20); // fourth tab
  EXPECT_EQ(dlg.GetParam(kParamLength)->Int(), 3);
  EXPECT_EQ(tabs->GetSelectedIdx(), 3);
  Click(350, 20); // a double click is a second click, not a reset to the default
  EXPECT_EQ(dlg.GetParam(kParamLength)->Int(), 3);
}

TEST_F(KnobDragTest, TabTextsWiderThanTheirTabsAreDrawnSmallerToFit)
{
  Open();
  // Tabs of 20 pixels with 2 pixels of room on each side; the test back end
  // measures a character as half the text's size.
  IVStyle style = DEFAULT_STYLE.WithShowLabel(false).WithValueText(DEFAULT_VALUE_TEXT.WithSize(12.f));
  // 40 px over three tabs gives 13.3 px each; with 2 px off each side that leaves 9.3. "HIGH"
  // measures 4 x 6 = 24 px and "LOW" 18 px, so both are scaled down; "1" measures 6 px and fits.
  Attach(new IVTabSwitchControl(IRECT(0, 0, 40, 20), kParamLength, {"HIGH", "LOW", "1"}, "", style));
  // 150 px tabs hold both texts, so these two keep size 12.
  Attach(new IVTabSwitchControl(IRECT(0, 30, 300, 50), kParamLength, {"HIGH", "LOW"}, "", style));
  dlg.GetUI()->Draw();
  std::vector<float> sizes;
  for (const RecordedCall& call : backend->Calls())
    if (call.kind == RecordedCall::EKind::Text)
      sizes.push_back(call.textStyle.mSize);
  // Five text calls: three from the first switch, then two from the second.
  ASSERT_EQ(sizes.size(), 5u);
  EXPECT_NEAR(sizes[0], 12.f * (40.f / 3.f - 4.f) / 24.f, 1e-4) << "HIGH: 24 pixels into 9.3";
  EXPECT_NEAR(sizes[1], 12.f * (40.f / 3.f - 4.f) / 18.f, 1e-4) << "LOW: 18 pixels into 9.3";
  EXPECT_FLOAT_EQ(sizes[2], 12.f) << "a text that fits keeps its size";
  EXPECT_FLOAT_EQ(sizes[3], 12.f);
  EXPECT_FLOAT_EQ(sizes[4], 12.f);
}

} // namespace
} // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(KnobDragTest, TwoKnobsOnOneParameterFollowEachOther)
{
  IVKnobControl* first = MakeKnob(kParamPercent);
  // A second knob on the same parameter, placed beside the first one.
  auto* second = Attach(new IVKnobControl(IRECT(300, 100, 400, 240), kParamPercent, "", PlainStyle(), false, false));
  // 14 px up is 2.5 %, so both knobs show 52.5 %, that is 0.525.
  Drag(0, -14);
  EXPECT_NEAR(first->GetValue(), 0.525, 1e-9);
  EXPECT_NEAR(second->GetValue(), 0.525, 1e-9);
  ASSERT_EQ(dlg.sends.size(), 1u) << "only the dragged knob sends";
}

} // namespace
} // namespace gfxtest
