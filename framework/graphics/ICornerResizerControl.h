#pragma once

// The handle in the bottom-right corner of the editor that resizes the window. It lives outside
// the control list and is drawn over everything; IGraphics runs the resize itself and only asks
// the handle to draw its state.

#include "framework/graphics/IControl.h"

namespace iplug::igraphics {

class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color, const IColor& mouseOverColor,
                        const IColor& dragColor, EUIResizerMode mode);

  void Draw(IGraphics& g) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;

  // Keeps the handle in the bottom-right corner of a window of the given bounds.
  void PlaceInCorner(const IRECT& graphicsBounds);

  void SetDragging(bool dragging);
  bool IsDragging() const { return mDragging; }
  EUIResizerMode GetMode() const { return mMode; }
  float GetSize() const { return mSize; }
  // The colour the handle draws with in its current state.
  const IColor& GetCurrentColor() const;

private:
  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  EUIResizerMode mMode;
  bool mDragging = false;
};

} // namespace iplug::igraphics
