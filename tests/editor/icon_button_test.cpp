// The icon button: its colours in every state, its three glyphs, and that a
// click runs its action and shows pressed for the click animation.
#include "tests/editor/editor_test_support.h"

#include "editor/icon_button_control.h"
#include "editor/palette.h"

namespace editortest {
namespace {

using namespace mokan::gui;
using K = RecordedPathElement::EKind;

class IconButtonTest : public EditorFixture
{
protected:
  // The default rectangle is 70 by 20 with its centre at (472, 217). The action counts each run,
  // then calls DefaultClickActionFunc, which the click test below expects to show the pressed
  // value and reset it later.
  IconButtonControl* Add(IconButtonControl::EIcon icon, const IColor& accent, const IRECT& r = IRECT(437, 207, 507, 227))
  {
    return Attach(new IconButtonControl(r, icon, accent, [this](IControl* c) {
      ++actions;
      DefaultClickActionFunc(c);
    }));
  }

  int actions = 0;
};

TEST_F(IconButtonTest, ColoursFollowPressedHoverNormalAndDisabled)
{
  struct Case
  {
    const char* name;
    double value;
    bool hover;
    bool disabled;
    IColor fill, frame, glyph;
  };
  // Expected alphas are 114, 178, 45 and 229 out of 255. The disabled rows give their colours as
  // literal IColor values rather than palette colours.
  const IColor g = kColorGold;
  const Case cases[] = {
      {"normal", 0.0, false, false, kColorDarkGrey.WithAlpha(114), g.WithAlpha(178), g},
      {"hover", 0.0, true, false, g.WithAlpha(45), g.WithAlpha(178), g},
      {"pressed", 1.0, false, false, g.WithAlpha(229), g, kColorDark},
      {"pressed beats hover", 1.0, true, false, g.WithAlpha(229), g, kColorDark},
      {"a value of exactly 0.5 is not pressed", 0.5, false, false, kColorDarkGrey.WithAlpha(114), g.WithAlpha(178), g},
      {"disabled under the mouse: normal, dimmed", 0.0, true, true, IColor(114, 0, 0, 3), IColor(178, 192, 141, 20),
       IColor(255, 192, 141, 20)},
      {"disabled and pressed (an export running)", 1.0, false, true, IColor(229, 192, 141, 20),
       IColor(255, 192, 141, 20), IColor(255, 0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Every case starts from an empty UI. The mouse-over state, value and disabled flag of the
    // previous button therefore cannot leak into the next case.
    dlg.GetUI()->RemoveAllControls();
    IconButtonControl* button = Add(IconButtonControl::kIconPlay, kColorGold);
    // Hover comes from a real mouse move at the button's centre, so GetMouseIsOver is set the same
    // way the graphics layer sets it.
    if (c.hover)
      dlg.GetUI()->OnMouseMove(470, 217, IMouseMod());
    ASSERT_EQ(button->GetMouseIsOver(), c.hover);
    button->SetValue(c.value);
    button->SetDisabled(c.disabled);

    const RecordingBackend& frame = DrawFrame();
    const std::vector<const RecordedCall*> fills = Fills(frame);
    // Exactly two fills: the rounded body first, then the glyph. The frame is a stroke and is
    // searched for separately below.
    ASSERT_EQ(fills.size(), 2u); // body and glyph
    EXPECT_EQ(fills[0]->color, c.fill);
    ASSERT_EQ(fills[0]->path.size(), 1u);
    EXPECT_EQ(fills[0]->path[0].kind, K::RoundRect);
    // The body is the bounds (437, 207, 507, 227) inset by one pixel on every side, with a corner
    // radius of 5.
    EXPECT_EQ(fills[0]->path[0].rect, IRECT(438, 208, 506, 226)) << "inner rectangle";
    EXPECT_FLOAT_EQ(fills[0]->path[0].v[0], 5.f);
    EXPECT_EQ(fills[1]->color, c.glyph);
    const RecordedCall* outline = nullptr;
    for (const RecordedCall& call : frame.Calls())
      if (call.kind == RecordedCall::EKind::Stroke)
        outline = &call;
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->color, c.frame);
    EXPECT_FLOAT_EQ(outline->thickness, 1.25f);
    // The stroke carries full alpha, so any dimming has to be in its colour; the disabled rows
    // check exactly that.
    EXPECT_FLOAT_EQ(outline->alpha, 1.f) << "no blend: the button dims itself";
  }
}

TEST_F(IconButtonTest, PlayIsARightPointingTriangleInTheGlyphBox)
{
  // Inner height 18: glyph box of side 13 centred on (472, 217).
  Add(IconButtonControl::kIconPlay, kColorGold);
  // The glyph is the last fill. The box corners follow from side 13 around (472, 217): 472 - 6.5 =
  // 465.5 and 217 - 6.5 = 210.5.
  const RecordedCall* glyph = Fills(DrawFrame()).back();
  ASSERT_EQ(glyph->path.size(), 4u);
  const float s = 13.f, gL = 465.5f, gT = 210.5f, gR = 478.5f, gB = 223.5f;
  // The vertices trace as: left x = 465.5 + 2.86 = 468.36, top y = 212.32, bottom y = 223.5 - 1.82
  // = 221.68, tip x = 478.5 - 1.3 = 477.2 at the centre line y = 217.
  EXPECT_FLOAT_EQ(glyph->path[0].v[0], gL + 0.22f * s);
  EXPECT_FLOAT_EQ(glyph->path[0].v[1], gT + 0.14f * s);
  EXPECT_FLOAT_EQ(glyph->path[1].v[0], gL + 0.22f * s);
  EXPECT_FLOAT_EQ(glyph->path[1].v[1], gB - 0.14f * s);
  EXPECT_FLOAT_EQ(glyph->path[2].v[0], gR - 0.10f * s);
  EXPECT_FLOAT_EQ(glyph->path[2].v[1], 217.f);
  EXPECT_EQ(glyph->path[3].kind, K::Close);
}

TEST_F(IconButtonTest, StopIsACentredSquareAndSmallButtonsKeepAGlyphOfEight)
{
  struct Case
  {
    IRECT bounds;
    float side; // of the glyph box
  };
  // A 70 by 20 button gives a box of 13. A 40 by 15 button and a 40 by 8 one both give 8, so 8 is
  // the smallest glyph box.
  const Case cases[] = {{IRECT(517, 207, 587, 227), 13.f}, {IRECT(0, 0, 40, 15), 8.f}, {IRECT(0, 0, 40, 8), 8.f}};
  for (const Case& c : cases)
  {
    dlg.GetUI()->RemoveAllControls();
    Add(IconButtonControl::kIconStop, kColorBlue, c.bounds);
    const RecordedCall* glyph = Fills(DrawFrame()).back();
    ASSERT_EQ(glyph->path.size(), 1u);
    // The square's side is 0.62 of the box, e.g. 8.06 for a box of 13 and 4.96 for a box of 8,
    // centred on the bounds' middle.
    const float side = 0.62f * c.side;
    EXPECT_EQ(glyph->path[0].rect, IRECT(c.bounds.MW() - side / 2, c.bounds.MH() - side / 2, c.bounds.MW() + side / 2,
                                         c.bounds.MH() + side / 2));
    EXPECT_EQ(glyph->color, kColorBlue);
  }
}

TEST_F(IconButtonTest, ExportIsAnArrowDownOntoABaseLine)
{
  // Inner 28 x 28: glyph box of side 23 from (583.5, 19.5).
  Add(IconButtonControl::kIconExport, kColorBlue, IRECT(580, 16, 610, 46));
  // Bounds 30 by 30 inset by one give 28. Side 23 centred on cx = 595 starts at 595 - 11.5 =
  // 583.5. The four strokes in the accent colour come in the order base, shaft, left barb, right
  // barb.
  const std::vector<Line> lines = LinesOfColor(DrawFrame(), kColorBlue);
  ASSERT_EQ(lines.size(), 4u);
  const float s = 23.f, gL = 583.5f, gT = 19.5f, gR = 606.5f, gB = 42.5f, cx = 595.f;
  // Traced: base at y = 42.5 - 4.6 = 37.9; shaft from y = 22.72 to y = 35.14; barbs start 4.14 to
  // either side of cx at y = 31.46 and meet the shaft's lower end.
  const float expected[4][4] = {
      {gL + 0.18f * s, gB - 0.20f * s, gR - 0.18f * s, gB - 0.20f * s}, // base
      {cx, gT + 0.14f * s, cx, gB - 0.32f * s},                         // shaft
      {cx - 0.18f * s, gB - 0.48f * s, cx, gB - 0.32f * s},             // left barb
      {cx + 0.18f * s, gB - 0.48f * s, cx, gB - 0.32f * s},             // right barb
  };
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_FLOAT_EQ(lines[i].x1, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(lines[i].y1, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(lines[i].x2, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(lines[i].y2, expected[i][3]) << i;
    EXPECT_FLOAT_EQ(lines[i].thickness, 1.5f) << i;
  }
}

TEST_F(IconButtonTest, AClickRunsTheActionAndShowsPressedForTheClickAnimation)
{
  IconButtonControl* button = Add(IconButtonControl::kIconPlay, kColorGold);
  IGraphics& g = *dlg.GetUI();
  // The click lands on the button's centre.
  Click(470, 217);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(button->GetValue(), 1.0);
  EXPECT_EQ(Fills(DrawFrame()).front()->color, kColorGold.WithAlpha(229));

  // Once 150 ms of time have been advanced, a processed frame must have taken the pressed value
  // back to 0.
  Advance(150);
  g.ProcessFrame();
  EXPECT_EQ(button->GetValue(), 0.0);

  // A disabled button takes no click.
  button->SetDisabled(true);
  // A full second passes first, so a running click animation cannot be why the second click is
  // ignored.
  Advance(1000);
  Click(470, 217);
  EXPECT_EQ(actions, 1);
}

} // namespace
} // namespace editortest
