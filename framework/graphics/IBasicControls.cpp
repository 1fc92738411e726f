/*
 * Implements four stock controls on top of IControl. ILambdaControl hands drawing to a stored
 * function and drives redraws through the base animation. A click records its position and
 * modifiers and restarts the animation, and OnEndAnimation restarts it again when looping.
 * IPanelControl fills its rectangle with its pattern's colour, and IBitmapControl maps the
 * normalised value to a bitmap frame. ITextControl draws a string over an optional background and
 * can resize itself to the measured string once it is attached to a graphics context.
 */
#include "framework/graphics/IBasicControls.h"

#include "framework/graphics/IGraphics.h"

#include <cmath>

namespace iplug::igraphics {

// --- ILambdaControl --------------------------------------------------------------------------

ILambdaControl::ILambdaControl(const IRECT& bounds, ILambdaDrawFunction drawFunc, int animationDuration, bool loop,
                               bool startImmediately, int paramIdx, bool ignoreMouse)
  : IControl(bounds, paramIdx), mDrawFunc(std::move(drawFunc)), mAnimationDuration(animationDuration), mLoop(loop),
    mStartImmediately(startImmediately)
{
  SetIgnoreMouse(ignoreMouse);
}

void ILambdaControl::Draw(IGraphics& g)
{
  // A control with no draw function draws nothing. The function receives this control, so it can
  // read mLastX, mLastY or the animation progress.
  if (mDrawFunc) mDrawFunc(this, g, mRECT);
}

void ILambdaControl::StartAnimation()
{
  // The default animation function only redraws, so this redraws on every frame until the stored
  // duration has passed and OnEndAnimation runs.
  SetAnimation(DefaultAnimationFunc, mAnimationDuration);
}

void ILambdaControl::OnInit()
{
  // Runs here rather than in the constructor because SetAnimation takes its start time from the
  // attached graphics, which is not yet set during construction.
  if (mStartImmediately) StartAnimation();
}

void ILambdaControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mLastX = x;
  mLastY = y;
  mLastMod = mod;
  StartAnimation();
  // Besides redrawing, SetDirty(true) sends the value to a bound parameter and runs the action
  // function, if there is one.
  SetDirty(true);
}

void ILambdaControl::OnEndAnimation()
{
  // A looping control restarts from the current time, so its animation never stops. Otherwise the
  // base clears the animation and redraws.
  if (mLoop)
    StartAnimation();
  else
    IControl::OnEndAnimation();
}

// --- IPanelControl ---------------------------------------------------------------------------

IPanelControl::IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame)
  : IControl(bounds), mPattern(pattern), mDrawFrame(drawFrame)
{
}

void IPanelControl::Draw(IGraphics& g)
{
  g.FillRect(mPattern.GetColor(), mRECT, &mBlend);
  if (mDrawFrame) g.DrawRect(DEFAULT_FRCOLOR, mRECT, &mBlend);
}

void IPanelControl::SetPattern(const IPattern& pattern)
{
  mPattern = pattern;
  // Redraws without running the action, since a new look is not a change of value.
  SetDirty(false);
}

// --- IBitmapControl --------------------------------------------------------------------------

IBitmapControl::IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EBlend blend)
  : IControl(bounds, paramIdx), mBitmap(bitmap)
{
  // Replaces the blend with the requested mode at weight 1, the same weight SetDisabled restores
  // on re-enabling.
  mBlend = IBlend(blend, 1.f);
}

void IBitmapControl::Draw(IGraphics& g)
{
  // With 5 frames, a value of 0.6 gives lround(2.4) = 2 and 0.625 gives lround(2.5) = 3. A
  // single-frame bitmap always draws frame 0.
  const int frame = mBitmap.N() > 1 ? static_cast<int>(std::lround(GetValue() * (mBitmap.N() - 1))) : 0;
  g.DrawBitmap(mBitmap, mRECT, frame, &mBlend);
}

// --- ITextControl ----------------------------------------------------------------------------

ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& text, const IColor& bgColor,
                           bool setBoundsBasedOnStr)
  : IControl(bounds), mStr(str ? str : ""), mText(text), mBGColor(bgColor), mSetBoundsBasedOnStr(setBoundsBasedOnStr)
{
}

void ITextControl::OnInit()
{
  if (mSetBoundsBasedOnStr) SetBoundsBasedOnStr();
}

void ITextControl::Draw(IGraphics& g)
{
  // A background with alpha 0 skips the fill entirely.
  if (mBGColor.A > 0) g.FillRect(mBGColor, mRECT, &mBlend);
  if (!mStr.empty()) g.DrawText(mText, mStr.c_str(), mRECT, &mBlend);
}

void ITextControl::SetStr(const char* str)
{
  const char* s = str ? str : "";
  // An unchanged string returns here, so it causes no resize and no redraw.
  if (mStr == s) return;
  mStr = s;
  if (mSetBoundsBasedOnStr) SetBoundsBasedOnStr();
  SetDirty(false);
}

void ITextControl::SetText(const IText& text)
{
  mText = text;
  SetDirty(false);
}

void ITextControl::SetBoundsBasedOnStr()
{
  // Before attachment there is no graphics to measure with; OnInit repeats the call once attached.
  if (!GetUI()) return;
  IRECT r = mRECT;
  // r starts as the current rectangle and goes through MeasureText. The result then sets both
  // rectangles, calls OnResize and redraws.
  GetUI()->MeasureText(mText, mStr.c_str(), r);
  SetTargetAndDrawRECTs(r);
}

} // namespace iplug::igraphics
