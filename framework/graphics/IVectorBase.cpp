/*
 * Holds the style and strings shared by the vector controls, cuts a control's rectangle into
 * label, value and widget parts, and provides common drawing steps. Once AttachIControl has linked
 * a control, the setters re-run that control's OnResize where the layout can change and redraw it.
 */
#include "framework/graphics/IVectorBase.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace iplug::igraphics {

IVectorBase::IVectorBase(const IVStyle& style, bool labelInWidget, bool valueInWidget)
  : mStyle(style), mLabelInWidget(labelInWidget), mValueInWidget(valueInWidget)
{
}

void IVectorBase::AttachIControl(IControl* control, const char* label)
{
  mControl = control;
  // A null label is stored as empty, which hides both the label and its strip.
  mLabelStr = label ? label : "";
}

void IVectorBase::SetStyle(const IVStyle& style)
{
  mStyle = style;
  if (mControl)
  {
    // Strip heights and the widget fraction come from the style, so the layout is redone before
    // the redraw, which triggers no action.
    mControl->OnResize();
    mControl->SetDirty(false);
  }
}

void IVectorBase::SetLabelStr(const char* str)
{
  const char* s = str ? str : "";
  // An unchanged label returns early and skips the resize and redraw.
  if (mLabelStr == s) return;
  mLabelStr = s;
  if (mControl)
  {
    mControl->OnResize();
    mControl->SetDirty(false);
  }
}

void IVectorBase::SetValueStr(const char* str)
{
  const char* s = str ? str : "";
  if (mValueStr == s) return;
  mValueStr = s;
  // The value string plays no part in the split, so only a redraw follows.
  if (mControl) mControl->SetDirty(false);
}

bool IVectorBase::LabelShownOutsideWidget() const { return mStyle.showLabel && !mLabelStr.empty() && !mLabelInWidget; }

bool IVectorBase::ValueShownInStrip() const
{
  return mStyle.showValue && !mValueInWidget && mStyle.valueText.mVAlign != EVAlign::Middle;
}

IRECT IVectorBase::MakeRects(const IRECT& parent)
{
  IRECT rest = parent;
  IRECT target = parent;

  if (LabelShownOutsideWidget())
  {
    // Strip heights are capped by the height left. A 100-high parent with label size 14 and a
    // bottom-aligned value of size 12 leaves 74 for the widget.
    const float h = std::min(mStyle.labelText.mSize, rest.H());
    mLabelBounds = rest.GetFromTop(h);
    rest = rest.GetReducedFromTop(h);
    // The target is taken here, before the value strip is cut, so the value strip stays inside the
    // mouse target.
    target = rest;
  }
  else
    mLabelBounds = IRECT(parent.L, parent.T, parent.R, parent.T);

  bool valueInWidget = true;
  if (ValueShownInStrip())
  {
    const float h = std::min(mStyle.valueText.mSize, rest.H());
    if (mStyle.valueText.mVAlign == EVAlign::Top)
    {
      mValueBounds = rest.GetFromTop(h);
      rest = rest.GetReducedFromTop(h);
    }
    else
    {
      mValueBounds = rest.GetFromBottom(h);
      rest = rest.GetReducedFromBottom(h);
    }
    valueInWidget = false;
  }

  mWidgetBounds = rest.GetScaledAboutCentre(mStyle.widgetFrac);
  // A label or value drawn in the widget overrides the strip set above.
  if (mLabelInWidget) mLabelBounds = mWidgetBounds;
  if (valueInWidget) mValueBounds = mWidgetBounds;
  return target;
}

float IVectorBase::GetRoundedCornerRadius(const IRECT& bounds) const
{
  // Example: roundness 0.5 on a 40 by 20 rectangle gives 0.5 x 0.5 x 20 = 5.
  return mStyle.roundness * 0.5f * std::min(bounds.W(), bounds.H());
}

void IVectorBase::DrawBackground(IGraphics& g, const IRECT& bounds) const
{
  const IColor& bg = GetColor(kBG);
  // A fully transparent background skips the fill.
  if (bg.A > 0) g.FillRect(bg, bounds, Blend());
}

void IVectorBase::DrawLabel(IGraphics& g) const
{
  if (mStyle.showLabel && !mLabelStr.empty()) g.DrawText(mStyle.labelText, mLabelStr.c_str(), mLabelBounds, Blend());
}

void IVectorBase::DrawValue(IGraphics& g) const
{
  if (mStyle.showValue && !mValueStr.empty()) g.DrawText(mStyle.valueText, mValueStr.c_str(), mValueBounds, Blend());
}

void IVectorBase::DrawPressableShape(IGraphics& g, EVShape shape, const IRECT& bounds, bool pressed, bool mouseOver,
                                     bool disabled) const
{
  const IBlend* blend = Blend();
  const IColor& fill = pressed ? GetColor(kPR) : GetColor(kFG);
  const bool ellipse = shape == EVShape::Ellipse;
  // Ellipses are drawn as ellipses. AllRounded and EndsRounded take half the shorter side, and
  // other shapes take the style's roundness. The shadow is offset and left out while pressed, and
  // the hover highlight is laid over the fill.
  const float radius = shape == EVShape::AllRounded || shape == EVShape::EndsRounded
                           ? 0.5f * std::min(bounds.W(), bounds.H())
                           : GetRoundedCornerRadius(bounds);

  auto fillShape = [&](const IColor& color, const IRECT& r) {
    if (ellipse)
      g.FillEllipse(color, r, blend);
    else
      g.FillRoundRect(color, r, radius, blend);
  };

  if (mStyle.drawShadows && !pressed)
    fillShape(GetColor(kSH), bounds.GetTranslated(mStyle.shadowOffset, mStyle.shadowOffset));
  fillShape(fill, bounds);
  if (mouseOver && !disabled) fillShape(GetColor(kHL), bounds);
  if (mStyle.drawFrame)
  {
    if (ellipse)
      g.DrawEllipse(GetColor(kFR), bounds, blend, mStyle.frameThickness);
    else
      g.DrawRoundRect(GetColor(kFR), bounds, radius, blend, mStyle.frameThickness);
  }
}

} // namespace iplug::igraphics
