#pragma once

// Simple stock controls: a control drawn by a function, a solid panel, a bitmap and a text.

#include "framework/graphics/IControl.h"

#include <string>

namespace iplug::igraphics {

// Draws by calling a function with (this control, graphics, its rectangle). A click starts an
// animation of the given duration (looping when asked) during which the control redraws.
class ILambdaControl : public IControl
{
public:
  ILambdaControl(const IRECT& bounds, ILambdaDrawFunction drawFunc, int animationDuration = 100, bool loop = false,
                 bool startImmediately = false, int paramIdx = kNoParameter, bool ignoreMouse = false);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnInit() override;
  void OnEndAnimation() override;

  void SetDrawFunction(ILambdaDrawFunction func) { mDrawFunc = std::move(func); }
  int GetAnimationDuration() const { return mAnimationDuration; }
  bool GetLoop() const { return mLoop; }

  // The position of the last click, for drawing functions that want it.
  float mLastX = 0.f;
  float mLastY = 0.f;
  IMouseMod mLastMod;

private:
  void StartAnimation();

  ILambdaDrawFunction mDrawFunc;
  int mAnimationDuration;
  bool mLoop;
  bool mStartImmediately;
};

// A solid fill of its rectangle, with an optional frame.
class IPanelControl : public IControl
{
public:
  IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame = false);
  IPanelControl(const IRECT& bounds, const IColor& color, bool drawFrame = false)
    : IPanelControl(bounds, IPattern(color), drawFrame)
  {
  }

  void Draw(IGraphics& g) override;
  void SetPattern(const IPattern& pattern);
  const IPattern& GetPattern() const { return mPattern; }

private:
  IPattern mPattern;
  bool mDrawFrame;
};

// Draws one frame of a bitmap in its rectangle; with several frames the value picks the frame.
class IBitmapControl : public IControl
{
public:
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter, EBlend blend = EBlend::Default);

  void Draw(IGraphics& g) override;
  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;
};

// One line of text over an optional background.
class ITextControl : public IControl
{
public:
  ITextControl(const IRECT& bounds, const char* str = "", const IText& text = DEFAULT_TEXT,
               const IColor& bgColor = DEFAULT_BGCOLOR, bool setBoundsBasedOnStr = false);

  void Draw(IGraphics& g) override;
  void OnInit() override;

  // Copies the text; redraws only when it changed.
  virtual void SetStr(const char* str);
  const char* GetStr() const { return mStr.c_str(); }
  void SetText(const IText& text);
  const IText& GetText() const { return mText; }
  void SetBoundsBasedOnStr();

private:
  std::string mStr;
  IText mText;
  IColor mBGColor;
  bool mSetBoundsBasedOnStr;
};

} // namespace iplug::igraphics
