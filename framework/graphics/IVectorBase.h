#pragma once

// Shared look of the vector controls: a style, a label and a value text, and the split of the
// control's rectangle into a label strip, a value strip and the widget.
//
// Split rule (recomputed on every resize): the label strip (as high as the label text's size)
// sits at the top when a label is shown outside the widget; the value strip (as high as the
// value text's size) sits directly under the label when the value text is top-aligned, or at
// the bottom when it is bottom-aligned; the widget is what remains, scaled about its centre by
// the style's widget fraction. A middle-aligned value text, or one drawn in the widget, uses the
// widget's rectangle. The control's mouse target is its rectangle without the label strip.

#include "framework/graphics/IControl.h"

#include <string>

namespace iplug::igraphics {

class IVectorBase
{
public:
  IVectorBase(const IVStyle& style, bool labelInWidget = false, bool valueInWidget = false);
  virtual ~IVectorBase() = default;

  // Connects the base to the control that uses it.
  void AttachIControl(IControl* control, const char* label);

  void SetStyle(const IVStyle& style);
  const IVStyle& GetStyle() const { return mStyle; }
  const IColor& GetColor(EVColor color) const { return mStyle.colorSpec.GetColor(color); }

  void SetLabelStr(const char* str);
  const char* GetLabelStr() const { return mLabelStr.c_str(); }
  void SetValueStr(const char* str);
  const char* GetValueStr() const { return mValueStr.c_str(); }

  const IRECT& GetWidgetBounds() const { return mWidgetBounds; }
  const IRECT& GetLabelBounds() const { return mLabelBounds; }
  const IRECT& GetValueBounds() const { return mValueBounds; }

  // Splits parent by the rule above; returns the mouse target (parent without the label strip).
  IRECT MakeRects(const IRECT& parent);

  // roundness x half the shorter side of bounds.
  float GetRoundedCornerRadius(const IRECT& bounds) const;

  void DrawBackground(IGraphics& g, const IRECT& bounds) const;
  void DrawLabel(IGraphics& g) const;
  void DrawValue(IGraphics& g) const;
  // A pressable shape: foreground or pressed colour, hover highlight, frame.
  void DrawPressableShape(IGraphics& g, EVShape shape, const IRECT& bounds, bool pressed, bool mouseOver,
                          bool disabled) const;

protected:
  bool LabelShownOutsideWidget() const;
  bool ValueShownInStrip() const;
  const IBlend* Blend() const { return mControl ? &mControl->GetBlend() : nullptr; }

  IControl* mControl = nullptr;
  IVStyle mStyle;
  bool mLabelInWidget;
  bool mValueInWidget;
  std::string mLabelStr;
  std::string mValueStr;
  IRECT mWidgetBounds;
  IRECT mLabelBounds;
  IRECT mValueBounds;
};

} // namespace iplug::igraphics
