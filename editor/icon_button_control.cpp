/*
 * Draws a rounded button and chooses its fill, frame and glyph colours from three things: whether
 * it is pressed (its value), whether it is hovered, and whether it is disabled. It then draws one
 * of three glyphs in a square box sized from the button's height. Clicks and the action function
 * are handled by IButtonControlBase, and this class only adds the drawing.
 */
#include "editor/icon_button_control.h"

#include "editor/palette.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>

using namespace iplug::igraphics;

namespace {

constexpr int kPressedFillAlpha = 229;
constexpr int kHoverFillAlpha = 45;
constexpr int kNormalFillAlpha = 114;
constexpr int kFrameAlpha = 178;
// A disabled button lowers red, green and blue by this much (alpha stays).
constexpr int kDisabledDarkening = 63;
constexpr float kCornerRadius = 5.f;
constexpr float kFrameThickness = 1.25f;
constexpr float kExportLineThickness = 1.5f;

IColor Darkened(const IColor& c)
{
  // Alpha stays as it is, and each colour channel is floored at 0. For example, R 200 becomes 137
  // and R 40 becomes 0 instead of going negative.
  return IColor(c.A, std::max(0, c.R - kDisabledDarkening), std::max(0, c.G - kDisabledDarkening),
                std::max(0, c.B - kDisabledDarkening));
}

} // namespace

IconButtonControl::IconButtonControl(const IRECT& bounds, EIcon icon, const IColor& color, IActionFunction actionFunc)
  : IButtonControlBase(bounds, std::move(actionFunc)), mIcon(icon), mColor(color)
{
}

void IconButtonControl::Draw(IGraphics& g)
{
  const IRECT inner(mRECT.L + 1.f, mRECT.T + 1.f, mRECT.R - 1.f, mRECT.B - 1.f);

  // A disabled button can still be pressed (an export running), but is never hovered.
  const bool pressed = GetValue() > 0.5;
  // A value above 0.5 counts as pressed. Pressed is checked before hover, so a pressed button
  // under the pointer keeps its solid fill and dark glyph.
  const bool hover = !pressed && GetMouseIsOver() && !IsDisabled();
  IColor fill;
  IColor frame = mColor.WithAlpha(kFrameAlpha);
  IColor glyph = mColor;
  if (pressed)
  {
    fill = mColor.WithAlpha(kPressedFillAlpha);
    frame = mColor.WithAlpha(255);
    glyph = mokan::gui::kColorDark;
  }
  else if (hover)
  {
    fill = mColor.WithAlpha(kHoverFillAlpha);
  }
  else
  {
    fill = mokan::gui::kColorDarkGrey.WithAlpha(kNormalFillAlpha);
  }
  // Darkening is applied on top of whichever state was chosen above, so a disabled button that is
  // pressed still looks pressed, only dimmer.
  if (IsDisabled())
  {
    fill = Darkened(fill);
    frame = Darkened(frame);
    glyph = Darkened(glyph);
  }

  g.FillRoundRect(fill, inner, kCornerRadius, nullptr);
  g.DrawRoundRect(frame, inner, kCornerRadius, nullptr, kFrameThickness);
  DrawGlyph(g, inner, glyph);
}

void IconButtonControl::DrawGlyph(IGraphics& g, const IRECT& inner, const IColor& color) const
{
  // A square glyph box centred in the button, a little smaller than its height.
  const float s = std::max(8.f, inner.H() - 5.f);
  // The glyph box is 5 pixels smaller than the inner height, but never smaller than 8. For
  // example, an inner height of 20 gives a 15-pixel box, and any inner height below 13 gives an
  // 8-pixel box.
  const IRECT box = inner.GetCentredInside(s, s);
  const float gL = box.L;
  const float gT = box.T;
  const float gR = box.R;
  const float gB = box.B;
  const float cx = (gL + gR) / 2.f;

  // Every glyph coordinate is a fraction of s measured from the box edges, so each glyph scales
  // with the button.
  switch (mIcon)
  {
  case kIconPlay:
    // The two left corners sit 22% across the box, 14% in from its top and bottom, and the tip
    // sits 10% in from the right edge at mid-height.
    g.FillTriangle(color, gL + 0.22f * s, gT + 0.14f * s, gL + 0.22f * s, gB - 0.14f * s, gR - 0.10f * s,
                   (gT + gB) / 2.f, nullptr);
    break;
  case kIconStop:
    g.FillRect(color, box.GetCentredInside(0.62f * s, 0.62f * s), nullptr);
    break;
  case kIconExport:
  // Any icon value other than play or stop draws the export arrow.
  default:
    // An arrow pointing down onto a base line.
    g.DrawLine(color, gL + 0.18f * s, gB - 0.20f * s, gR - 0.18f * s, gB - 0.20f * s, nullptr, kExportLineThickness);
    g.DrawLine(color, cx, gT + 0.14f * s, cx, gB - 0.32f * s, nullptr, kExportLineThickness);
    g.DrawLine(color, cx - 0.18f * s, gB - 0.48f * s, cx, gB - 0.32f * s, nullptr, kExportLineThickness);
    g.DrawLine(color, cx + 0.18f * s, gB - 0.48f * s, cx, gB - 0.32f * s, nullptr, kExportLineThickness);
    break;
  }
}
