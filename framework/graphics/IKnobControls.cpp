/*
 * Turns mouse drags and wheel notches into a normalised 0..1 control value, and draws a vector
 * knob that shows that value as an arc and a pointer. A press stores the current value in
 * mMouseDragValue. Each drag then adds the movement, scaled by the drag bounds and the gearing,
 * clamps and snaps the result and sends it, and release restores the cursor. IVKnobControl adds
 * text entry on press, hover tracking and drawing on top of that. It rebuilds its value text on
 * every SetDirty and Draw, so the shown string follows the value.
 */
#include "framework/graphics/IKnobControls.h"

#include "framework/core/IPlugParameter.h"
#include "framework/core/WDL_String.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cstdio>

namespace iplug::igraphics {

// --- IKnobControlBase ------------------------------------------------------------------------

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
  : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing)
{
}

// The second argument (wheel or drag) is ignored here; because the method is virtual, an override
// can use it to pick different modifiers for each gesture.
bool IKnobControlBase::IsFineControl(const IMouseMod& mod, bool) const { return mod.S || mod.C; }

double IKnobControlBase::SnapToParamSteps(double normalized) const
{
  const IParam* param = GetParam();
  // Only a stepped parameter with a positive step is converted to a real value and back; any
  // rounding comes from those two conversions.
  if (param && param->GetStepped() && param->GetStep() > 0.0)
    return param->ToNormalized(param->FromNormalized(normalized));
  return normalized;
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDown = true;
  // The drag accumulates from here in unsnapped form, so small moves on a stepped parameter add up
  // instead of being rounded away at each event.
  mMouseDragValue = GetValue();
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(true, true);
  // false: a press on its own redraws without sending the value to the parameter.
  SetDirty(false);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  // Showing the cursor again depends on mMouseDown, so only a release that follows this control's
  // own press undoes the hiding.
  if (mMouseDown && mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(false);
  mMouseDown = false;
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  double gearing = mGearing;
  // Fine mode makes the same movement change the value ten times less.
  if (IsFineControl(mod, false)) gearing *= 10.0;
  // A zero gearing would divide by zero and a negative one would reverse the direction, so such
  // drags are ignored.
  if (gearing <= 0.0) return;

  const IRECT b = GetKnobDragBounds();
  if (mDirection == EDirection::Vertical)
  {
    // T - B is negative, so an upward move (negative dY) raises the value; e.g. bounds 100 units
    // tall, gearing 4 and dY = -20 give -20 / -100 / 4 = +0.05.
    const float span = b.T - b.B;
    if (span != 0.f) mMouseDragValue += dY / span / gearing;
  }
  else
  {
    const float span = b.R - b.L;
    if (span != 0.f) mMouseDragValue += dX / span / gearing;
  }
  // Clamping the accumulator itself means that reversing after overshooting an end responds at
  // once, instead of first unwinding the excess.
  mMouseDragValue = std::clamp(mMouseDragValue, 0.0, 1.0);
  SetValue(SnapToParamSteps(mMouseDragValue));
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  if (d == 0.f) return;
  double v = GetValue();
  const IParam* param = GetParam();
  // A stepped parameter moves by exactly one step per event in the sign of d. Otherwise d = 1 adds
  // 0.01 (0.001 in fine mode), scaled by d and clamped to 0..1.
  if (param && param->GetStepped() && param->GetStep() > 0.0)
  {
    const double step = d > 0.f ? param->GetStep() : -param->GetStep();
    v = param->ToNormalized(param->FromNormalized(v) + step);
  }
  else
    v = std::clamp(v + d * (IsFineControl(mod, true) ? 0.001 : 0.01), 0.0, 1.0);
  SetValue(v);
  SetDirty(true);
}

// --- IVKnobControl ---------------------------------------------------------------------------

IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
  : IKnobControlBase(bounds, paramIdx, direction, gearing), IVectorBase(style, false, valueInWidget),
    mValueIsEditable(valueIsEditable), mAngle1(a1), mAngle2(a2), mAnchorAngle(aAnchor), mTrackSize(trackSize)
{
  AttachIControl(this, label);
  mHideCursorOnDrag = style.hideCursor;
  mTargetRECT = MakeRects(mRECT);
}

void IVKnobControl::OnResize()
{
  mHideCursorOnDrag = mStyle.hideCursor;
  SetTargetRECT(MakeRects(mRECT));
}

void IVKnobControl::OnInit() { UpdateValueStr(); }

void IVKnobControl::UpdateValueStr()
{
  WDL_String str;
  // A bound control shows the parameter's display text with its unit; an unbound one shows the
  // normalised value to two decimals, e.g. 0.5 gives "0.50".
  if (const IParam* param = GetParam())
    param->GetDisplayWithLabel(str);
  else
    str.SetFormatted(32, "%.2f", GetValue());
  mValueStr = str.Get(); // no SetValueStr: that would mark dirty again
}

void IVKnobControl::SetDirty(bool triggerAction, int valIdx)
{
  // The base redraw, and the possible send, happens first, so the text is rebuilt from the value
  // that was just set.
  IKnobControlBase::SetDirty(triggerAction, valIdx);
  UpdateValueStr();
}

void IVKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A right-button press opens entry anywhere, and a left press only on the visible value text.
  // The early return skips the base press, so no drag starts.
  if (mValueIsEditable && (mod.R || (mStyle.showValue && mValueBounds.Contains(x, y))))
  {
    // With no value strip, the entry field covers the knob itself.
    const IRECT entry = mValueBounds.Empty() ? mWidgetBounds : mValueBounds;
    PromptUserInput(entry, mStyle.valueText);
    return;
  }
  IKnobControlBase::OnMouseDown(x, y, mod);
}

void IVKnobControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const bool overWidget = mWidgetBounds.Contains(x, y);
  // Redraws only when the pointer crosses the widget's edge, not on every move inside it.
  if (overWidget != mMouseOverWidget)
  {
    mMouseOverWidget = overWidget;
    SetDirty(false);
  }
  IKnobControlBase::OnMouseOver(x, y, mod);
}

void IVKnobControl::OnMouseOut()
{
  // Clearing the flag here stops the hover highlight from lingering after the pointer leaves the
  // control.
  mMouseOverWidget = false;
  IKnobControlBase::OnMouseOut();
}

void IVKnobControl::Draw(IGraphics& g)
{
  UpdateValueStr(); // the parameter may have changed since the last redraw request
  DrawBackground(g, mRECT);
  DrawWidget(g);
  DrawLabel(g);
  DrawValue(g);
}

void IVKnobControl::DrawWidget(IGraphics& g)
{
  const IBlend* blend = &mBlend;
  const IRECT& w = mWidgetBounds;
  const float cx = w.MW();
  const float cy = w.MH();
  const float radius = 0.5f * std::min(w.W(), w.H());
  if (radius <= 0.f) return;

  // With the defaults -135..135 a value of 0.5 maps to 0 degrees, so the arc spans -135..0. The
  // arc always runs from the smaller of the anchor and value angles to the larger.
  const float valueAngle = ValueToAngle(GetValue());
  // Insetting by half the track width keeps the stroke inside the widget.
  const float arcRadius = std::max(0.f, radius - 0.5f * mTrackSize);
  g.DrawArc(GetColor(kX1), cx, cy, arcRadius, std::min(mAnchorAngle, valueAngle), std::max(mAnchorAngle, valueAngle),
            blend, mTrackSize);

  // The handle sits inside the track with a 3-unit gap, and its radius is never below 1.
  const float handleRadius = std::max(1.f, radius - mTrackSize - 3.f);
  // The shadow is left out while the knob is pressed, so a held handle is drawn flat.
  if (mStyle.drawShadows && !mMouseDown)
    g.FillCircle(GetColor(kSH), cx + mStyle.shadowOffset, cy + mStyle.shadowOffset, handleRadius, blend);
  g.FillCircle(mMouseDown ? GetColor(kPR) : GetColor(kFG), cx, cy, handleRadius, blend);
  if (mMouseIsOver && mMouseOverWidget && !IsDisabled()) g.FillCircle(GetColor(kHL), cx, cy, handleRadius, blend);
  if (mStyle.drawFrame) g.DrawCircle(GetColor(kFR), cx, cy, handleRadius, blend, mStyle.frameThickness);
  // The pointer runs along the value angle, from 10 % of the handle radius out to its rim.
  g.DrawRadialLine(GetColor(kFR), cx, cy, valueAngle, 0.1f * handleRadius, handleRadius, blend,
                   std::max(1.5f, mStyle.frameThickness));
}

} // namespace iplug::igraphics
