/*
 * Builds the editor's control styles, each a chain of setters starting from the framework's
 * DEFAULT_STYLE. The three knob styles come from KnobStyle and differ only in the KnobShades
 * passed to it. The load and donate buttons both come from TextButtonStyle. The slider and the tab
 * switch each set their own chain. Each call builds a new style, so callers can change what they
 * get back without affecting the others.
 */
#include "editor/editor_styles.h"

#include "editor/editor_resources.h"
#include "editor/palette.h"

namespace mokan::gui {

using namespace iplug::igraphics;

namespace {

// The knob styles differ only in their colours and widget fraction.
struct KnobShades
{
  // Becomes the knob's kFG colour.
  IColor foreground;
  // Becomes kPR, the colour while the knob is pressed.
  IColor pressed;
  // Becomes the knob's frame colour.
  IColor frame;
  IColor accent; // highlight
  IColor extra;  // extra colour 1: the value arc
  // Passed to WithWidgetFrac: 0.75 for the gold and blue knobs, 0.8 for the steel knob.
  float widgetFraction;
};

IVStyle KnobStyle(const KnobShades& shades)
{
  // The same shadow, emboss, roundness and frame settings apply to every knob. The background is
  // transparent, and labels sit above the value text (bottom-aligned label, top-aligned value).
  return DEFAULT_STYLE.WithDrawShadows(false)
      .WithEmboss(false)
      .WithRoundness(1.f)
      .WithFrameThickness(1.f)
      .WithWidgetFrac(shades.widgetFraction)
      .WithColor(kBG, COLOR_TRANSPARENT)
      .WithColor(kFG, shades.foreground)
      .WithColor(kPR, shades.pressed)
      .WithColor(kFR, shades.frame)
      .WithColor(kHL, shades.accent)
      .WithColor(kX1, shades.extra)
      .WithLabelText(EditorText(kFontRegular, 15.f, kColorTextPrimary, EAlign::Center, EVAlign::Bottom))
      .WithValueText(EditorText(kFontRegular, 14.f, kColorTextSecondary, EAlign::Center, EVAlign::Top));
}

// The two text buttons: a dark grey face, pressed or not, framed and
// labelled in their accent colour.
IVStyle TextButtonStyle(const IColor& accent, float frameThickness, float labelSize)
{
  // The pressed colour equals the face colour, so a press does not change the face. The highlight
  // is the accent at alpha 25, about 10 percent.
  return DEFAULT_STYLE.WithShowValue(false)
      .WithDrawShadows(false)
      .WithEmboss(false)
      .WithRoundness(0.3f)
      .WithFrameThickness(frameThickness)
      .WithWidgetFrac(1.f)
      .WithColor(kBG, COLOR_TRANSPARENT)
      .WithColor(kFG, kColorDarkGrey)
      .WithColor(kPR, kColorDarkGrey)
      .WithColor(kFR, accent)
      .WithColor(kHL, accent.WithAlpha(25))
      .WithLabelText(EditorText(kFontRegular, labelSize, accent, EAlign::Center, EVAlign::Middle));
}

} // namespace

IText EditorText(const char* font, float size, const IColor& color, EAlign align, EVAlign valign)
{
  // The text has no rotation and keeps the framework's default text-entry colours.
  return IText(size, color, font, align, valign, 0.f, DEFAULT_TEXTENTRY_BGCOLOR, DEFAULT_TEXTENTRY_FGCOLOR);
}

IVStyle GoldKnobStyle()
{
  // Gold: a dark gold face, a darker gold frame, and gold for the pressed state, the highlight and
  // the value arc.
  return KnobStyle({IColor(255, 122, 104, 40), kColorGold, IColor(255, 74, 58, 16), kColorGold, kColorGold, 0.75f});
}

IVStyle SteelKnobStyle()
{
  // Steel: grey face and frame, white for the pressed state and the highlight, and a steel value
  // arc at widget fraction 0.8.
  return KnobStyle(
      {IColor(255, 106, 112, 120), kColorWhite, IColor(255, 128, 136, 144), kColorWhite, kColorSteel, 0.8f});
}

IVStyle BlueKnobStyle()
{
  // Blue: the same layout as gold, in dark blues with a blue arc.
  return KnobStyle({IColor(255, 40, 74, 122), kColorBlue, IColor(255, 16, 48, 88), kColorBlue, kColorBlue, 0.75f});
}

// The frame is not drawn, so the kFR track colour and the gold fill set the slider's look. The
// highlight is gold at alpha 38, about 15 percent.
IVStyle SliderStyle()
{
  // Its label and value texts stay the framework's: they are never drawn.
  return DEFAULT_STYLE.WithShowLabel(false)
      .WithShowValue(false)
      .WithDrawFrame(false)
      .WithDrawShadows(false)
      .WithEmboss(false)
      .WithRoundness(1.f)
      .WithFrameThickness(1.f)
      .WithWidgetFrac(1.f)
      .WithColor(kBG, COLOR_TRANSPARENT)
      .WithColor(kFG, kColorGold)
      .WithColor(kFR, kColorKnobTrack)
      .WithColor(kHL, kColorGold.WithAlpha(38))
      .WithColor(kX1, kColorGold);
}

// The tab switch's widget fraction of 0.55 leaves room for its bottom-aligned label, with the
// value text centred.
IVStyle TabSwitchStyle()
{
  return DEFAULT_STYLE.WithDrawShadows(false)
      .WithEmboss(false)
      .WithRoundness(0.3f)
      .WithFrameThickness(1.f)
      .WithWidgetFrac(0.55f)
      .WithColor(kBG, COLOR_TRANSPARENT)
      .WithColor(kFG, kColorDarkGrey)
      .WithColor(kFR, kColorSteel)
      .WithColor(kHL, kColorSteel.WithAlpha(51))
      .WithColor(kX1, kColorSteel)
      .WithLabelText(EditorText(kFontRegular, 11.f, kColorTextPrimary, EAlign::Center, EVAlign::Bottom))
      .WithValueText(EditorText(kFontRegular, 12.f, kColorTextSecondary, EAlign::Center, EVAlign::Middle));
}

// Gold, with a 1.5 pixel frame and a 15 point label.
IVStyle LoadButtonStyle() { return TextButtonStyle(kColorGold, 1.5f, 15.f); }

// Blue, with a 1 pixel frame and a 14 point label.
IVStyle DonateButtonStyle() { return TextButtonStyle(kColorBlue, 1.f, 14.f); }

} // namespace mokan::gui
