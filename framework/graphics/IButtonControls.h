#pragma once

// Buttons: the base whose press runs the action, and the stock vector button.

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"

namespace iplug::igraphics {

// A press sets the value to 1 and runs the action (SetDirty(true)); the end of an animation the
// action started sets it back to 0. A double click counts as another press.
class IButtonControlBase : public IControl
{
public:
  IButtonControlBase(const IRECT& bounds, IActionFunction actionFunc = DefaultClickActionFunc);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnEndAnimation() override;
};

// The stock vector button: a pressable shape over the widget with its label inside (or above).
class IVButtonControl : public IButtonControlBase, public IVectorBase
{
public:
  IVButtonControl(const IRECT& bounds, IActionFunction actionFunc = DefaultClickActionFunc, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool labelInButton = true, bool valueInButton = true,
                  EVShape shape = EVShape::Rectangle);

  void Draw(IGraphics& g) override;
  void OnResize() override;
  EVShape GetShape() const { return mShape; }

private:
  EVShape mShape;
};

} // namespace iplug::igraphics
