#pragma once

// Knobs: the drag arithmetic shared by knobs and sliders, and the stock vector knob.

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"

#include <string>

namespace iplug::igraphics {

inline constexpr double kDefaultGearing = 4.0;

// A control whose value follows relative mouse movement.
//
// Drag: gearing x10 under fine control (Shift or Ctrl); vertical: value += dY / (T - B) / gearing
// of the drag bounds (moving up turns up), horizontal: dX / (R - L) / gearing; clamped to 0..1;
// a stepped parameter snaps to its steps while the unsnapped drag value keeps accumulating.
// Every move sends the value (SetDirty(true)). The wheel moves by 1 % per notch (0.1 % fine),
// or by one step of a stepped parameter.
class IKnobControlBase : public IControl
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                   double gearing = kDefaultGearing);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  // Fine adjustment: Shift or Ctrl held.
  virtual bool IsFineControl(const IMouseMod& mod, bool wheel) const;
  // The rectangle whose height (or width) a drag is measured against.
  virtual IRECT GetKnobDragBounds() { return mRECT; }

  void SetGearing(double gearing) { mGearing = gearing; }
  double GetGearing() const { return mGearing; }
  EDirection GetDirection() const { return mDirection; }
  bool IsMouseDown() const { return mMouseDown; }

protected:
  // The drag value snapped to the bound parameter's steps when it is stepped.
  double SnapToParamSteps(double normalized) const;

  EDirection mDirection;
  double mGearing;
  double mMouseDragValue = 0.0;
  bool mMouseDown = false;
  bool mHideCursorOnDrag = true;
};

// The stock vector knob: a value arc from the anchor angle to the value's angle, a handle disc
// with a pointer, the label above and the parameter's display value (with unit) in its strip.
// Angles in degrees, 0 = 12 o'clock, clockwise. With an editable value, a press on the value
// text (or a right-button press anywhere) opens a text entry there.
class IVKnobControl : public IKnobControlBase, public IVectorBase
{
public:
  IVKnobControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                bool valueIsEditable = false, bool valueInWidget = false, float a1 = -135.f, float a2 = 135.f,
                float aAnchor = -135.f, EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing,
                float trackSize = 2.f);

  void Draw(IGraphics& g) override;
  virtual void DrawWidget(IGraphics& g);
  void OnResize() override;
  void OnInit() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  // Also refreshes the value text from the parameter.
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
  IRECT GetKnobDragBounds() override { return mWidgetBounds; }

  // Sets the value text to the bound parameter's display value and unit (or the value itself).
  void UpdateValueStr();
  // Angle of a normalised value.
  float ValueToAngle(double value) const { return mAngle1 + static_cast<float>(value) * (mAngle2 - mAngle1); }
  bool IsValueEditable() const { return mValueIsEditable; }

protected:
  bool mValueIsEditable;
  float mAngle1;
  float mAngle2;
  float mAnchorAngle;
  float mTrackSize;
  bool mMouseOverWidget = false;
};

} // namespace iplug::igraphics
