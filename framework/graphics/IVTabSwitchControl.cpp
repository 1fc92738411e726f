/*
 * Splits the widget into one equal tab per option, converts between the control's normalised value
 * and a tab index, and draws the tabs with only the outer corners rounded. A click goes through
 * GetTabAt and IndexToValue to set the value, and drawing gets the selected tab back from the
 * value with GetSelectedIdx. Hover is tracked separately for the highlight overlay.
 */
#include "framework/graphics/IVTabSwitchControl.h"

#include "framework/core/IPlugParameter.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics {

IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, int paramIdx, const std::vector<const char*>& options,
                                       const char* label, const IVStyle& style, EVShape shape, EDirection direction)
  : IControl(bounds, paramIdx), IVectorBase(style), mShape(shape), mDirection(direction)
{
  // Null option pointers become empty strings. The label is attached before the layout because it
  // decides the label strip.
  for (const char* o : options) mOptions.emplace_back(o ? o : "");
  AttachIControl(this, label);
  IVTabSwitchControl::OnResize();
}

void IVTabSwitchControl::OnResize() { SetTargetRECT(MakeRects(mRECT)); }

const char* IVTabSwitchControl::GetOption(int idx) const
{
  return idx >= 0 && idx < NStates() ? mOptions[static_cast<size_t>(idx)].c_str() : "";
}

int IVTabSwitchControl::GetSelectedIdx() const
{
  if (NStates() <= 1) return 0;
  // The value is scaled to an index and rounded: with 4 tabs, 0.4 gives 1.2 and tab 1, and 0.5
  // gives 1.5, which std::lround rounds up to tab 2.
  return std::clamp(static_cast<int>(std::lround(GetValue() * (NStates() - 1))), 0, NStates() - 1);
}

double IVTabSwitchControl::IndexToValue(int idx) const
{
  if (const IParam* param = GetParam()) return param->ToNormalized(idx);
  // Without a parameter the indices spread evenly over 0 to 1, so tab 2 of 4 maps to 2/3.
  return NStates() > 1 ? static_cast<double>(idx) / (NStates() - 1) : 0.0;
}

IRECT IVTabSwitchControl::GetTabRECT(int idx) const
{
  // std::max keeps the division count at 1 when there are no options.
  return mWidgetBounds.SubRect(mDirection == EDirection::Horizontal, std::max(1, NStates()), idx);
}

int IVTabSwitchControl::GetTabAt(float x, float y) const
{
  for (int i = 0; i < NStates(); ++i)
    if (GetTabRECT(i).Contains(x, y)) return i;
  return -1;
}

void IVTabSwitchControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int idx = GetTabAt(x, y);
  // A press outside every tab, for example in the margin around the scaled widget or in a value
  // strip, does nothing.
  if (idx < 0) return;
  SetValue(IndexToValue(idx));
  SetDirty(true);
}

// A double click selects like a single press, so a quick second click still selects a tab.
void IVTabSwitchControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }

void IVTabSwitchControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const int idx = GetTabAt(x, y);
  // The redraw triggers no action and happens only when the hovered tab changes.
  if (idx != mHoverIdx)
  {
    mHoverIdx = idx;
    SetDirty(false);
  }
  IControl::OnMouseOver(x, y, mod);
}

void IVTabSwitchControl::OnMouseOut()
{
  mHoverIdx = -1;
  IControl::OnMouseOut();
}

namespace {

// Room left on each side of an option's text inside its tab.
constexpr float kTabTextPadding = 2.f;

// The text record at its own size, or smaller where that is what it takes
// for str to fit in width: tabs are often narrower than their texts.
IText TextFittingWidth(IGraphics& g, const IText& text, const char* str, float width)
{
  IRECT extent;
  // Example: a 40-wide tab leaves 36 of room, and text measuring 72 at size 14 is drawn at size 7.
  // When the room is zero or less, the style is kept as it is.
  const float textWidth = g.MeasureText(text, str, extent);
  const float room = width - 2.f * kTabTextPadding;
  if (textWidth <= room || room <= 0.f)
    return text;
  return text.WithSize(text.mSize * room / textWidth);
}

} // namespace

void IVTabSwitchControl::Draw(IGraphics& g)
{
  const IBlend* blend = &mBlend;
  DrawBackground(g, mRECT);
  const int n = NStates();
  const int selected = GetSelectedIdx();
  const bool horizontal = mDirection == EDirection::Horizontal;
  // Rectangle tabs use the style's roundness. Other shapes round by half the widget's shorter
  // side, which gives pill-shaped ends.
  const float radius = mShape == EVShape::Rectangle ? GetRoundedCornerRadius(mWidgetBounds)
                                                    : 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H());

  for (int i = 0; i < n; ++i)
  {
    const IRECT tab = GetTabRECT(i);
    // Only the outer corners of the first and last tabs are rounded.
    const bool first = i == 0;
    const bool last = i == n - 1;
    const float rTL = first ? radius : 0.f;
    // Horizontal: the first tab rounds its left corners and the last its right. Vertical: the
    // first rounds the top and the last the bottom. A single tab rounds all four.
    const float rTR = (horizontal ? last : first) ? radius : 0.f;
    const float rBR = last ? radius : 0.f;
    const float rBL = (horizontal ? first : last) ? radius : 0.f;

    g.FillRoundRect(i == selected ? GetColor(kPR) : GetColor(kFG), tab, rTL, rTR, rBR, rBL, blend);
    if (i == mHoverIdx && !IsDisabled()) g.FillRoundRect(GetColor(kHL), tab, rTL, rTR, rBR, rBL, blend);
    if (mStyle.drawFrame) g.DrawRoundRect(GetColor(kFR), tab, rTL, rTR, rBR, rBL, blend, mStyle.frameThickness);
    if (mStyle.showValue) g.DrawText(TextFittingWidth(g, mStyle.valueText, GetOption(i), tab.W()), GetOption(i), tab, blend);
  }
  DrawLabel(g);
}

} // namespace iplug::igraphics
