// The hit card's view of the whole loaded sample, with two handles that set
// "Trim Start" (milliseconds cut from the start) and "Trim End" (milliseconds
// cut from the end). The kept region is drawn blue and the trimmed parts
// muted; while a handle is dragged a small box next to it reads the trim in
// whole milliseconds. Releasing a handle, or double-clicking it to reset its
// trim to 0, commits both trims through the commit function.
//
// The control only shows trims: the idle handler feeds it the sample
// (SetData), the committed trims and whether trimming is possible, on the
// main thread. During a drag only the drafts change.
#pragma once

#include "editor/waveform_peaks.h"
#include "framework/graphics/IControl.h"
#include "plugin/editor_displays.h"

#include <functional>

namespace mokan {

class HitPreviewControl : public iplug::igraphics::IControl, public HitPreviewDisplay
{
public:
  enum EHandle
  {
    kHandleNone = 0,
    kHandleStart = 1,
    kHandleEnd = 2
  };

  explicit HitPreviewControl(const iplug::igraphics::IRECT& bounds) : IControl(bounds) {}
  ~HitPreviewControl() override = default;

  // The loaded sample mixed to mono, reduced to peaks for the control's
  // current width. Null samples, numFrames < 1 or a control narrower than one
  // pixel clear the view. Either way a drag under way ends without a commit
  // (its trims were measured on the old sample) and the hover ends. Redraws.
  void SetData(const float* samples, int numFrames, double sampleRate) override;
  // The trims in force. Trims within 0.5 ms of those shown change nothing;
  // otherwise both are taken and redrawn, and the drafts follow unless a
  // handle is being dragged, which keeps its own values until it ends.
  void SetCommittedTrims(double startMs, double endMs) override;
  // Whether trimming is possible. Turning it off ends a hover and a drag
  // under way (without a commit). Redraws on a change.
  void SetTrimmingEnabled(bool enabled) override;

  // The handle at a point: kHandleNone unless trimming is possible and the
  // point lies within the control's height and 10 pixels of a handle. When
  // both handles are that close the nearer one wins; when they are as near
  // (to within half a pixel) the one that can move towards the point wins, so
  // two handles squeezed together can always be pulled apart.
  int HitTestHandle(float x, float y) const;
  // Moves the dragged handle's draft to x (clamped to the control), to whole
  // milliseconds, keeping 10 ms between the handles. Redraws.
  void UpdateDraftFromPosition(float x);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  void DrawReadout(iplug::igraphics::IGraphics& g, float handleX) const;

  // Screen positions of the two handles for the trims shown (the drafts while
  // dragging), by the frame rule of the trims; both at the left edge without
  // a sample.
  float StartHandleX() const;
  float EndHandleX() const;

  const WaveformPeaks& GetPeaks() const { return mPeaks; }
  double GetSampleRate() const { return mSampleRate; }
  int GetNumFrames() const override { return mNumFrames; }
  double GetTrimStartMs() const { return mTrimStartMs; }
  double GetTrimEndMs() const { return mTrimEndMs; }
  double GetDraftStartMs() const { return mDraftStartMs; }
  double GetDraftEndMs() const { return mDraftEndMs; }
  bool IsTrimmingEnabled() const { return mEnabled; }
  int GetHoverHandle() const { return mHoverHandle; }
  int GetDragHandle() const { return mDragHandle; }

  // Called with (start trim ms, end trim ms) on every commit.
  std::function<void(double, double)> mCommitFunc;

private:
  void HandlePositions(float& xStart, float& xEnd) const;
  // Whether dragging the handle by dx pixels (either way when dx is 0) can
  // change its trim.
  bool CanMove(int handle, float dx) const;
  void Commit();
  void DrawHandle(iplug::igraphics::IGraphics& g, int handle, float x) const;

  WaveformPeaks mPeaks;
  double mSampleRate = 0.0;
  // Frames of the sample shown.
  int mNumFrames = 0;
  // The trims in force.
  double mTrimStartMs = 0.0;
  double mTrimEndMs = 0.0;
  // The trims while a handle is dragged; equal to the committed ones otherwise.
  double mDraftStartMs = 0.0;
  double mDraftEndMs = 0.0;
  // Trimming is possible: the sample is longer than the minimum region.
  bool mEnabled = false;
  int mHoverHandle = kHandleNone;
  int mDragHandle = kHandleNone;
};

} // namespace mokan
