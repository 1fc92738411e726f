#include "editor/hit_preview_control.h"

#include "editor/editor_resources.h"
#include "editor/palette.h"
#include "engine/types.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mokan {

using namespace iplug::igraphics;

namespace {

constexpr IColor kBackground(255, 10, 16, 26);
constexpr float kHandleReach = 10.f;     // pixels either side of a handle that pick it
constexpr float kHandleTie = 0.5f;       // two handles whose distances from a point differ by less are as near
constexpr float kHalfHeightFraction = 0.4f;
constexpr int kKeptBandAlpha = 15;
constexpr int kTrimmedBandAlpha = 10;
constexpr int kTrimmedPeakAlpha = 165;
constexpr int kHandleAlpha = 229;
constexpr int kReadoutFillAlpha = 242;
constexpr int kReadoutFrameAlpha = 204;
constexpr float kReadoutWidth = 52.f;
constexpr float kTextSize = 11.f;
// Committed trims closer than this to those shown leave the view alone.
constexpr double kTrimToleranceMs = 0.5;

} // namespace

void HitPreviewControl::SetData(const float* samples, int numFrames, double sampleRate)
{
  ReducePeaks(samples, numFrames, static_cast<int>(mRECT.R - mRECT.L), mPeaks);
  const bool shown = mPeaks.numPixels > 0;
  mNumFrames = shown ? numFrames : 0;
  mSampleRate = shown ? sampleRate : 0.0;
  // A drag under way measured its trims on the old sample: it ends here,
  // without a commit, and the drafts return to the committed trims.
  mDragHandle = kHandleNone;
  mHoverHandle = kHandleNone;
  mDraftStartMs = mTrimStartMs;
  mDraftEndMs = mTrimEndMs;
  SetDirty(false);
}

void HitPreviewControl::SetCommittedTrims(double startMs, double endMs)
{
  if (std::fabs(startMs - mTrimStartMs) < kTrimToleranceMs && std::fabs(endMs - mTrimEndMs) < kTrimToleranceMs)
    return;
  mTrimStartMs = startMs;
  mTrimEndMs = endMs;
  if (mDragHandle == kHandleNone)
  {
    mDraftStartMs = startMs;
    mDraftEndMs = endMs;
  }
  SetDirty(false);
}

void HitPreviewControl::SetTrimmingEnabled(bool enabled)
{
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  if (!enabled)
  {
    // Nothing can be picked any more: a drag under way ends without a commit.
    mHoverHandle = kHandleNone;
    mDragHandle = kHandleNone;
  }
  SetDirty(false);
}

void HitPreviewControl::HandlePositions(float& xStart, float& xEnd) const
{
  const IRECT& r = mRECT;
  xStart = r.L;
  xEnd = r.L;
  if (mNumFrames <= 0 || !(mSampleRate > 0.0))
    return;
  const bool dragging = mDragHandle != kHandleNone;
  const TrimRangeFrames range = ComputeTrimRangeFrames(mNumFrames, mSampleRate, dragging ? mDraftStartMs : mTrimStartMs,
                                                       dragging ? mDraftEndMs : mTrimEndMs, kMinTrimRegionMs);
  const float frames = static_cast<float>(mNumFrames);
  xStart = r.L + static_cast<float>(range.startFrame) / frames * r.W();
  xEnd = r.L + static_cast<float>(range.endFrame) / frames * r.W();
}

float HitPreviewControl::StartHandleX() const
{
  float xStart = 0.f;
  float xEnd = 0.f;
  HandlePositions(xStart, xEnd);
  return xStart;
}

float HitPreviewControl::EndHandleX() const
{
  float xStart = 0.f;
  float xEnd = 0.f;
  HandlePositions(xStart, xEnd);
  return xEnd;
}

int HitPreviewControl::HitTestHandle(float x, float y) const
{
  if (!mEnabled || mNumFrames <= 0 || !(mSampleRate > 0.0))
    return kHandleNone;
  if (y < mRECT.T || y > mRECT.B)
    return kHandleNone;
  float xStart = 0.f;
  float xEnd = 0.f;
  HandlePositions(xStart, xEnd);
  const float toStart = std::fabs(x - xStart);
  const float toEnd = std::fabs(x - xEnd);
  const bool nearStart = toStart <= kHandleReach;
  const bool nearEnd = toEnd <= kHandleReach;
  if (!nearStart || !nearEnd)
    return nearStart ? kHandleStart : (nearEnd ? kHandleEnd : kHandleNone);
  // Both handles are within reach: the nearer one wins.
  if (std::fabs(toStart - toEnd) >= kHandleTie)
    return toStart < toEnd ? kHandleStart : kHandleEnd;
  // As near: a handle that cannot move would leave the user stuck (an end
  // handle pulled to the far left covers a start handle that has no room),
  // so the one that can move towards the point wins, else one that can move
  // at all, else the start handle.
  const bool startTowards = CanMove(kHandleStart, x - xStart);
  const bool endTowards = CanMove(kHandleEnd, x - xEnd);
  if (startTowards != endTowards)
    return startTowards ? kHandleStart : kHandleEnd;
  if (!startTowards && !CanMove(kHandleStart, 0.f) && CanMove(kHandleEnd, 0.f))
    return kHandleEnd;
  return kHandleStart;
}

bool HitPreviewControl::CanMove(int handle, float dx) const
{
  const double totalMs = (mNumFrames >= 1 && mSampleRate > 0.0) ? mNumFrames * 1000.0 / mSampleRate : 0.0;
  const bool dragging = mDragHandle != kHandleNone;
  const double startMs = dragging ? mDraftStartMs : mTrimStartMs;
  const double endMs = dragging ? mDraftEndMs : mTrimEndMs;
  // Room by the rule of UpdateDraftFromPosition: a trim grows up to its limit
  // (keeping the minimum region), rounded to whole milliseconds, and shrinks
  // down to 0.
  const double cut = handle == kHandleStart ? startMs : endMs;
  const double other = handle == kHandleStart ? endMs : startMs;
  const bool canGrow = std::round(std::max(0.0, totalMs - other - kMinTrimRegionMs)) > cut;
  const bool canShrink = cut > 0.0;
  // The start trim grows to the right, the end trim to the left.
  const float growing = handle == kHandleStart ? dx : -dx;
  if (growing > 0.f)
    return canGrow;
  if (growing < 0.f)
    return canShrink;
  return canGrow || canShrink;
}

void HitPreviewControl::UpdateDraftFromPosition(float x)
{
  const double totalMs = (mNumFrames >= 1 && mSampleRate > 0.0) ? mNumFrames * 1000.0 / mSampleRate : 0.0;
  if (!(totalMs > 0.0))
    return;

  const IRECT& r = mRECT;
  if (r.W() > 0.f) // a control without width has no positions to map
  {
    const float clampedX = std::clamp(x, r.L, r.R);
    const double pos = static_cast<double>(clampedX - r.L) / static_cast<double>(r.W()) * totalMs;
    if (mDragHandle == kHandleStart)
    {
      const double limit = std::max(0.0, totalMs - mDraftEndMs - kMinTrimRegionMs);
      const double value = pos < 0.0 ? 0.0 : std::min(limit, pos);
      mDraftStartMs = std::round(value);
    }
    else if (mDragHandle == kHandleEnd)
    {
      const double limit = std::max(0.0, totalMs - mDraftStartMs - kMinTrimRegionMs);
      const double cut = totalMs - pos;
      const double value = cut < 0.0 ? 0.0 : std::min(limit, cut);
      mDraftEndMs = std::round(value);
    }
  }
  SetDirty(false);
}

void HitPreviewControl::Commit()
{
  if (mCommitFunc)
    mCommitFunc(mTrimStartMs, mTrimEndMs);
}

void HitPreviewControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (!mEnabled)
    return;
  const int handle = HitTestHandle(x, y);
  mDragHandle = handle;
  if (handle == kHandleNone)
    return;
  mHoverHandle = handle;
  mDraftStartMs = mTrimStartMs;
  mDraftEndMs = mTrimEndMs;
  UpdateDraftFromPosition(x); // the handle jumps to the pointer at once
}

void HitPreviewControl::OnMouseDrag(float x, float, float, float, const IMouseMod&)
{
  if (mDragHandle != kHandleNone && mEnabled)
    UpdateDraftFromPosition(x);
}

void HitPreviewControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (mDragHandle == kHandleNone)
    return;
  mDragHandle = kHandleNone;
  // A press that left both trims where they were commits nothing.
  const bool changed = mDraftStartMs != mTrimStartMs || mDraftEndMs != mTrimEndMs;
  mTrimStartMs = mDraftStartMs;
  mTrimEndMs = mDraftEndMs;
  if (changed)
    Commit();
  SetDirty(false);
}

void HitPreviewControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  if (!mEnabled)
    return;
  const int handle = HitTestHandle(x, y);
  if (handle == kHandleNone)
    return;
  if (handle == kHandleStart)
    mTrimStartMs = 0.0;
  else
    mTrimEndMs = 0.0;
  mDraftStartMs = mTrimStartMs;
  mDraftEndMs = mTrimEndMs;
  Commit();
  SetDirty(false);
}

void HitPreviewControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  if (!mEnabled || mDragHandle != kHandleNone)
    return;
  const int handle = HitTestHandle(x, y);
  if (handle != mHoverHandle)
  {
    mHoverHandle = handle;
    SetDirty(false);
  }
}

void HitPreviewControl::OnMouseOut()
{
  if (mDragHandle == kHandleNone && mHoverHandle != kHandleNone)
  {
    mHoverHandle = kHandleNone;
    SetDirty(false);
  }
}

void HitPreviewControl::Draw(IGraphics& g)
{
  const IRECT& r = mRECT;
  g.FillRect(kBackground, r);
  g.DrawRect(gui::kColorSeparator, r, nullptr, 1.f);
  if (mPeaks.numPixels == 0)
  {
    static const IText noSample(kTextSize, gui::kColorTextMuted, gui::kFontRegular, EAlign::Center, EVAlign::Middle);
    g.DrawText(noSample, "No sample", r);
    return;
  }

  float xStart = 0.f;
  float xEnd = 0.f;
  HandlePositions(xStart, xEnd);

  const float scale = PeakScale(mPeaks);
  const float midY = (r.T + r.B) * 0.5f;
  const float half = (r.B - r.T) * kHalfHeightFraction;
  const int cols = static_cast<int>(r.R - r.L);
  const ColumnPeaks columns = BucketPeaksToColumns(mPeaks, cols);
  const IColor keptBand = gui::kColorBlue.WithAlpha(kKeptBandAlpha);
  const IColor trimmedBand = gui::kColorTextMuted.WithAlpha(kTrimmedBandAlpha);
  const IColor trimmedPeak = gui::kColorTextMuted.WithAlpha(kTrimmedPeakAlpha);
  auto isKept = [&](int c) {
    const float columnX = r.L + static_cast<float>(c);
    return columnX >= xStart && columnX <= xEnd;
  };
  // Every band first, then every peak: each column owns its pixel, so the
  // order between columns changes nothing on screen, and lines of one colour
  // drawn in a row are stroked together by the back end.
  for (int c = 0; c < cols; ++c)
  {
    const float x = ColumnCentreX(r.L, c);
    g.DrawLine(isKept(c) ? keptBand : trimmedBand, x, midY - half, x, midY + half, nullptr, 1.f);
  }
  for (int c = 0; c < cols; ++c)
  {
    const float mn = std::clamp(columns.min[c] / scale, -1.f, 1.f);
    const float mx = std::clamp(columns.max[c] / scale, -1.f, 1.f);
    const float x = ColumnCentreX(r.L, c);
    g.DrawLine(isKept(c) ? gui::kColorBlue : trimmedPeak, x, midY - mx * half, x, midY - mn * half, nullptr, 1.f);
  }
  g.DrawLine(gui::kColorSeparator, r.L, midY, r.R, midY, nullptr, 0.5f);

  DrawHandle(g, kHandleStart, xStart);
  DrawHandle(g, kHandleEnd, xEnd);
  if (mDragHandle != kHandleNone)
    DrawReadout(g, mDragHandle == kHandleStart ? xStart : xEnd);
}

void HitPreviewControl::DrawHandle(IGraphics& g, int handle, float x) const
{
  const bool highlighted = mDragHandle == handle || (mHoverHandle == handle && mEnabled);
  const IColor color = highlighted ? gui::kColorHighlight : gui::kColorBlue.WithAlpha(kHandleAlpha);
  const float thickness = highlighted ? 2.f : 1.25f;
  const IRECT& r = mRECT;
  const float hx = std::clamp(x, r.L, r.R);
  g.DrawLine(color, hx, r.T + 2.f, hx, r.B - 2.f, nullptr, thickness);
  g.FillRoundRect(color, IRECT(hx - 5.f, r.T + 2.f, hx + 5.f, r.T + 10.f), 2.f, nullptr);
}

void HitPreviewControl::DrawReadout(IGraphics& g, float handleX) const
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.0f ms", mDragHandle == kHandleStart ? mDraftStartMs : mDraftEndMs);

  // Beside the handle, kept inside the control (its left edge wins when the
  // control is too narrow for the box).
  const IRECT& r = mRECT;
  float left = handleX + 8.f;
  left = std::min(left, r.R - 4.f - kReadoutWidth);
  left = std::max(left, r.L + 4.f);
  const IRECT box(left, r.T + 12.f, left + kReadoutWidth, r.T + 30.f);

  static const IText readout(kTextSize, gui::kColorTextPrimary, gui::kFontRegular, EAlign::Center, EVAlign::Middle);
  g.FillRoundRect(gui::kColorDarkGrey.WithAlpha(kReadoutFillAlpha), box, 4.f, nullptr);
  g.DrawRoundRect(gui::kColorBlue.WithAlpha(kReadoutFrameAlpha), box, 4.f, nullptr, 1.f);
  g.DrawText(readout, text, box);
}

} // namespace mokan
