#pragma once

// Base of every control: rectangles, one normalised value, the optional parameter it is bound to,
// the action function, the redraw ("dirty") flag, disabled / hidden / ignore-mouse states,
// mouse-over, tooltip and a simple time-based animation.

#include "framework/graphics/IGraphicsStructs.h"

#include <string>

namespace iplug {
class IParam;
}

namespace iplug::igraphics {

class IGEditorDelegate;

class IControl
{
public:
  IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  IControl(const IRECT& bounds, IActionFunction actionFunc);
  virtual ~IControl();

  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual void Draw(IGraphics& g) = 0;

  // --- mouse and other events (window coordinates) --------------------------------------------
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {}
  // Default: a control bound to a parameter returns it to its default value.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // Called on every pointer move over the control while no button is held.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  // Called once when the pointer leaves the control.
  virtual void OnMouseOut();
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {}
  // A file dropped on the control; only called when AcceptsDrops says so. The default does
  // nothing.
  virtual void OnDrop(const char* path) {}
  // Whether the control does something with a dropped file. One that does not still keeps a
  // drop from the controls beneath it, but the drop is refused (the drag source is told so).
  virtual bool AcceptsDrops() const { return false; }
  // The rectangles changed (SetTargetAndDrawRECTs): recompute any sub-rectangles.
  virtual void OnResize() {}
  // Attached to a graphics context (GetUI() is set).
  virtual void OnInit() {}
  // The animation reached its duration. The default ends the animation and redraws.
  virtual void OnEndAnimation();
  // Text typed into a text entry opened by this control was committed. The default parses it
  // through the bound parameter; text the parameter cannot read is ignored.
  virtual void OnTextEntryCompletion(const char* str, int valIdx);

  // Whether a point hits the control (default: inside the target rectangle).
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }

  // --- value ---------------------------------------------------------------------------------
  double GetValue(int valIdx = 0) const { return mValue; }
  // Stores the normalised value only: no redraw, no action.
  virtual void SetValue(double value, int valIdx = 0);
  // Sets the value and redraws without action; ignored while this control holds the mouse.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // Sets the value as if the user had set it: the value goes to the parameter and the action runs.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);

  // false: redraw only (no action, no parameter write). true: redraw, send the value to the
  // delegate as a change from the user interface, show it in other controls bound to the same
  // parameter, then run the action function.
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  // Marks only part of the control for redrawing (a playhead that moved, say), so that the next
  // frame may redraw just that part of the window. Areas add up until the control is drawn;
  // SetDirty marks the whole control.
  void SetDirtyArea(const IRECT& area);
  bool IsDirty() const { return mDirty; }
  // What needs redrawing: the control's rectangle, or the areas marked since it was last drawn.
  IRECT GetDirtyArea() const { return mDirtyWhole ? mRECT : mDirtyArea; }
  void ClearDirty()
  {
    mDirty = false;
    mDirtyWhole = false;
    mDirtyArea = IRECT();
  }

  // --- states --------------------------------------------------------------------------------
  virtual void SetDisabled(bool disabled);
  bool IsDisabled() const { return mDisabled; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  virtual void Hide(bool hide);
  bool IsHidden() const { return mHidden; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  // True for controls that take part in mouse hit testing right now.
  bool IsMouseTarget() const { return !mHidden && !mDisabled && !mIgnoreMouse; }

  // --- rectangles ----------------------------------------------------------------------------
  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  // A control that moves leaves its old place to be drawn again: the whole window is redrawn.
  void SetRECT(const IRECT& r);
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  // Sets both rectangles, clears the mouse-over state, calls OnResize and redraws.
  void SetTargetAndDrawRECTs(const IRECT& r);

  // --- parameter, tag, context ---------------------------------------------------------------
  int GetParamIdx(int valIdx = 0) const { return mParamIdx; }
  void SetParamIdx(int paramIdx) { mParamIdx = paramIdx; }
  // The bound parameter, or null (no parameter, or not attached to a context yet).
  iplug::IParam* GetParam(int valIdx = 0) const;
  int GetTag() const { return mTag; }
  const char* GetGroup() const { return mGroup.c_str(); }
  IGraphics* GetUI() const { return mGraphics; }
  IGEditorDelegate* GetDelegate() const;

  // Called by IGraphics::AttachControl.
  void SetAttachment(IGraphics* graphics, int tag, const char* group);

  // --- action --------------------------------------------------------------------------------
  IActionFunction GetActionFunction() const { return mActionFunc; }
  void SetActionFunction(IActionFunction func) { mActionFunc = std::move(func); }

  // --- tooltip -------------------------------------------------------------------------------
  void SetTooltip(const char* text) { mTooltip = text ? text : ""; }
  const char* GetTooltip() const { return mTooltip.c_str(); }

  // --- blend (dims stock controls while disabled) --------------------------------------------
  const IBlend& GetBlend() const { return mBlend; }
  void SetBlend(const IBlend& blend) { mBlend = blend; }

  // --- animation -----------------------------------------------------------------------------
  // Starts an animation: func runs on every frame until durationMs have passed, then
  // OnEndAnimation runs. A null func stops the animation.
  void SetAnimation(IAnimationFunction func, int durationMs);
  IAnimationFunction GetAnimationFunction() const { return mAnimationFunc; }
  bool IsAnimating() const { return static_cast<bool>(mAnimationFunc); }
  // Elapsed time over duration; 0 when no animation runs.
  double GetAnimationProgress() const;
  // Called by IGraphics on every frame with the current time.
  void Animate(double nowMs);

  // --- text entry ----------------------------------------------------------------------------
  // Opens a text entry over bounds, filled with the bound parameter's display value.
  void PromptUserInput(const IRECT& bounds, const IText& text, int valIdx = 0);

protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  int mParamIdx = kNoParameter;
  double mValue = 0.0;
  IActionFunction mActionFunc;
  IBlend mBlend;
  bool mMouseIsOver = false;

private:
  IGraphics* mGraphics = nullptr;
  int mTag = kNoTag;
  std::string mGroup;
  std::string mTooltip;
  bool mDirty = true;
  bool mDirtyWhole = true;
  IRECT mDirtyArea;
  bool mDisabled = false;
  bool mIgnoreMouse = false;
  bool mHidden = false;
  IAnimationFunction mAnimationFunc;
  double mAnimationStartMs = 0.0;
  double mAnimationDurationMs = 0.0;
  double mAnimationNowMs = 0.0;
};

// Starts the framework's 100 ms click animation on the control; at its end the control's
// OnEndAnimation runs (a button goes back to 0 there).
void DefaultClickActionFunc(IControl* caller);

// The animation function of DefaultClickActionFunc: redraws on every frame.
void DefaultAnimationFunc(IControl* caller);

} // namespace iplug::igraphics
