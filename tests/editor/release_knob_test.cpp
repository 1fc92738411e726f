// The release knob: drags move only its picture and commit once on mouse-up;
// double-click and wheel commit at once; the value text follows each commit;
// the limit badge and its tooltip; the scale ends.
#include "tests/editor/editor_test_support.h"

#include "editor/palette.h"
#include "editor/release_knob_control.h"

#include <climits>
#include <string>

namespace editortest {
namespace {

using namespace mokan::gui;
using gfxtest::kParamTime; // 0..500 ms, default 50, step 1, like "Riser Release"

// The same rectangle the release knob has in the 1024 x 620 editor.
const IRECT kBounds(396.12f, 412, 456.12f, 492);

// The steel knob style: label at the bottom, value at the top, widget fraction 0.8, no shadows,
// steel arc colour. These match the layout test's checks on the steel knobs.
IVStyle SteelKnobStyle()
{
  const IText label(15.f, kColorTextPrimary, "Roboto-Regular", EAlign::Center, EVAlign::Bottom);
  const IText value(14.f, kColorTextSecondary, "Roboto-Regular", EAlign::Center, EVAlign::Top);
  return DEFAULT_STYLE.WithDrawShadows(false)
      .WithRoundness(1.f)
      .WithWidgetFrac(0.8f)
      .WithColor(kFG, IColor(255, 106, 112, 120))
      .WithColor(kPR, kColorWhite)
      .WithColor(kFR, IColor(255, 128, 136, 144))
      .WithColor(kHL, kColorWhite)
      .WithColor(kX1, kColorSteel)
      .WithLabelText(label)
      .WithValueText(value);
}

class ReleaseKnobTest : public EditorFixture
{
protected:
  void SetUp() override
  {
    // The base SetUp runs first so that dlg exists before the knob is attached to it.
    EditorFixture::SetUp();
    // Like the plug-in's commit: the value goes to the parameter.
    knob = Attach(new ReleaseKnobControl(kBounds, kParamTime, SteelKnobStyle(), [this](double ms) {
      commits.push_back(ms);
      // Normalised on 0..500, so a commit of 150 ms sends 0.3. Each commit therefore shows up in
      // both commits and dlg.sends.
      dlg.SendParameterValueFromUI(kParamTime, dlg.GetParam(kParamTime)->ToNormalized(ms));
    }));
  }

  // The parameter as a restore or the host would leave it, shown by the knob.
  void SetRelease(double ms)
  {
    // Sets the parameter, then pushes it to the knob as the delegate would, so the knob shows the
    // value without committing it.
    dlg.GetParam(kParamTime)->Set(ms);
    dlg.SendParameterValueFromDelegate(kParamTime, ms, false);
    // Clears both logs so that a test sees only what its own action records.
    commits.clear();
    dlg.sends.clear();
  }

  IParam& Param() { return *dlg.GetParam(kParamTime); }
  // Widget centre: a press here lands on the knob picture and not on its label or value text.
  float CentreX() const { return knob->GetWidgetBounds().MW(); }
  float CentreY() const { return knob->GetWidgetBounds().MH(); }

  ReleaseKnobControl* knob = nullptr;
  std::vector<double> commits;
};

TEST_F(ReleaseKnobTest, IsTheReleaseKnobWithItsTooltipAndNoTextEntry)
{
  EXPECT_STREQ(knob->GetLabelStr(), "RELEASE");
  EXPECT_STREQ(knob->GetTooltip(), "Riser Release");
  EXPECT_FALSE(knob->IsValueEditable());
  EXPECT_DOUBLE_EQ(knob->GetGearing(), 4.0);
  EXPECT_EQ(knob->GetDirection(), EDirection::Vertical);
  // The default 50 ms, formatted as whole milliseconds.
  EXPECT_STREQ(knob->GetValueStr(), "50 ms");

  // A click on the value text opens no text entry, because the value is not editable.
  Click(knob->GetValueBounds().MW(), knob->GetValueBounds().MH());
  EXPECT_FALSE(dlg.GetUI()->IsTextEntryOpen());
}

TEST_F(ReleaseKnobTest, ADragMovesOnlyThePictureAndCommitsOnceOnMouseUp)
{
  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);
  const float h = knob->GetWidgetBounds().H();
  g.OnMouseDown(CentreX(), CentreY(), left);
  // Up by 0.8 of the widget's height at gearing 4: +0.2 of the range, 100 ms.
  g.OnMouseMove(CentreX(), CentreY() - 0.4f * h, left);
  g.OnMouseMove(CentreX(), CentreY() - 0.8f * h, left);
  // Starting at 50 ms = 0.1, a rise of 0.8 h at gearing 4 adds 0.8 / 4 = 0.2, so the picture shows
  // 0.3.
  EXPECT_NEAR(knob->GetValue(), 0.3, 1e-6) << "the picture follows the mouse";
  EXPECT_TRUE(commits.empty());
  EXPECT_TRUE(dlg.sends.empty()) << "the parameter is not touched while dragging";
  EXPECT_DOUBLE_EQ(Param().Value(), 50.0);
  EXPECT_STREQ(knob->GetValueStr(), "50 ms") << "the value text shows the committed value";

  g.OnMouseUp(CentreX(), CentreY() - 0.8f * h, left);
  ASSERT_EQ(commits.size(), 1u);
  // 0.3 × 500 = 150 ms, committed once, and the parameter and value text follow it.
  EXPECT_NEAR(commits[0], 150.0, 1e-3);
  EXPECT_NEAR(Param().Value(), 150.0, 1e-3);
  EXPECT_STREQ(knob->GetValueStr(), "150 ms") << "and follows the commit at once";

  // Far beyond the top: clamped to 500.
  Advance(1000);
  g.OnMouseDown(CentreX(), CentreY(), left);
  // Ten heights at gearing 4 would add 2.5 to 0.1. The knob stays within its range, so the commit
  // is the top of the scale.
  g.OnMouseMove(CentreX(), CentreY() - 10.f * h, left);
  g.OnMouseUp(CentreX(), CentreY() - 10.f * h, left);
  EXPECT_EQ(commits.back(), 500.0);
}

TEST_F(ReleaseKnobTest, AClickCommitsTheValueItShowsAndADoubleClickCommitsTheDefault)
{
  SetRelease(300);
  // A press and release without movement commits the value already shown, 300.
  Click(CentreX(), CentreY());
  EXPECT_EQ(commits, std::vector<double>{300.0});

  Click(CentreX(), CentreY()); // the second press of a double click
  // The double click commits the default; its release then commits the
  // value now shown, the default again.
  EXPECT_EQ(commits, (std::vector<double>{300.0, 50.0, 50.0}));
  EXPECT_DOUBLE_EQ(Param().Value(), 50.0);
  EXPECT_STREQ(knob->GetValueStr(), "50 ms");
}

TEST_F(ReleaseKnobTest, EachWheelEventCommitsOneStepWithinTheRange)
{
  struct Case
  {
    double from;
    float d;
    double expected;
  };
  // Each event moves exactly one 1 ms step, whatever its size: 3 gives +1 and -0.2 gives -1. The
  // range still clamps the result: 499.4 + 1 gives 500, and 0.6 - 1 gives 0.
  const Case cases[] = {{499.4, 1.f, 500.0}, {500.0, 1.f, 500.0}, {0.6, -1.f, 0.0}, {50.0, 3.f, 51.0}, {50.0, -0.2f, 49.0}};
  for (const Case& c : cases)
  {
    SetRelease(c.from);
    dlg.GetUI()->OnMouseWheel(CentreX(), CentreY(), IMouseMod(false, false, true), c.d);
    EXPECT_EQ(commits, std::vector<double>{c.expected}) << c.from << " " << c.d;
    // The picture matches the commit, for example 51 / 500 = 0.102.
    EXPECT_NEAR(knob->GetValue(), c.expected / 500.0, 1e-12);
  }
  SetRelease(50);
  // A zero delta moves nothing and commits nothing.
  dlg.GetUI()->OnMouseWheel(CentreX(), CentreY(), IMouseMod(), 0.f);
  EXPECT_TRUE(commits.empty());
}

TEST_F(ReleaseKnobTest, TheLimitShowsABadgeAndATooltipAndRepeatsChangeNothing)
{
  struct Case
  {
    bool limited;
    int tailFrames;
    double sampleRate;
    bool badge;
    int limitMs;
    const char* tooltip;
  };
  // The limit is tailFrames × 1000 / sampleRate, rounded: 4410 at 44100 Hz gives 100 ms, and 66
  // frames give 1.497, which rounds to 1. A zero sample rate gives -1 and the plain tooltip while
  // the badge still shows.
  const Case cases[] = {
      {true, 4410, 44100, true, 100, "Limited to 100 ms by current Riser Length and tempo"},
      {false, 4410, 44100, false, -1, "Riser Release"},
      {true, 0, 44100, true, 0, "Limited to 0 ms by current Riser Length and tempo"},
      {true, 66, 44100, true, 1, "Limited to 1 ms by current Riser Length and tempo"}, // 1.497 ms
      // Rounded to the nearest millisecond, halves away from zero.
      {true, 4389, 44100, true, 100, "Limited to 100 ms by current Riser Length and tempo"}, // 99.52 ms
      {true, 4387, 44100, true, 99, "Limited to 99 ms by current Riser Length and tempo"},   // 99.48 ms
      {true, 1, 2000, true, 1, "Limited to 1 ms by current Riser Length and tempo"},         // 0.5 ms
      {true, 5, 2000, true, 3, "Limited to 3 ms by current Riser Length and tempo"},         // 2.5 ms
      {true, 4410, 0, true, -1, "Riser Release"},
      // The arithmetic is done in double: no overflow for an absurdly long tail.
      {true, INT_MAX, 1000.0, true, INT_MAX, "Limited to 2147483647 ms by current Riser Length and tempo"},
  };
  for (const Case& c : cases)
  {
    knob->SetLimited(c.limited, c.tailFrames, c.sampleRate);
    EXPECT_EQ(knob->IsLimited(), c.badge);
    EXPECT_EQ(knob->GetLimitMs(), c.limitMs);
    EXPECT_STREQ(knob->GetTooltip(), c.tooltip);
    // The badge's "!" is drawn only when the knob is limited.
    EXPECT_EQ(DrawFrame().FindText("!") != nullptr, c.badge);

    knob->ClearDirty();
    // Repeating the same call must leave the control clean, so an unchanged limit causes no
    // redraw.
    knob->SetLimited(c.limited, c.tailFrames, c.sampleRate);
    EXPECT_FALSE(knob->IsDirty()) << "the same limit again changes nothing";
  }
}

TEST_F(ReleaseKnobTest, DrawsItsScaleEndsAndTheSteelBadge)
{
  knob->SetLimited(true, 4410, 44100);
  const RecordingBackend& frame = DrawFrame();
  const RecordedCall* zero = frame.FindText("0");
  const RecordedCall* top = frame.FindText("500");
  ASSERT_NE(zero, nullptr);
  ASSERT_NE(top, nullptr);
  // The scale ends are drawn 6 px above the bottom: "0" at 7 px from the left and "500" at 11 px
  // from the right, 9 pt at alpha 178.
  EXPECT_FLOAT_EQ(zero->x, kBounds.L + 7);
  EXPECT_FLOAT_EQ(zero->y, kBounds.B - 6);
  EXPECT_FLOAT_EQ(top->x, kBounds.R - 11);
  EXPECT_FLOAT_EQ(top->y, kBounds.B - 6);
  EXPECT_EQ(zero->textStyle.mFGColor, kColorTextSecondary.WithAlpha(178));
  EXPECT_EQ(zero->textStyle.mSize, 9.f);

  const RecordedCall* badge = nullptr;
  // Scans the fills for a single steel circle. If there were several, the last match would be
  // kept.
  for (const RecordedCall* fill : Fills(frame))
    if (fill->color == kColorSteel && fill->path.size() == 1 && fill->path[0].kind == RecordedPathElement::EKind::Circle)
      badge = fill;
  ASSERT_NE(badge, nullptr);
  // The badge is a circle of radius 6 centred 8.5 px in from the top-right corner, with the dark
  // bold "!" drawn at the same centre.
  EXPECT_FLOAT_EQ(badge->path[0].v[0], kBounds.R - 8.5f);
  EXPECT_FLOAT_EQ(badge->path[0].v[1], kBounds.T + 8.5f);
  EXPECT_FLOAT_EQ(badge->path[0].v[2], 6.f);
  const RecordedCall* mark = frame.FindText("!");
  EXPECT_STREQ(mark->textStyle.mFont, "Roboto-Bold");
  EXPECT_EQ(mark->textStyle.mFGColor, kColorDark);
  EXPECT_FLOAT_EQ(mark->x, kBounds.R - 8.5f);
  EXPECT_FLOAT_EQ(mark->y, kBounds.T + 8.5f);
}

} // namespace
} // namespace editortest
