#include "editor/waveform_control.h"

#include "editor/editor_resources.h"
#include "editor/palette.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

namespace mokan {

using namespace iplug::igraphics;

namespace {

constexpr const char* kEmptyHint = "Load a sample or drop the sample file here to see the waveform";
constexpr float kHintSize = 16.f;
constexpr float kLabelSize = 11.f;
constexpr int kLabelAlpha = 102;
constexpr int kBandAlpha = 15;
constexpr int kTailAlpha = 25;
constexpr int kPlayheadGlowAlpha = 76;
// A full-scale signal reaches this share of the rectangle's height above and
// below its centre; the faint band spans the same.
constexpr float kHalfHeightFraction = 0.38f;
// With fewer peaks per column than this, neighbouring columns are averaged so
// a waveform drawn wider than it was reduced for does not look stepped.
constexpr float kSmoothBelowPeaksPerColumn = 1.5f;
constexpr float kPlayheadChangeTolerance = 0.0001f;
// Gain and fade changes smaller than this do not redraw.
constexpr float kGainTolerance = 0.001f;
// Half the width of what the playhead draws: its 1.5-pixel line and the
// one-pixel glow lines a pixel to either side, with their soft edges.
constexpr float kPlayheadReach = 3.f;
// Columns drawn beyond the area being redrawn: a column's line touches its
// own pixel only, so one more on each side is plenty.
constexpr int kColumnMargin = 2;

// frames / total in single precision, clamped to 0..1.
float TimelineFraction(double frames, float total)
{
  return std::clamp(static_cast<float>(frames) / total, 0.f, 1.f);
}

} // namespace

void WaveformControl::Downsample(const float* samples, int numSamples, WaveformPeaks& out) const
{
  ReducePeaks(samples, numSamples, static_cast<int>(mRECT.R - mRECT.L), out);
}

void WaveformControl::SetRiserPeaks(const float* mono, int frames)
{
  Downsample(mono, frames, mRiserPeaks);
  mRiserFrames = (mono != nullptr && frames > 0) ? frames : 0;
  SetDirty(false);
}

void WaveformControl::SetHitPeaks(const float* mono, int frames)
{
  Downsample(mono, frames, mHitPeaks);
  mHitFrames = (mono != nullptr && frames > 0) ? frames : 0;
  SetDirty(false);
}

void WaveformControl::SetGains(float riserGain, float hitGain, float fadeIn)
{
  bool changed = false;
  if (std::fabs(riserGain - mRiserGain) > kGainTolerance)
  {
    mRiserGain = riserGain;
    changed = true;
  }
  if (std::fabs(hitGain - mHitGain) > kGainTolerance)
  {
    mHitGain = hitGain;
    changed = true;
  }
  if (std::fabs(fadeIn - mFadeIn) > kGainTolerance)
  {
    mFadeIn = std::clamp(fadeIn, 0.f, 1.f);
    changed = true;
  }
  if (changed)
    SetDirty(false);
}

void WaveformControl::SetTimeline(int riserBodyFrames, int hitStartFrame, int tailFrames, int totalFrames)
{
  auto atLeastZero = [](int frames) { return frames < 1 ? 0 : frames; };
  riserBodyFrames = atLeastZero(riserBodyFrames);
  hitStartFrame = atLeastZero(hitStartFrame);
  tailFrames = atLeastZero(tailFrames);
  totalFrames = atLeastZero(totalFrames);
  if (riserBodyFrames == mRiserBodyFrames && hitStartFrame == mHitStartFrame && tailFrames == mTailFrames &&
      totalFrames == mTotalFrames)
    return;
  mRiserBodyFrames = riserBodyFrames;
  mHitStartFrame = hitStartFrame;
  mTailFrames = tailFrames;
  mTotalFrames = totalFrames;
  SetDirty(false);
}

void WaveformControl::SetPlayhead(float fraction)
{
  if (!(std::fabs(fraction - mPlayhead) > kPlayheadChangeTolerance))
    return;
  // Only the strips under the old and the new playhead change: the next
  // frame draws just those again, not the whole waveform.
  SetDirtyArea(PlayheadArea(mPlayhead));
  mPlayhead = fraction;
  SetDirtyArea(PlayheadArea(mPlayhead));
}

IRECT WaveformControl::PlayheadArea(float fraction) const
{
  if (!(fraction >= 0.f && fraction <= 1.f))
    return IRECT();
  const float x = mRECT.L + fraction * mRECT.W();
  return IRECT(x - kPlayheadReach, mRECT.T, x + kPlayheadReach, mRECT.B);
}

void WaveformControl::OnDrop(const char* path)
{
  if (mDropFunc && path != nullptr && path[0] != '\0')
    mDropFunc(path);
}

void WaveformControl::Draw(IGraphics& g)
{
  const IRECT& r = mRECT;
  const float width = r.W();
  const long long total = mTotalFrames > 0
                              ? mTotalFrames
                              : std::max<long long>(mRiserFrames, static_cast<long long>(mHitStartFrame) + mHitFrames);
  if (total <= 0)
  {
    DrawEmptyHint(g);
    return;
  }

  const float totalF = static_cast<float>(total);
  const float hitStart = TimelineFraction(mHitStartFrame, totalF);
  const float hitEnd = TimelineFraction(static_cast<double>(mHitStartFrame) + mHitFrames, totalF);
  const float body = TimelineFraction(mRiserBodyFrames, totalF);
  const float tailEnd = TimelineFraction(static_cast<double>(mRiserBodyFrames) + mTailFrames, totalF);
  const float riser = TimelineFraction(mRiserFrames, totalF);

  // One scale for both waveforms, so their heights compare.
  const float scale = PeakScale(mHitPeaks, PeakScale(mRiserPeaks));

  if (mRiserPeaks.numPixels != 0)
  {
    // The fade covers its share of the body, expressed as a share of the
    // riser's rectangle (which also holds the tail).
    const float fade =
        mRiserFrames > 0 ? static_cast<float>(mRiserBodyFrames) * mFadeIn / static_cast<float>(mRiserFrames) : 0.f;
    DrawWaveform(g, mRiserPeaks, IRECT(r.L, r.T, r.L + riser * width, r.B), gui::kColorGold,
                 gui::kColorGold.WithAlpha(kBandAlpha), scale, mRiserGain, fade);
  }
  if (mHitPeaks.numPixels != 0)
  {
    DrawWaveform(g, mHitPeaks, IRECT(r.L + hitStart * width, r.T, r.L + hitEnd * width, r.B), gui::kColorBlue,
                 gui::kColorBlue.WithAlpha(kBandAlpha), scale, mHitGain, 0.f);
  }

  const float bodyX = r.L + body * width;
  const float midY = (r.T + r.B) * 0.5f;
  if (mTailFrames > 0)
    g.FillRect(gui::kColorSteel.WithAlpha(kTailAlpha), IRECT(bodyX, r.T, r.L + tailEnd * width, r.B));
  g.DrawLine(gui::kColorSeparator, bodyX, r.T + 4.f, bodyX, r.B - 4.f, nullptr, 1.f);
  g.DrawLine(gui::kColorSeparator, r.L, midY, r.R, midY, nullptr, 0.5f);

  if (mPlayhead >= 0.f && mPlayhead <= 1.f)
  {
    const float x = r.L + mPlayhead * width;
    g.DrawLine(gui::kColorHighlight, x, r.T, x, r.B, nullptr, 1.5f);
    const IColor glow = gui::kColorHighlight.WithAlpha(kPlayheadGlowAlpha);
    g.DrawLine(glow, x - 1.f, r.T, x - 1.f, r.B, nullptr, 1.f);
    g.DrawLine(glow, x + 1.f, r.T, x + 1.f, r.B, nullptr, 1.f);
  }

  DrawLabels(g, bodyX);
}

void WaveformControl::DrawEmptyHint(IGraphics& g) const
{
  static const IText hint(kHintSize, gui::kColorTextSecondary, gui::kFontRegular, EAlign::Center, EVAlign::Middle);
  g.DrawText(hint, kEmptyHint, mRECT);
}

void WaveformControl::DrawLabels(IGraphics& g, float bodyX) const
{
  // Both labels sit against the body marker, not against the hit's own start.
  const IRECT& r = mRECT;
  if (mRiserFrames > 0)
  {
    static const IText riser(kLabelSize, gui::kColorGold.WithAlpha(kLabelAlpha), gui::kFontRegular, EAlign::Near,
                             EVAlign::Middle);
    g.DrawText(riser, "RISER", IRECT(r.L + 8.f, r.B - 18.f, bodyX - 4.f, r.B - 4.f));
  }
  if (mHitFrames > 0)
  {
    static const IText hit(kLabelSize, gui::kColorBlue.WithAlpha(kLabelAlpha), gui::kFontRegular, EAlign::Far,
                           EVAlign::Middle);
    g.DrawText(hit, "HIT", IRECT(bodyX + 4.f, r.B - 18.f, r.R - 8.f, r.B - 4.f));
  }
}

void WaveformControl::DrawWaveform(IGraphics& g, const WaveformPeaks& peaks, const IRECT& rect,
                                   const IColor& lineColor, const IColor& bandColor, float scale, float gain,
                                   float fadeFraction) const
{
  const float w = rect.W();
  const int cols = static_cast<int>(w);
  if (cols < 1 || peaks.numPixels < 1)
    return;

  const ColumnPeaks columns = BucketPeaksToColumns(peaks, cols);

  const float step = static_cast<float>(peaks.numPixels) / static_cast<float>(cols);
  const bool smooth = step < kSmoothBelowPeaksPerColumn;
  const float midY = (rect.T + rect.B) * 0.5f;
  const float half = (rect.B - rect.T) * kHalfHeightFraction;
  const float bandTop = midY - half;
  const float bandBottom = midY + half;
  const float fadeW = w * fadeFraction;
  const int fadeCols = static_cast<int>(fadeW);

  // Only the columns in the part of the window being drawn (while the riser
  // plays, the strips the playhead moved through).
  const IRECT area = g.GetDrawArea();
  const int first = std::max(0, static_cast<int>(std::floor(area.L - rect.L)) - kColumnMargin);
  const int last = std::min(cols - 1, static_cast<int>(std::ceil(area.R - rect.L)) + kColumnMargin);

  // Every band first, then every peak: each column owns its pixel, so the
  // order between columns changes nothing on screen, and lines of one colour
  // drawn in a row are stroked together by the back end.
  for (int c = first; c <= last; ++c)
  {
    const float x = ColumnCentreX(rect.L, c);
    g.DrawLine(bandColor, x, bandTop, x, bandBottom, nullptr, 1.f);
  }
  for (int c = first; c <= last; ++c)
  {
    float mn = columns.min[c];
    float mx = columns.max[c];
    if (smooth)
    {
      // Mean over the column and its existing neighbours, of unsmoothed values.
      const int first = std::max(0, c - 1);
      const int last = std::min(cols - 1, c + 1);
      float sumMin = 0.f;
      float sumMax = 0.f;
      for (int n = first; n <= last; ++n)
      {
        sumMin += columns.min[n];
        sumMax += columns.max[n];
      }
      const float count = static_cast<float>(last - first + 1);
      mn = sumMin / count;
      mx = sumMax / count;
    }
    mn = mn / scale * gain;
    mx = mx / scale * gain;
    if (fadeW > 0.f && c < fadeCols)
    {
      const float ramp = static_cast<float>(c) / fadeW;
      mn *= ramp;
      mx *= ramp;
    }
    mn = std::clamp(mn, -1.f, 1.f);
    mx = std::clamp(mx, -1.f, 1.f);

    const float x = ColumnCentreX(rect.L, c);
    g.DrawLine(lineColor, x, midY - mx * half, x, midY - mn * half, nullptr, 1.f);
  }
}

} // namespace mokan
