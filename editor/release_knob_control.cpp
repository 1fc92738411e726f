/*
 * Implements a knob whose drags move only its picture, while the parameter changes through Commit,
 * which sets the knob's value and then calls the commit function. Mouse-up commits the value
 * shown, a double-click commits the parameter's default, and each wheel event commits one step
 * from the parameter's current value. SetLimited keeps the limit flag and the shown milliseconds
 * and swaps the tooltip. Draw adds the scale ends, and the badge while limited.
 */
#include "editor/release_knob_control.h"

#include "editor/editor_resources.h"
#include "editor/palette.h"
#include "framework/core/IPlugParameter.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace iplug::igraphics;

namespace {

constexpr const char* kTooltip = "Riser Release";
// Room for the formatted tooltip; the text around the number takes about fifty characters, so even
// a ten-digit number fits.
constexpr int kLimitTextMaxLength = 96;
constexpr float kScaleTextSize = 9.f;
constexpr int kScaleTextAlpha = 178;
constexpr float kBadgeRadius = 6.f;

} // namespace

ReleaseKnobControl::ReleaseKnobControl(const IRECT& bounds, int paramIdx, const IVStyle& style,
                                       std::function<void(double)> commitFunc)
  : IVKnobControl(bounds, paramIdx, "RELEASE", style, false, false, -135.f, 135.f, -135.f, EDirection::Vertical, 4.0,
                  2.f),
    mCommitFunc(std::move(commitFunc))
{
  SetTooltip(kTooltip);
}

void ReleaseKnobControl::SetLimited(bool limited, int tailFrames, double sampleRate)
{
  // In double: tailFrames x 1000 overflows an int for long tails.
  const double ms = (sampleRate > 0.0 && tailFrames >= 1) ? tailFrames * 1000.0 / sampleRate : 0.0;
  // Example: limited, 22050 frames at 44100 Hz gives 500 ms, shown 500. Capping at INT_MAX keeps
  // lround's result within int. Not limited, or no sample rate, gives -1.
  const int shown =
      (limited && sampleRate > 0.0) ? static_cast<int>(std::lround(std::min(ms, static_cast<double>(INT_MAX)))) : -1;
  // A tail change that rounds to the same whole ms changes nothing and does not redraw.
  if (limited == mLimited && shown == mLimitMs)
    return;

  mLimited = limited;
  mLimitMs = shown;
  if (shown >= 0)
  {
    mLimitText.SetFormatted(kLimitTextMaxLength, "Limited to %d ms by current Riser Length and tempo", shown);
    SetTooltip(mLimitText.Get());
  }
  else
  {
    SetTooltip(kTooltip);
  }
  SetDirty(false);
}

void ReleaseKnobControl::Commit(double ms)
{
  const iplug::IParam* param = GetParam();
  if (param)
    SetValue(std::clamp(param->ToNormalized(param->Constrain(ms)), 0.0, 1.0));
  // The first redraw shows the new position before the commit function runs.
  SetDirty(false);
  if (mCommitFunc)
    mCommitFunc(ms);
  // The commit function has stored the value in the parameter by now: the
  // value text follows it at once, not at the next unrelated redraw.
  SetDirty(false);
}

void ReleaseKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  const iplug::IParam* param = GetParam();
  // Read before the base handler runs, so the commit uses the value the drag left on the knob.
  const double ms = param ? param->Constrain(param->FromNormalized(GetValue())) : 0.0;
  IKnobControlBase::OnMouseUp(x, y, mod);
  if (param)
    Commit(ms); // a click without movement commits the value it shows
}

void ReleaseKnobControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  double gearing = mGearing;
  // Fine control makes the same mouse movement change the value ten times less.
  if (IsFineControl(mod, false))
    gearing *= 10.0;
  // A gearing of zero would divide by zero below, and a negative one would invert the drag.
  if (gearing <= 0.0)
    return;

  const IRECT bounds = GetKnobDragBounds();
  // For a vertical knob T - B is negative, so dragging up raises the value: bounds 100 px high,
  // gearing 4 and dY = -10 give -10 / -100 / 4 = +0.025.
  const float span = mDirection == EDirection::Vertical ? bounds.T - bounds.B : bounds.R - bounds.L;
  const float delta = mDirection == EDirection::Vertical ? dY : dX;
  if (span != 0.f)
    mMouseDragValue += delta / span / gearing;
  mMouseDragValue = std::clamp(mMouseDragValue, 0.0, 1.0);
  // Only the picture follows the mouse; the parameter keeps its value until
  // the mouse-up commits.
  SetValue(SnapToParamSteps(mMouseDragValue));
  SetDirty(false);
}

void ReleaseKnobControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (const iplug::IParam* param = GetParam())
    Commit(param->GetDefault());
}

void ReleaseKnobControl::OnMouseWheel(float, float, const IMouseMod&, float d)
{
  const iplug::IParam* param = GetParam();
  if (d == 0.f || !param)
    return;
  // One step per event, however far the wheel turned.
  const double step = d > 0.f ? param->GetStep() : -param->GetStep();
  // One step from the parameter's stored value, not from the knob's picture, kept between the
  // parameter's minimum and maximum.
  Commit(std::clamp(param->Value() + step, param->GetMin(), param->GetMax()));
}

void ReleaseKnobControl::Draw(IGraphics& g)
{
  IVKnobControl::Draw(g);

  const IRECT& r = mRECT;
  static const IText scale(kScaleTextSize, mokan::gui::kColorTextSecondary.WithAlpha(kScaleTextAlpha),
                           mokan::gui::kFontRegular, EAlign::Center, EVAlign::Middle);
  // The scale ends sit in 12-pixel-high cells at the bottom corners.
  g.DrawText(scale, "0", IRECT(r.L, r.B - 12.f, r.L + 14.f, r.B));
  g.DrawText(scale, "500", IRECT(r.R - 22.f, r.B - 12.f, r.R, r.B));

  if (mLimited)
  {
    static const IText badge(kScaleTextSize, mokan::gui::kColorDark, mokan::gui::kFontBold, EAlign::Center,
                             EVAlign::Middle);
    // Circle and "!" share one centre, 8.5 px in from the top-right corner: the text cell
    // R-15..R-2 by T+2..T+15 is centred there.
    g.FillCircle(mokan::gui::kColorSteel, r.R - 8.5f, r.T + 8.5f, kBadgeRadius, nullptr);
    g.DrawText(badge, "!", IRECT(r.R - 15.f, r.T + 2.f, r.R - 2.f, r.T + 15.f));
  }
}
