/*
 * Holds the behaviour shared by all controls: a value clamped to 0..1, dirty flags that the
 * graphics reads and clears, parameter binding through the editor delegate, and an animation
 * advanced by IGraphics calling Animate each frame. SetDirty(true) is the path a user edit takes
 * out of a control. It sends the value to the delegate, mirrors it into the other controls bound
 * to the same parameter, then runs the action function. Values coming from the delegate enter
 * through SetValueFromDelegate and never run actions.
 */
#include "framework/graphics/IControl.h"

#include "framework/core/IPlugParameter.h"
#include "framework/core/WDL_String.h"
#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace iplug::igraphics {

namespace {
// Blend weight while disabled; SetDisabled puts it back to 1 when the control is enabled again.
constexpr float kDisabledWeight = 0.25f;
constexpr int kClickAnimationMs = 100;
} // namespace

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
  : mRECT(bounds), mTargetRECT(bounds), mParamIdx(paramIdx), mActionFunc(std::move(actionFunc))
{
}

IControl::IControl(const IRECT& bounds, IActionFunction actionFunc)
  : IControl(bounds, kNoParameter, std::move(actionFunc))
{
}

IControl::~IControl()
{
  // Tells the attached graphics that this control is going away; an unattached control skips this.
  if (mGraphics) mGraphics->ForgetControl(this);
}

void IControl::SetAttachment(IGraphics* graphics, int tag, const char* group)
{
  mGraphics = graphics;
  mTag = tag;
  mGroup = group ? group : "";
}

IGEditorDelegate* IControl::GetDelegate() const { return mGraphics ? mGraphics->GetDelegate() : nullptr; }

iplug::IParam* IControl::GetParam(int) const
{
  IGEditorDelegate* dlg = GetDelegate();
  // Only indices above kNoParameter are looked up. An unattached control has no delegate, so it
  // gets null.
  return (dlg && mParamIdx > kNoParameter) ? dlg->GetParam(mParamIdx) : nullptr;
}

// Examples: 1.3 is stored as 1.0 and -0.2 as 0.0. valIdx is ignored because there is a single
// value.
void IControl::SetValue(double value, int) { mValue = std::clamp(value, 0.0, 1.0); }

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  // While this control holds the mouse, host or automation updates are dropped, so the value does
  // not jump under the user's drag.
  if (mGraphics && mGraphics->GetCapturedControl() == this) return; // the user is moving it
  SetValue(value, valIdx);
  SetDirty(false, valIdx);
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
}

void IControl::SetDirtyArea(const IRECT& area)
{
  // A whole-control mark already covers any area, and empty areas add nothing.
  if (mDirtyWhole || area.Empty()) return;
  // The first area after a draw replaces the old one, and later areas are unioned with it. For
  // example, (0,0,10,10) then (20,0,30,10) gives (0,0,30,10).
  mDirtyArea = mDirty ? mDirtyArea.Union(area) : area;
  mDirty = true;
}

void IControl::SetDirty(bool triggerAction, int)
{
  mDirty = true;
  mDirtyWhole = true;
  if (!triggerAction) return;

  if (GetParam())
  {
    // A non-null GetParam implies that both the delegate and the graphics are attached, so these
    // dereferences have a target.
    GetDelegate()->SendParameterValueFromUI(mParamIdx, mValue);
    // Other controls bound to the same parameter follow without running their actions.
    mGraphics->ForControlWithParam(mParamIdx, [this](IControl& other) {
      // The other controls use SetDirty(false), so they neither resend the value nor run their own
      // actions, and this loop does not recurse.
      if (&other != this)
      {
        other.SetValue(mValue);
        other.SetDirty(false);
      }
    });
  }
  if (mActionFunc) mActionFunc(this);
}

void IControl::SetDisabled(bool disabled)
{
  if (disabled == mDisabled) return;
  mDisabled = disabled;
  mBlend.mWeight = disabled ? kDisabledWeight : 1.f;
  // Clears the hover state so a re-enabled control does not draw as hovered until OnMouseOver sets
  // it again.
  if (disabled) mMouseIsOver = false;
  SetDirty(false);
}

void IControl::Hide(bool hide)
{
  if (hide == mHidden) return;
  mHidden = hide;
  if (hide) mMouseIsOver = false;
  SetDirty(false);
}

void IControl::SetRECT(const IRECT& r)
{
  if (r == mRECT) return;
  mRECT = r;
  // The whole window is redrawn because the place the control left must be painted as well.
  if (mGraphics) mGraphics->SetAllControlsDirty();
}

void IControl::SetTargetAndDrawRECTs(const IRECT& r)
{
  SetRECT(r);
  mTargetRECT = r;
  // The pointer may no longer be inside the new rectangle. OnResize runs before the redraw, so
  // sub-rectangles are up to date when drawing happens.
  mMouseIsOver = false;
  OnResize();
  SetDirty(false);
}

void IControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (IParam* param = GetParam())
  {
    // The parameter's default becomes the control value, and SetDirty(true) then sends it to the
    // parameter and runs the action.
    SetValue(param->GetDefault(true));
    SetDirty(true);
  }
}

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  if (!mMouseIsOver)
  {
    mMouseIsOver = true;
    SetDirty(false);
  }
}

void IControl::OnMouseOut()
{
  if (mMouseIsOver)
  {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

void IControl::OnTextEntryCompletion(const char* str, int valIdx)
{
  IParam* param = GetParam();
  if (!param) return;
  double value = 0.0;
  if (!param->StringToValue(str, value)) return; // unreadable text changes nothing

  IGEditorDelegate* dlg = GetDelegate();
  // Begin and End bracket the change, and the SetDirty(true) between them sends the value to the
  // delegate.
  dlg->BeginInformHostOfParamChangeFromUI(mParamIdx);
  SetValue(param->ToNormalized(value), valIdx);
  SetDirty(true, valIdx);
  dlg->EndInformHostOfParamChangeFromUI(mParamIdx);
}

void IControl::PromptUserInput(const IRECT& bounds, const IText& text, int valIdx)
{
  if (!mGraphics) return;
  WDL_String display;
  if (IParam* param = GetParam())
    param->GetDisplay(display);
  mGraphics->CreateTextEntry(*this, text, bounds, display.Get(), valIdx);
}

void IControl::SetAnimation(IAnimationFunction func, int durationMs)
{
  mAnimationFunc = std::move(func);
  // An unattached control starts its clock at 0.
  mAnimationStartMs = mGraphics ? mGraphics->NowMs() : 0.0;
  mAnimationNowMs = mAnimationStartMs;
  // A negative duration is clamped to 0, which makes progress 1 at the next Animate, so the
  // animation ends on its first frame.
  mAnimationDurationMs = std::max(0, durationMs);
}

double IControl::GetAnimationProgress() const
{
  if (!mAnimationFunc) return 0.0;
  if (mAnimationDurationMs <= 0.0) return 1.0;
  // Example: start 1000 ms, now 1050 ms and duration 100 ms give 0.5.
  return (mAnimationNowMs - mAnimationStartMs) / mAnimationDurationMs;
}

void IControl::Animate(double nowMs)
{
  if (!mAnimationFunc) return;
  mAnimationNowMs = nowMs;
  // The end is checked before the function runs, so the function never sees a progress of 1 or
  // more.
  if (GetAnimationProgress() >= 1.0)
  {
    OnEndAnimation();
    return;
  }
  // The copy keeps the function object alive while it runs, even if it calls SetAnimation and
  // replaces mAnimationFunc.
  IAnimationFunction func = mAnimationFunc; // the function may replace or stop the animation
  func(this);
}

void IControl::OnEndAnimation()
{
  // Clearing the function makes IsAnimating false and GetAnimationProgress return 0.
  mAnimationFunc = nullptr;
  SetDirty(false);
}

void DefaultAnimationFunc(IControl* caller) { caller->SetDirty(false); }

void DefaultClickActionFunc(IControl* caller)
{
  // A null caller is ignored.
  if (caller) caller->SetAnimation(DefaultAnimationFunc, kClickAnimationMs);
}

} // namespace iplug::igraphics
