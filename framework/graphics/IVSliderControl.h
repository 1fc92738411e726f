#pragma once

// The stock vector slider: a track with the filled part from the start to the value and a round
// handle at the end of the fill. A press on the track away from the handle jumps there; a drag
// moves relatively with the knob arithmetic over the track's length.

#include "framework/graphics/IKnobControls.h"

namespace iplug::igraphics {

class IVSliderControl : public IKnobControlBase, public IVectorBase
{
public:
  IVSliderControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false,
                  EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing, float handleSize = 8.f,
                  float trackSize = 2.f, bool handleInsideTrack = false, float handleXOffset = 0.f,
                  float handleYOffset = 0.f);

  void Draw(IGraphics& g) override;
  void OnResize() override;
  void OnInit() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
  IRECT GetKnobDragBounds() override { return mTrackBounds; }

  // The track as a line rectangle: from the value-0 end to the value-1 end.
  const IRECT& GetTrackBounds() const { return mTrackBounds; }
  // Centre of the handle for a value.
  void HandleCentre(double value, float& x, float& y) const;
  // The normalised value at a point projected onto the track.
  double ValueAtPoint(float x, float y) const;

private:
  void UpdateValueStr();

  bool mValueIsEditable;
  float mHandleSize;
  float mTrackSize;
  bool mHandleInsideTrack;
  float mHandleXOffset;
  float mHandleYOffset;
  IRECT mTrackBounds;
};

} // namespace iplug::igraphics
