// The "RELEASE" knob of the offline row, bound to "Riser Release". Unlike the
// stock knob, a drag moves only the knob's picture: the new release time is
// committed once, on mouse-up, through the commit function (a re-render is
// costly, so it must not follow every mouse move). A double-click (back to
// the default) and each wheel notch commit at once. The knob shows its scale
// ends "0" and "500", and a steel "!" badge with a tooltip when the rendered
// riser's tail is shorter than the release asked for.
#pragma once

#include "framework/core/WDL_String.h"
#include "framework/graphics/IKnobControls.h"
#include "plugin/editor_displays.h"

#include <functional>

class ReleaseKnobControl : public iplug::igraphics::IVKnobControl, public mokan::ReleaseLimitDisplay
{
public:
  ReleaseKnobControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IVStyle& style,
                     std::function<void(double)> commitFunc);
  ~ReleaseKnobControl() override = default;

  // Shows the limit badge when limited, with a tooltip naming the tail's
  // length in whole ms (tailFrames / sampleRate); hides it otherwise. Calls
  // that change nothing are ignored.
  void SetLimited(bool limited, int tailFrames, double sampleRate) override;
  // Sets the knob to ms (already constrained by the caller) and reports it to
  // the commit function; the value text then shows the committed value.
  void Commit(double ms);

  bool IsLimited() const { return mLimited; }
  int GetLimitMs() const { return mLimitMs; }

  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const iplug::igraphics::IMouseMod& mod, float d) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  std::function<void(double)> mCommitFunc;
  WDL_String mLimitText;
  bool mLimited = false;
  int mLimitMs = -1; // -1 when no limit is shown
};
