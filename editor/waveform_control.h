// The large view at the top of the editor: one timeline with the rendered
// riser as a gold waveform, the trimmed hit as a blue waveform placed where it
// starts playing, the riser's tail as a translucent steel region, a marker at
// the end of the riser body, the playhead and the labels "RISER" and "HIT".
// Before anything is loaded it shows a one-line hint. A file dropped on it is
// handed to the drop function.
//
// The idle handler feeds it on the main thread: each signal is reduced to
// per-pixel peaks once, in its setter; Draw only reads what the setters
// stored and allocates nothing once its scratch has grown to the width drawn.
#pragma once

#include "editor/waveform_peaks.h"
#include "framework/graphics/IControl.h"
#include "plugin/editor_displays.h"

#include <functional>

namespace mokan {

class WaveformControl : public iplug::igraphics::IControl, public WaveformDisplay
{
public:
  explicit WaveformControl(const iplug::igraphics::IRECT& bounds) : IControl(bounds) {}
  ~WaveformControl() override = default;

  // Reduces a signal to one min/max pair per pixel of the control's current
  // width. A null pointer, a count below 1 or a control narrower than one
  // pixel empties out.
  void Downsample(const float* samples, int numSamples, WaveformPeaks& out) const;

  // The riser (body and tail) mixed to mono, with its frame count; null or
  // empty clears the riser waveform. Redraws.
  void SetRiserPeaks(const float* mono, int frames) override;
  // The trimmed hit mixed to mono, with its frame count; null or empty clears
  // the hit waveform. Redraws.
  void SetHitPeaks(const float* mono, int frames) override;
  // Where the riser body ends, where the hit starts, the tail's length and the
  // whole timeline, in frames; values below 1 become 0, and total 0 lets Draw
  // derive the timeline. Redraws only on a change.
  void SetTimeline(int riserBodyFrames, int hitStartFrame, int tailFrames, int totalFrames) override;
  // The playhead as a fraction of the timeline; outside 0..1 hides it.
  // Redraws only on a change of more than 0.0001, and then only the strips
  // under the old and the new playhead.
  void SetPlayhead(float fraction) override;
  // Linear gains of the riser and hit waveforms and the fade-in as a fraction
  // of the riser body (kept within 0..1). Each is taken when it differs from
  // the one shown by more than 0.001; redraws when one was taken.
  void SetGains(float riserGain, float hitGain, float fadeIn) override;

  int GetRiserFrames() const override { return mRiserFrames; }
  int GetHitFrames() const override { return mHitFrames; }
  float GetRiserGain() const { return mRiserGain; }
  float GetHitGain() const { return mHitGain; }
  float GetFadeIn() const { return mFadeIn; }
  int GetRiserBodyFrames() const { return mRiserBodyFrames; }
  int GetHitStartFrame() const { return mHitStartFrame; }
  int GetTailFrames() const { return mTailFrames; }
  int GetTotalFrames() const { return mTotalFrames; }
  float GetPlayhead() const { return mPlayhead; }
  const WaveformPeaks& GetRiserPeaks() const { return mRiserPeaks; }
  const WaveformPeaks& GetHitPeaks() const { return mHitPeaks; }

  // A click on the view does nothing.
  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override {}
  // A non-empty path goes to the drop function, when one is set.
  void OnDrop(const char* path) override;
  // Drops are taken once the drop function is set.
  bool AcceptsDrops() const override { return static_cast<bool>(mDropFunc); }
  void Draw(iplug::igraphics::IGraphics& g) override;

  // Draws one peak set into rect: a faint band over 76 % of its height and
  // the peaks around its centre, scaled by 1 / scale × gain and faded in over
  // fadeFraction of its width. Only the columns in the graphics' draw area
  // are drawn.
  void DrawWaveform(iplug::igraphics::IGraphics& g, const WaveformPeaks& peaks, const iplug::igraphics::IRECT& rect,
                    const iplug::igraphics::IColor& lineColor, const iplug::igraphics::IColor& bandColor, float scale,
                    float gain, float fadeFraction) const;

  // Receives the path of a file dropped on the view.
  std::function<void(const char*)> mDropFunc;

private:
  // The strip the playhead draws at fraction; empty when that hides it.
  iplug::igraphics::IRECT PlayheadArea(float fraction) const;
  void DrawEmptyHint(iplug::igraphics::IGraphics& g) const;
  void DrawLabels(iplug::igraphics::IGraphics& g, float bodyX) const;

  WaveformPeaks mRiserPeaks;
  WaveformPeaks mHitPeaks;
  // Frames of the riser buffer and of the hit shown.
  int mRiserFrames = 0;
  int mHitFrames = 0;
  float mRiserGain = 1.f; // linear gain of the riser waveform
  float mHitGain = 1.f;   // linear gain of the hit waveform
  float mFadeIn = 0.f;    // fade-in as a fraction 0..1 of the riser body
  int mRiserBodyFrames = 0;
  int mHitStartFrame = 0;
  int mTailFrames = 0;
  int mTotalFrames = 0;
  float mPlayhead = -1.f;
};

} // namespace mokan
