/*
 * Pins a square handle of mSize pixels to the bottom-right corner of the graphics bounds and draws
 * it as a triangle. The triangle's colour shows dragging, hovering or idle, checked in that order.
 * The handle switches the cursor on entering and leaving, and redraws whenever its dragging flag
 * flips.
 */
#include "framework/graphics/ICornerResizerControl.h"

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics {

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor,
                                             EUIResizerMode mode)
  : IControl(IRECT()), mSize(size), mColor(color), mMouseOverColor(mouseOverColor), mDragColor(dragColor), mMode(mode)
{
  // The base was given an empty rectangle; this sets both the draw and target rectangles.
  PlaceInCorner(graphicsBounds);
}

void ICornerResizerControl::PlaceInCorner(const IRECT& b)
{
  // Example: with right 800, bottom 600 and size 20, the rectangle is (780,580,800,600).
  const IRECT r(b.R - mSize, b.B - mSize, b.R, b.B);
  SetRECT(r);
  SetTargetRECT(r);
  SetDirty(false);
}

const IColor& ICornerResizerControl::GetCurrentColor() const
{
  if (mDragging) return mDragColor;
  if (mMouseIsOver) return mMouseOverColor;
  return mColor;
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  // Inset by one pixel. The corners at bottom-left, top-right and bottom-right fill the
  // lower-right half of the square.
  const IRECT r = mRECT.GetPadded(-1.f);
  g.FillTriangle(GetCurrentColor(), r.L, r.B, r.R, r.T, r.R, r.B);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // The cursor changes only on entry, before the base sets mMouseIsOver.
  if (GetUI() && !mMouseIsOver) GetUI()->SetMouseCursor(ECursor::SIZENWSE);
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut()
{
  // While a drag is running, the resize cursor is kept even after the pointer leaves the handle.
  if (GetUI() && mMouseIsOver && !mDragging) GetUI()->SetMouseCursor(ECursor::ARROW);
  IControl::OnMouseOut();
}

void ICornerResizerControl::SetDragging(bool dragging)
{
  if (mDragging == dragging) return;
  mDragging = dragging;
  SetDirty(false);
}

} // namespace iplug::igraphics
