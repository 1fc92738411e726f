/*
 * A button keeps its pressed state in the value. Mouse-down sets the value to 1, and
 * SetDirty(true) runs the action, whose default starts a short click animation. When that
 * animation ends, the value returns to 0. IVButtonControl adds vector drawing: IVectorBase splits
 * its bounds, and the shape is drawn pressed while the value is above 0.5.
 */
#include "framework/graphics/IButtonControls.h"

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics {

IButtonControlBase::IButtonControlBase(const IRECT& bounds, IActionFunction actionFunc)
  : IControl(bounds, kNoParameter, std::move(actionFunc))
{
}

void IButtonControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  SetValue(1.0);
  SetDirty(true);
}

void IButtonControlBase::OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }

void IButtonControlBase::OnEndAnimation()
{
  // The value is reset before the base call so that the base's redraw shows the released state.
  SetValue(0.0);
  IControl::OnEndAnimation();
}

IVButtonControl::IVButtonControl(const IRECT& bounds, IActionFunction actionFunc, const char* label,
                                 const IVStyle& style, bool labelInButton, bool valueInButton, EVShape shape)
  : IButtonControlBase(bounds, std::move(actionFunc)), IVectorBase(style, labelInButton, valueInButton), mShape(shape)
{
  AttachIControl(this, label);
  // Computes the widget rectangles and the target rectangle once at construction, after
  // AttachIControl has handed the label to IVectorBase.
  IVButtonControl::OnResize();
}

void IVButtonControl::OnResize() { SetTargetRECT(MakeRects(mRECT)); }

void IVButtonControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRECT);
  DrawPressableShape(g, mShape, mWidgetBounds, GetValue() > 0.5, mMouseIsOver, IsDisabled());
  DrawLabel(g);
  DrawValue(g);
}

} // namespace iplug::igraphics
