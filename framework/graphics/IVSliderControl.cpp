/*
 * Draws a slider as a line track with a filled part and a round handle, and converts between
 * normalised values and points on that track. OnResize derives the track from the widget rectangle
 * that IVectorBase lays out. HandleCentre and ValueAtPoint convert in each direction, and
 * OnMouseDown and Draw use both. The value text is rebuilt on init, on each SetDirty and on each
 * draw.
 */
#include "framework/graphics/IVSliderControl.h"

#include "framework/core/IPlugParameter.h"
#include "framework/core/WDL_String.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics {

IVSliderControl::IVSliderControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 bool valueIsEditable, EDirection direction, double gearing, float handleSize,
                                 float trackSize, bool handleInsideTrack, float handleXOffset, float handleYOffset)
  : IKnobControlBase(bounds, paramIdx, direction, gearing), IVectorBase(style), mValueIsEditable(valueIsEditable),
    mHandleSize(handleSize), mTrackSize(trackSize), mHandleInsideTrack(handleInsideTrack),
    mHandleXOffset(handleXOffset), mHandleYOffset(handleYOffset)
{
  // The label is attached before the layout, because a label strip is cut only when the label is
  // non-empty.
  AttachIControl(this, label);
  IVSliderControl::OnResize();
}

void IVSliderControl::OnResize()
{
  mHideCursorOnDrag = mStyle.hideCursor;
  SetTargetRECT(MakeRects(mRECT));
  // std::max keeps the far end from passing the near one when the widget is shorter than twice the
  // handle size: a 10-wide widget with handle 8 gives L 8 and R 8, a zero-length track.
  const IRECT& w = mWidgetBounds;
  // The track runs through the widget's middle, inset by the handle size at both ends.
  if (mDirection == EDirection::Horizontal)
    mTrackBounds = IRECT(w.L + mHandleSize, w.MH(), std::max(w.L + mHandleSize, w.R - mHandleSize), w.MH());
  else
    mTrackBounds = IRECT(w.MW(), w.T + mHandleSize, w.MW(), std::max(w.T + mHandleSize, w.B - mHandleSize));
}

void IVSliderControl::OnInit() { UpdateValueStr(); }

void IVSliderControl::UpdateValueStr()
{
  WDL_String str;
  // Without a parameter the normalised value is shown with two decimals, so 0.5 reads as "0.50".
  if (const IParam* param = GetParam())
    param->GetDisplayWithLabel(str);
  else
    str.SetFormatted(32, "%.2f", GetValue());
  mValueStr = str.Get();
}

void IVSliderControl::SetDirty(bool triggerAction, int valIdx)
{
  IKnobControlBase::SetDirty(triggerAction, valIdx);
  UpdateValueStr();
}

void IVSliderControl::HandleCentre(double value, float& x, float& y) const
{
  const float v = static_cast<float>(std::clamp(value, 0.0, 1.0));
  if (mDirection == EDirection::Horizontal)
  {
    // Example: a track from x 10 to 110 with value 0.25 puts the handle at x 35, and the offsets
    // then shift it off the track.
    x = mTrackBounds.L + v * mTrackBounds.W();
    y = mTrackBounds.T;
  }
  else
  {
    x = mTrackBounds.L;
    y = mTrackBounds.B - v * mTrackBounds.H(); // value 1 at the top
  }
  x += mHandleXOffset;
  y += mHandleYOffset;
}

double IVSliderControl::ValueAtPoint(float x, float y) const
{
  // This inverts HandleCentre and clamps, so points past either end give 0 or 1; x 60 on that
  // track gives 0.5. A zero-length track always yields 0.
  if (mDirection == EDirection::Horizontal)
    return mTrackBounds.W() > 0.f ? std::clamp((x - mTrackBounds.L) / mTrackBounds.W(), 0.f, 1.f) : 0.0;
  return mTrackBounds.H() > 0.f ? std::clamp((mTrackBounds.B - y) / mTrackBounds.H(), 0.f, 1.f) : 0.0;
}

void IVSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A right click on an editable slider opens the text prompt over the widget, or over the whole
  // rectangle if the widget is empty, and skips the base's press handling.
  if (mod.R && mValueIsEditable)
  {
    PromptUserInput(mWidgetBounds.Empty() ? mRECT : mWidgetBounds, mStyle.valueText);
    return;
  }
  IKnobControlBase::OnMouseDown(x, y, mod);

  float hx = 0.f;
  float hy = 0.f;
  HandleCentre(GetValue(), hx, hy);
  // A press counts as on the handle within mHandleSize of its centre, even when a handle inside
  // the track is drawn smaller. Off the handle the value jumps to the pressed point, snapped to
  // the parameter's steps, while mMouseDragValue takes the unsnapped value.
  const bool onHandle = std::hypot(x - hx, y - hy) <= mHandleSize;
  if (!onHandle)
  {
    mMouseDragValue = ValueAtPoint(x, y);
    SetValue(SnapToParamSteps(mMouseDragValue));
    SetDirty(true);
  }
}

void IVSliderControl::Draw(IGraphics& g)
{
  UpdateValueStr();
  const IBlend* blend = &mBlend;
  DrawBackground(g, mRECT);

  const IRECT& t = mTrackBounds;
  float hx = 0.f;
  float hy = 0.f;
  HandleCentre(GetValue(), hx, hy);
  // The track rectangle has zero height or zero width, so this corner-to-corner line lies along it
  // in either direction.
  g.DrawLine(GetColor(kSH), t.L, t.B, t.R, t.T, blend, mTrackSize, ELineCap::Round);
  // The fill stops at the handle's place on the track, with the handle offsets taken back out.
  if (mDirection == EDirection::Horizontal)
    g.DrawLine(GetColor(kX1), t.L, t.T, hx - mHandleXOffset, t.T, blend, mTrackSize, ELineCap::Round);
  else
    g.DrawLine(GetColor(kX1), t.L, t.B, t.L, hy - mHandleYOffset, blend, mTrackSize, ELineCap::Round);

  // Inside the track the handle shrinks to half the track thickness, but never below radius 1.
  const float r = mHandleInsideTrack ? std::max(1.f, 0.5f * mTrackSize) : mHandleSize;
  if (mStyle.drawShadows && !mMouseDown)
    g.FillCircle(GetColor(kSH), hx + mStyle.shadowOffset, hy + mStyle.shadowOffset, r, blend);
  g.FillCircle(mMouseDown ? GetColor(kPR) : GetColor(kFG), hx, hy, r, blend);
  if (mMouseIsOver && !IsDisabled()) g.FillCircle(GetColor(kHL), hx, hy, r, blend);
  if (mStyle.drawFrame) g.DrawCircle(GetColor(kFR), hx, hy, r, blend, mStyle.frameThickness);

  DrawLabel(g);
  DrawValue(g);
}

} // namespace iplug::igraphics
