/*
 * Keeps an editor's controls in one ordered list and draws them through a swappable backend, which
 * starts as an owned NullBackend and is replaced by the window's backend or by SetBackend.
 * ProcessFrame animates every control, updates the tooltip and, when anything is dirty, redraws
 * either a set of non-touching dirty areas or the whole frame. Each area is painted bottom to top:
 * controls, corner resizer, text entry, tooltip, host layer, then the front message box. Mouse and
 * key events go the other way, in priority order: front message box, host layer, text entry,
 * corner resizer, then the topmost control under the pointer. The captured, mouse-over and
 * last-pressed control pointers are shared by the input handlers and must be cleared, as
 * ForgetControl and RemoveAllControls do, before the control they point to is destroyed.
 */
#include "framework/graphics/IGraphics.h"

#include "framework/core/IPlugParameter.h"
#include "framework/core/WDL_String.h"
#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IMessageBoxOverlay.h"
#include "framework/graphics/ITextEntry.h"
#include "framework/graphics/NullBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace iplug::igraphics {

namespace {

// Used by DrawRadialLine to turn its angle in degrees into radians for std::sin and std::cos.
constexpr float kDegToRad = 3.14159265358979f / 180.f;
constexpr float kTooltipPadding = 6.f; // between a tooltip's frame and its text, left and right

// Milliseconds from steady_clock, which never goes backwards, so the double-click and
// tooltip-delay differences are not upset by changes to the wall clock.
double SteadyClockMs()
{
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Returns a new heap IGraphics built by the constructor below; nothing in this function keeps or
// deletes it.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale)
{
  return new IGraphics(dlg, width, height, fps, scale);
}

// An fps of zero or less becomes 60, and a scale of zero or less becomes 1. The owned backend
// means mBackend points somewhere before any window is attached. The default size is remembered so
// that double-clicking the corner resizer can restore it.
IGraphics::IGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale)
  : mDelegate(dlg), mWidth(width), mHeight(height), mDefaultWidth(width), mDefaultHeight(height),
    mFPS(fps > 0 ? fps : 60), mDrawScale(scale > 0.f ? scale : 1.f), mOwnedBackend(std::make_unique<NullBackend>()),
    mBackend(mOwnedBackend.get()), mClock(SteadyClockMs)
{
}

// Overlays and the control pointers are dropped before the controls themselves, because the text
// entry holds a control reference. The cached images are released through the backend while it
// still exists.
IGraphics::~IGraphics()
{
  mTextEntry.reset();
  mMessageBoxes.clear();
  mCapturedControl = nullptr;
  mMouseOverControl = nullptr;
  mLastDownControl = nullptr;
  mControls.clear();
  mTagMap.clear();
  mCornerResizer.reset();
  for (auto& [name, bitmap] : mBitmapCache) mBackend->DeleteImage(bitmap.GetImageId());
  mBitmapCache.clear();
  // Shows the cursor again if this object hid it, so it does not stay hidden after the editor
  // closes.
  if (mWindow && mCursorHidden) mWindow->HideMouseCursor(false, false);
  mWindow.reset();
}

// --- platform --------------------------------------------------------------------------------

void IGraphics::AttachPlatformWindow(std::unique_ptr<IPlatformWindow> window)
{
  mWindow = std::move(window);
  // A window that supplies its own backend replaces the current one, and the owned placeholder is
  // freed. A window without a backend keeps whatever backend was in use.
  if (mWindow && mWindow->GetBackend())
  {
    mBackend = mWindow->GetBackend();
    mOwnedBackend.reset();
  }
  // The new surface holds nothing yet, so every control and overlay must be painted again.
  SetAllControlsDirty();
}

void* IGraphics::GetWindowHandle() const { return mWindow ? mWindow->GetWindowHandle() : nullptr; }

void IGraphics::SetBackend(std::unique_ptr<IGraphicsBackend> backend)
{
  // A null backend is ignored and the current one stays in use.
  if (!backend) return;
  mOwnedBackend = std::move(backend);
  mBackend = mOwnedBackend.get();
  SetAllControlsDirty();
}

// --- size ------------------------------------------------------------------------------------

void IGraphics::SetSizeConstraints(int minW, int maxW, int minH, int maxH)
{
  // Each minimum is at least 1 and each maximum is never below its minimum. For example, (0, 300,
  // 200, 100) gives widths 1..300 and a fixed height of 200.
  mMinWidth = std::max(1, minW);
  mMaxWidth = std::max(mMinWidth, maxW);
  mMinHeight = std::max(1, minH);
  mMaxHeight = std::max(mMinHeight, maxH);
}

// Clamps to the constraints first, so with widths 200..800 a call with 1000 becomes 800. It
// returns false when the clamped size equals the current one.
bool IGraphics::Resize(int width, int height)
{
  width = std::clamp(width, mMinWidth, mMaxWidth);
  height = std::clamp(height, mMinHeight, mMaxHeight);
  if (width == mWidth && height == mHeight) return false;

  // An open text entry is cancelled, not committed, and the tooltip is hidden, because both were
  // placed for the old size.
  CancelTextEntry();
  HideTooltip();
  // The new size is stored before the resizer and message boxes are positioned, because both read
  // GetBounds.
  mWidth = width;
  mHeight = height;
  PositionCornerResizer();
  for (auto& box : mMessageBoxes) box->Layout(*this);
  if (mLayoutOnResize) RunLayout();
  mDelegate.OnEditorResized(mWidth, mHeight);
  SetAllControlsDirty();
  return true;
}

void IGraphics::ResizeFromUI(int width, int height)
{
  // Asks the window to change size only when Resize actually changed something, and passes the
  // clamped values.
  if (Resize(width, height) && mWindow) mWindow->RequestResize(mWidth, mHeight);
}

void IGraphics::RunLayout()
{
  // mInLayout stops a layout function that resizes the editor from running the layout again inside
  // itself.
  if (!mDelegate.mLayoutFunc || mInLayout) return;
  mInLayout = true;
  mDelegate.mLayoutFunc(this);
  mInLayout = false;
}

void IGraphics::PositionCornerResizer()
{
  if (mCornerResizer) mCornerResizer->PlaceInCorner(GetBounds());
}

// --- controls --------------------------------------------------------------------------------

IControl* IGraphics::AttachControl(IControl* control, int ctrlTag, const char* group)
{
  // A null control is not attached, and null is returned.
  if (!control) return nullptr;
  control->SetAttachment(this, ctrlTag, group);
  mControls.emplace_back(control);
  if (ctrlTag != kNoTag) mTagMap.emplace(ctrlTag, control); // the first control keeps a tag
  // A control bound to a parameter starts at that parameter's normalized value before OnInit runs.
  if (IParam* param = control->GetParam()) control->SetValue(param->GetNormalized());
  control->OnInit();
  control->OnResize();
  control->SetDirty(false);
  return control;
}

// Inserted at the front, so it is drawn beneath everything and hit-tested last. It skips
// AttachControl, so it gets no OnInit and no tag, and its bounds are the editor's bounds at the
// time of the call.
void IGraphics::AttachPanelBackground(const IPattern& pattern)
{
  auto panel = std::make_unique<IPanelControl>(GetBounds(), pattern);
  panel->SetAttachment(this, kNoTag, "");
  mControls.insert(mControls.begin(), std::move(panel));
}

void IGraphics::AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  // The resizer lives outside mControls, so GetControl, NControls and ForAllControls never see it.
  // Attaching again replaces the previous one.
  mCornerResizer = std::make_unique<ICornerResizerControl>(GetBounds(), size, color, mouseOverColor, dragColor, mode);
  mCornerResizer->SetAttachment(this, kNoTag, "");
  mLayoutOnResize = layoutOnResize;
}

IControl* IGraphics::GetControl(int idx) const
{
  // An out-of-range index gives null instead of touching the vector.
  if (idx < 0 || idx >= NControls()) return nullptr;
  return mControls[static_cast<size_t>(idx)].get();
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  const auto it = mTagMap.find(tag);
  return it == mTagMap.end() ? nullptr : it->second;
}

void IGraphics::RemoveAllControls()
{
  // Every pointer into the list is cleared before the list is destroyed, so none is left dangling.
  // The corner resizer and message boxes stay.
  mTextEntry.reset();
  mCapturedControl = nullptr;
  mMouseOverControl = nullptr;
  mLastDownControl = nullptr;
  mGestureParamIdx = kNoParameter;
  mTagMap.clear();
  mControls.clear();
  mFullFrameNeeded = true;
}

void IGraphics::ForAllControls(const std::function<void(IControl&)>& func)
{
  // Visits only mControls, in draw order; the corner resizer is not included.
  for (auto& c : mControls) func(*c);
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func)
{
  // kNoParameter and lower indices match nothing, so the call does nothing.
  if (paramIdx <= kNoParameter) return;
  for (auto& c : mControls)
    if (c->GetParamIdx() == paramIdx) func(*c);
}

void IGraphics::SetAllControlsDirty()
{
  // Together with the two flags below, this makes the next ProcessFrame draw the whole frame, not
  // just dirty areas.
  for (auto& c : mControls) c->SetDirty(false);
  if (mCornerResizer) mCornerResizer->SetDirty(false);
  mOverlayDirty = true;
  mFullFrameNeeded = true;
}

// Must be called before a control is destroyed outside RemoveAllControls. A text entry opened for
// that control is discarded without its completion.
void IGraphics::ForgetControl(const IControl* control)
{
  if (mCapturedControl == control) mCapturedControl = nullptr;
  if (mMouseOverControl == control) mMouseOverControl = nullptr;
  if (mLastDownControl == control) mLastDownControl = nullptr;
  if (mTextEntry && &mTextEntry->GetControl() == control) mTextEntry.reset();
}

// --- frame loop ------------------------------------------------------------------------------

double IGraphics::NowMs() const { return mClock ? mClock() : SteadyClockMs(); }

bool IGraphics::IsDirty() const
{
  // Returns true when any single source of change needs drawing; the overlay flag is checked first
  // because it is cheapest.
  if (mOverlayDirty) return true;
  if (mHostLayer && mHostLayer->IsDirty()) return true;
  if (mCornerResizer && mCornerResizer->IsDirty()) return true;
  for (const auto& c : mControls)
    if (c->IsDirty()) return true;
  return false;
}

bool IGraphics::ProcessFrame()
{
  // Animation runs before the dirty check, so a control that animates and marks itself dirty is
  // drawn in the same frame.
  const double now = NowMs();
  for (size_t i = 0; i < mControls.size(); ++i) mControls[i]->Animate(now);
  // May show or hide the tooltip, which sets mOverlayDirty and so can trigger a draw by itself.
  UpdateTooltip(now);
  if (!IsDirty()) return false;
  // Partial drawing is used when CollectDirtyAreas accepts it; otherwise the whole frame is drawn.
  if (CollectDirtyAreas())
    DrawFrame(&mDirtyAreas);
  else
    Draw();
  return true;
}

namespace {

// Adds area to a list of areas that do not touch each other, joining it with every area it touches.
void AddArea(std::vector<IRECT>& areas, IRECT area)
{
  // Touching includes shared edges, because the tests use <=. For example, with (0,0,10,10) in the
  // list, adding (10,0,20,10) merges into (0,0,20,10). A merged entry is removed by moving the
  // last one into its slot.
  for (size_t i = 0; i < areas.size();)
  {
    const IRECT& other = areas[i];
    const bool touches = area.L <= other.R && other.L <= area.R && area.T <= other.B && other.T <= area.B;
    if (!touches)
    {
      ++i;
      continue;
    }
    area = area.Union(other);
    areas[i] = areas.back();
    areas.pop_back();
    i = 0; // the larger area may touch areas it did not before
  }
  areas.push_back(area);
}

} // namespace

// Returns true only when drawing just mDirtyAreas is possible and worth it. A full-frame request,
// overlay changes, a dirty host layer, or a backend that cannot keep the previous frame at this
// size and scale all force a whole frame.
bool IGraphics::CollectDirtyAreas()
{
  mDirtyAreas.clear();
  if (mFullFrameNeeded || mOverlayDirty || (mHostLayer && mHostLayer->IsDirty()) ||
      !mBackend->KeepsFrame(mWidth, mHeight, mScreenScale))
    return false;

  const IRECT bounds = GetBounds();
  float covered = 0.f;
  auto add = [&](const IControl& c) {
    // Rounded outward to whole pixels and clipped to the window; an area that ends up empty is
    // skipped.
    const IRECT area = c.GetDirtyArea().GetPixelAlignedOutward().Intersect(bounds);
    if (!area.Empty()) AddArea(mDirtyAreas, area);
  };
  // Hidden controls count too: what they covered must be drawn again.
  for (const auto& c : mControls)
    if (c->IsDirty()) add(*c);
  if (mCornerResizer && mCornerResizer->IsDirty()) add(*mCornerResizer);

  // Too many separate areas cost more than one full draw, so a whole frame is used instead.
  if (mDirtyAreas.size() > kMaxDirtyAreas)
    return false;
  // The areas never touch, so their summed sizes equal the exact covered area without double
  // counting.
  for (const IRECT& area : mDirtyAreas) covered += area.W() * area.H();
  // When most of the window changes, one whole frame costs less than its parts.
  return covered <= 0.5f * bounds.W() * bounds.H();
}

void IGraphics::Draw() { DrawFrame(nullptr); }

void IGraphics::DrawFrame(const std::vector<IRECT>* areas)
{
  // With areas, the backend is told which parts will change. Without them, mDirtyAreas is emptied
  // so it no longer describes this frame.
  if (areas)
  {
    mBackend->BeginFrameAreas(mWidth, mHeight, mScreenScale, *areas);
  }
  else
  {
    mDirtyAreas.clear();
    mBackend->BeginFrame(mWidth, mHeight, mScreenScale);
  }
  // Clip and alpha are reset, because the drawing primitives leave global alpha set from their
  // last blend.
  mBackend->ResetClip();
  mBackend->SetGlobalAlpha(1.f);

  mDrawingArea = true;
  if (areas)
    for (const IRECT& area : *areas)
    {
      // Each area is opened on the backend before it is painted.
      mBackend->BeginArea(area);
      DrawArea(area);
    }
  else
    DrawArea(GetBounds());
  mDrawingArea = false;

  // Dirty flags are cleared only after every area is drawn. Hidden controls are cleared too, since
  // CollectDirtyAreas already counted them.
  for (auto& c : mControls) c->ClearDirty();
  if (mCornerResizer) mCornerResizer->ClearDirty();

  mBackend->EndFrame();
  mOverlayDirty = false;
  mFullFrameNeeded = false;
}

void IGraphics::DrawControl(IControl& control, const IRECT& area)
{
  // The clip is the control's pixel-aligned rectangle within the current area, so a control
  // outside the area is skipped and cannot paint beyond its own bounds.
  const IRECT clip = control.GetRECT().GetPixelAlignedOutward().Intersect(area);
  if (clip.Empty()) return;
  // Save and Restore keep the clip and any state the control changes from leaking into the next
  // control.
  mBackend->Save();
  mBackend->SetClipRect(clip);
  control.Draw(*this);
  mBackend->Restore();
}

void IGraphics::ClipToArea(const IRECT& area)
{
  // The overlays of a whole frame are not clipped at all.
  if (area == GetBounds())
    mBackend->ResetClip();
  else
    mBackend->SetClipRect(area);
}

void IGraphics::DrawArea(const IRECT& area)
{
  // Remembers the area being painted while its contents are drawn.
  mDrawArea = area;
  // List order is paint order: controls attached earlier are drawn beneath later ones, and hidden
  // controls are skipped.
  for (auto& c : mControls)
    if (!c->IsHidden()) DrawControl(*c, area);
  // The resizer is drawn after every control, so it is always on top of them.
  if (mCornerResizer) DrawControl(*mCornerResizer, area);

  // The overlays lie above the controls: whatever the area redrew beneath them, they cover again.
  if (mTextEntry)
  {
    const IRECT clip = mTextEntry->GetBounds().GetPixelAlignedOutward().Intersect(area);
    if (!clip.Empty())
    {
      mBackend->Save();
      mBackend->SetClipRect(clip);
      mTextEntry->Draw(*this);
      mBackend->Restore();
    }
  }
  if (mTooltipShown) DrawTooltip(area);
  if (mHostLayer)
  {
    mBackend->Save();
    ClipToArea(area);
    mHostLayer->Draw(*this);
    mBackend->Restore();
  }
  // Only the front box of the queue is drawn; the others wait until it is dismissed.
  if (IMessageBoxOverlay* box = FrontMessageBox())
  {
    mBackend->Save();
    ClipToArea(area);
    box->Draw(*this);
    mBackend->Restore();
  }
}

// --- drawing primitives ----------------------------------------------------------------------

void IGraphics::ApplyBlend(const IBlend* blend) { mBackend->SetGlobalAlpha(BlendWeight(blend)); }

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  ApplyBlend(blend);
  // Each primitive starts from an empty path, so segments from an earlier shape are not filled
  // again.
  mBackend->PathClear();
  mBackend->PathRect(bounds);
  mBackend->PathFill(color);
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathRect(bounds);
  mBackend->PathStroke(color, thickness);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  // A radius of zero or less falls back to a plain rectangle.
  if (cornerRadius > 0.f)
    mBackend->PathRoundRect(bounds, cornerRadius);
  else
    mBackend->PathRect(bounds);
  mBackend->PathFill(color);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend,
                              float thickness)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  if (cornerRadius > 0.f)
    mBackend->PathRoundRect(bounds, cornerRadius);
  else
    mBackend->PathRect(bounds);
  mBackend->PathStroke(color, thickness);
}

// Each radius is clamped to between 0 and half the shorter side. On a 40x20 rectangle a radius of
// 15 becomes 10, and a negative radius gives a square corner.
void IGraphics::PathRoundRectVarying(const IRECT& r, float rTL, float rTR, float rBR, float rBL)
{
  const float maxR = 0.5f * std::min(r.W(), r.H());
  rTL = std::clamp(rTL, 0.f, maxR);
  rTR = std::clamp(rTR, 0.f, maxR);
  rBR = std::clamp(rBR, 0.f, maxR);
  rBL = std::clamp(rBL, 0.f, maxR);
  mBackend->PathClear();
  // The path starts just after the top-left corner and runs along the top, right, bottom and left
  // edges. The top-left arc is drawn last, before closing.
  mBackend->PathMoveTo(r.L + rTL, r.T);
  mBackend->PathLineTo(r.R - rTR, r.T);
  if (rTR > 0.f) mBackend->PathArc(r.R - rTR, r.T + rTR, rTR, 0.f, 90.f);
  mBackend->PathLineTo(r.R, r.B - rBR);
  if (rBR > 0.f) mBackend->PathArc(r.R - rBR, r.B - rBR, rBR, 90.f, 180.f);
  mBackend->PathLineTo(r.L + rBL, r.B);
  if (rBL > 0.f) mBackend->PathArc(r.L + rBL, r.B - rBL, rBL, 180.f, 270.f);
  mBackend->PathLineTo(r.L, r.T + rTL);
  if (rTL > 0.f) mBackend->PathArc(r.L + rTL, r.T + rTL, rTL, 270.f, 360.f);
  mBackend->PathClose();
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float rTL, float rTR, float rBR, float rBL,
                              const IBlend* blend)
{
  ApplyBlend(blend);
  PathRoundRectVarying(bounds, rTL, rTR, rBR, rBL);
  mBackend->PathFill(color);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float rTL, float rTR, float rBR, float rBL,
                              const IBlend* blend, float thickness)
{
  ApplyBlend(blend);
  PathRoundRectVarying(bounds, rTL, rTR, rBR, rBL);
  mBackend->PathStroke(color, thickness);
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathCircle(cx, cy, r);
  mBackend->PathFill(color);
}

void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend, float thickness)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathCircle(cx, cy, r);
  mBackend->PathStroke(color, thickness);
}

void IGraphics::FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathEllipse(bounds.MW(), bounds.MH(), 0.5f * bounds.W(), 0.5f * bounds.H());
  mBackend->PathFill(color);
}

void IGraphics::DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathEllipse(bounds.MW(), bounds.MH(), 0.5f * bounds.W(), 0.5f * bounds.H());
  mBackend->PathStroke(color, thickness);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness, ELineCap cap)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathMoveTo(x1, y1);
  mBackend->PathLineTo(x2, y2);
  mBackend->PathStroke(color, thickness, cap);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathMoveTo(x1, y1);
  mBackend->PathLineTo(x2, y2);
  mBackend->PathLineTo(x3, y3);
  mBackend->PathClose();
  mBackend->PathFill(color);
}

void IGraphics::DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend, float thickness)
{
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathMoveTo(x1, y1);
  mBackend->PathLineTo(x2, y2);
  mBackend->PathLineTo(x3, y3);
  mBackend->PathClose();
  mBackend->PathStroke(color, thickness);
}

void IGraphics::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend,
                        float thickness)
{
  // Equal angles draw nothing. Reversed angles are swapped, so (90, 30) strokes the same arc as
  // (30, 90).
  if (a1 == a2) return;
  ApplyBlend(blend);
  mBackend->PathClear();
  mBackend->PathArc(cx, cy, r, std::min(a1, a2), std::max(a1, a2));
  mBackend->PathStroke(color, thickness);
}

void IGraphics::DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                               const IBlend* blend, float thickness)
{
  // Angle 0 points straight up (y decreasing) and 90 points toward +x. At 90 degrees with rMin 10
  // and rMax 20, the line runs from (cx+10, cy) to (cx+20, cy).
  const float s = std::sin(angle * kDegToRad);
  const float c = std::cos(angle * kDegToRad);
  DrawLine(color, cx + rMin * s, cy - rMin * c, cx + rMax * s, cy - rMax * c, blend, thickness);
}

namespace {

// Picks the anchor point the backend draws text from. For example, Center and Middle on
// (0,0,100,20) give (50,10), and Far and Bottom give (100,20).
void TextAnchor(const IText& text, const IRECT& bounds, float& x, float& y)
{
  switch (text.mAlign)
  {
    case EAlign::Near: x = bounds.L; break;
    case EAlign::Center: x = bounds.MW(); break;
    case EAlign::Far: x = bounds.R; break;
  }
  switch (text.mVAlign)
  {
    case EVAlign::Top: y = bounds.T; break;
    case EVAlign::Middle: y = bounds.MH(); break;
    case EVAlign::Bottom: y = bounds.B; break;
  }
}

} // namespace

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  // A null or empty string draws nothing and leaves the global alpha untouched.
  if (!str || !*str) return;
  float x = 0.f;
  float y = 0.f;
  TextAnchor(text, bounds, x, y);
  ApplyBlend(blend);
  mBackend->DrawText(text, x, y, str);
}

// bounds is both input and output: on entry it is the layout box that fixes the anchor, on return
// it is the measured rectangle. The result is its width.
float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  float x = 0.f;
  float y = 0.f;
  TextAnchor(text, bounds, x, y);
  if (!str || !*str)
  {
    // An empty string measures as a zero-size rectangle at the anchor.
    bounds = IRECT(x, y, x, y);
    return 0.f;
  }
  bounds = mBackend->MeasureText(text, x, y, str);
  return bounds.W();
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend)
{
  if (!bitmap.IsValid()) return;
  // An out-of-range frame is clamped to the first or last frame rather than failing.
  frame = std::clamp(frame, 0, bitmap.N() - 1);
  const float fw = static_cast<float>(bitmap.FW());
  const float fh = static_cast<float>(bitmap.FH());
  // On whole pixels: a bitmap placed between pixels would be resampled, blurred, and show
  // faint edges of what it draws.
  const float scale = mScreenScale;
  // With a screen scale of 2, a left edge of 10.3 becomes round(20.6)/2 = 10.5, which is a whole
  // device pixel.
  const float left = std::round(bounds.L * scale) / scale;
  const float top = std::round(bounds.T * scale) / scale;
  // The whole strip is drawn, shifted so that the chosen frame lands at the destination. For a
  // horizontal strip with 50-pixel frames, frame 2 at left 100 puts the image at x 0.
  const float x = bitmap.GetFramesAreHorizontal() ? left - frame * fw : left;
  const float y = bitmap.GetFramesAreHorizontal() ? top : top - frame * fh;
  // The destination is limited to one frame and to the given bounds, so the neighbouring frames in
  // the strip never show.
  const IRECT dest(left, top, left + std::min(fw, bounds.W()), top + std::min(fh, bounds.H()));
  if (dest.Empty()) return;
  ApplyBlend(blend);
  mBackend->DrawImage(bitmap.GetImageId(), x, y, static_cast<float>(bitmap.W()), static_cast<float>(bitmap.H()), dest,
                      1.f);
}

// --- resources -------------------------------------------------------------------------------

IResourceData IGraphics::LocateResource(const char* fileName) const
{
  // A locator set on the delegate takes precedence over the shared graphics services. With
  // neither, an empty, invalid result is returned.
  if (mDelegate.mLocateResourceFunc) return mDelegate.mLocateResourceFunc(fileName);
  if (const auto& locate = GetGraphicsServices().locateResource) return locate(fileName);
  return {};
}

bool IGraphics::LoadFont(const char* fontID, const char* fileName)
{
  // Empty ids or file names fail. A font the backend already has returns true without locating the
  // file again.
  if (!fontID || !*fontID || !fileName || !*fileName) return false;
  if (mBackend->HasFont(fontID)) return true;
  const IResourceData res = LocateResource(fileName);
  return res.IsValid() && mBackend->LoadFont(fontID, res.data, res.size);
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int)
{
  if (!name || !*name) return IBitmap();
  // The cache is keyed by name alone, so a later call with different nStates or frame direction
  // returns the bitmap from the first call.
  if (const auto it = mBitmapCache.find(name); it != mBitmapCache.end()) return it->second;
  const IResourceData res = LocateResource(name);
  if (!res.IsValid()) return IBitmap();
  int w = 0;
  int h = 0;
  const int id = mBackend->CreateImage(res.data, res.size, w, h);
  // A non-positive id or size counts as failure. Failures are not cached, so the next call tries
  // again.
  if (id <= 0 || w <= 0 || h <= 0) return IBitmap();
  const IBitmap bitmap(id, w, h, nStates, framesAreHorizontal);
  mBitmapCache.emplace(name, bitmap);
  return bitmap;
}

// --- input -----------------------------------------------------------------------------------

IControl* IGraphics::GetMouseControl(float x, float y) const
{
  // Searched from the end of the list, so the control drawn on top wins; the corner resizer is not
  // part of this search.
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
  {
    IControl* c = it->get();
    if (c->IsMouseTarget() && c->IsHit(x, y)) return c;
  }
  return nullptr;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mLastX = x;
  mLastY = y;
  // Tooltips stay suppressed until the button is released.
  HideTooltip();
  mTooltipSuppressed = true;

  if (IMessageBoxOverlay* box = FrontMessageBox())
  {
    // A message box is modal: the press only marks a button, and the button fires on release in
    // OnMouseUp.
    box->Layout(*this);
    box->SetPressedButton(box->ButtonAt(x, y));
    mMessageBoxHasMouse = true;
    mOverlayDirty = true;
    return;
  }

  // The host layer claims the press only if its handler returns true; otherwise the press falls
  // through.
  if (mHostLayer && mHostLayer->OnMouseDown(*this, x, y, mod))
  {
    mHostLayerHasMouse = true;
    return;
  }

  if (mTextEntry)
  {
    // A press inside the entry moves its caret and keeps its later drags. A press elsewhere
    // commits the text, then carries on.
    if (mTextEntry->GetBounds().Contains(x, y))
    {
      mTextEntry->OnMouseDown(*this, x, mod.S);
      mTextEntryHasMouse = true;
      mOverlayDirty = true;
      mLastDownControl = nullptr;
      return;
    }
    CommitTextEntry(); // a click elsewhere commits, then acts as usual
  }

  const double now = NowMs();
  auto isDoubleClick = [&](const IControl* target) {
    // A double click needs the same non-null target, the same button, and a press within
    // kDoubleClickMs and kDoubleClickDistance on each axis.
    return target != nullptr && target == mLastDownControl && mod.R == mLastDownRight &&
           now - mLastDownMs <= kDoubleClickMs && std::fabs(x - mLastDownX) <= kDoubleClickDistance &&
           std::fabs(y - mLastDownY) <= kDoubleClickDistance;
  };
  auto rememberPress = [&](IControl* target, bool wasDouble) {
    mLastDownControl = target;
    mLastDownMs = wasDouble ? -1.0e9 : now; // a third press starts again
    mLastDownX = x;
    mLastDownY = y;
    mLastDownRight = mod.R;
  };

  // The resizer is tested before the controls beneath it. A double click restores the default
  // size.
  if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y))
  {
    const bool dbl = isDoubleClick(mCornerResizer.get());
    rememberPress(mCornerResizer.get(), dbl);
    if (dbl)
    {
      ResizeFromUI(mDefaultWidth, mDefaultHeight);
      return;
    }
    mResizing = true;
    // Stores the pointer's offset from the bottom-right corner. In a 400x300 window, a press at
    // (395,296) gives 5 and 4, so a later move to (495,346) asks for 500x350.
    mResizeGrabDX = static_cast<float>(mWidth) - x;
    mResizeGrabDY = static_cast<float>(mHeight) - y;
    mCornerResizer->SetDragging(true);
    return;
  }

  IControl* target = GetMouseControl(x, y);
  const bool dbl = isDoubleClick(target);
  rememberPress(target, dbl);
  if (!target) return;

  // The captured control gets every drag and the release, wherever the pointer goes.
  mCapturedControl = target;
  if (target->GetParam())
  {
    // The host is told a gesture begins before the control changes its value.
    mGestureParamIdx = target->GetParamIdx();
    mDelegate.BeginInformHostOfParamChangeFromUI(mGestureParamIdx);
  }
  if (dbl)
    target->OnMouseDblClick(x, y, mod);
  else
    target->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  mLastX = x;
  mLastY = y;

  // Release goes to whatever took the press. A message-box button fires only when released over
  // the same button that was pressed; layout is refreshed first so hit tests use the current size.
  if (mMessageBoxHasMouse)
  {
    mMessageBoxHasMouse = false;
    if (IMessageBoxOverlay* box = FrontMessageBox())
    {
      box->Layout(*this);
      const int pressed = box->GetPressedButton();
      box->SetPressedButton(-1);
      mOverlayDirty = true;
      if (pressed >= 0 && box->ButtonAt(x, y) == pressed) DismissFrontMessageBox(box->GetButtonResult(pressed));
    }
    return;
  }

  if (mHostLayerHasMouse)
  {
    mHostLayerHasMouse = false;
    if (mHostLayer) mHostLayer->OnMouseUp(*this, x, y, mod);
    return;
  }

  if (mTextEntryHasMouse)
  {
    mTextEntryHasMouse = false;
    return;
  }

  if (mResizing)
  {
    mResizing = false;
    if (mCornerResizer) mCornerResizer->SetDragging(false);
  }
  else if (IControl* c = mCapturedControl)
  {
    c->OnMouseUp(x, y, mod);
  }

  // The gesture ends after the control's OnMouseUp, so any value it sets on release still falls
  // inside the gesture.
  if (mGestureParamIdx != kNoParameter)
  {
    const int idx = mGestureParamIdx;
    mGestureParamIdx = kNoParameter;
    mDelegate.EndInformHostOfParamChangeFromUI(idx);
  }
  mCapturedControl = nullptr;
  mTooltipSuppressed = false;
  // The tooltip timer restarts and hover is recomputed, because hover was not tracked while a
  // control held the mouse.
  mTooltipRestStartMs = NowMs();
  UpdateMouseOver(x, y, mod);
}

void IGraphics::OnMouseMove(float x, float y, const IMouseMod& mod)
{
  // Deltas are measured from the last event whatever handles it, so a drag never jumps after a
  // hover.
  const float dX = x - mLastX;
  const float dY = y - mLastY;
  mLastX = x;
  mLastY = y;

  // While a message box is up, hover goes only to its buttons, unless a drag or resize started
  // before it appeared.
  if (IMessageBoxOverlay* box = FrontMessageBox(); box && !mCapturedControl && !mResizing)
  {
    SetMouseOverControl(nullptr);
    box->Layout(*this);
    box->SetHoverButton(box->ButtonAt(x, y));
    mOverlayDirty = true;
    return;
  }

  // The host layer sees moves only when no control drag, resize or text selection is under way,
  // and claims them by returning true.
  if (mHostLayer && !mCapturedControl && !mResizing && !mTextEntryHasMouse && mHostLayer->OnMouseMove(*this, x, y, mod))
  {
    SetMouseOverControl(nullptr);
    return;
  }

  if (mTextEntryHasMouse)
  {
    if (mTextEntry) mTextEntry->OnMouseDrag(*this, x);
    mOverlayDirty = true;
    return;
  }

  if (mResizing)
  {
    // The requested size is the pointer plus the grab offset, rounded; Resize then applies the
    // constraints.
    ResizeFromUI(static_cast<int>(std::lround(x + mResizeGrabDX)), static_cast<int>(std::lround(y + mResizeGrabDY)));
    return;
  }

  if (mCapturedControl)
  {
    // Moves with no change in position are not passed to the control.
    if (dX != 0.f || dY != 0.f) mCapturedControl->OnMouseDrag(x, y, dX, dY, mod);
    return;
  }

  // Each move restarts the rest timer while no tooltip is shown, so a tooltip appears only after
  // the pointer rests for kTooltipDelayMs. Moves do not restart it once the tooltip is up.
  if (!mTooltipShown) mTooltipRestStartMs = NowMs();
  UpdateMouseOver(x, y, mod);
}

void IGraphics::UpdateMouseOver(float x, float y, const IMouseMod& mod)
{
  // The resizer takes hover before any control under it. OnMouseOver is called on every move, not
  // only on entry.
  const bool overResizer = mCornerResizer && mCornerResizer->GetRECT().Contains(x, y);
  if (mCornerResizer)
  {
    if (overResizer)
      mCornerResizer->OnMouseOver(x, y, mod);
    else
      mCornerResizer->OnMouseOut();
  }
  IControl* c = overResizer ? nullptr : GetMouseControl(x, y);
  SetMouseOverControl(c);
  if (c) c->OnMouseOver(x, y, mod);
}

void IGraphics::SetMouseOverControl(IControl* control)
{
  // On a real change, the tooltip is hidden and its timer restarted. The old control hears
  // OnMouseOut after the new one is stored.
  if (control == mMouseOverControl) return;
  IControl* old = mMouseOverControl;
  mMouseOverControl = control;
  HideTooltip();
  mTooltipRestStartMs = NowMs();
  if (old) old->OnMouseOut();
}

void IGraphics::OnMouseOut()
{
  if (mCapturedControl || mResizing) return; // the drag goes on outside the window
  SetMouseOverControl(nullptr);
  if (mCornerResizer) mCornerResizer->OnMouseOut();
  if (IMessageBoxOverlay* box = FrontMessageBox())
  {
    box->SetHoverButton(-1);
    mOverlayDirty = true;
  }
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  // The wheel is ignored while a box, text entry, drag, resize or modal host layer is active.
  if (FrontMessageBox() || mTextEntry || mCapturedControl || mResizing) return;
  if (mHostLayer && mHostLayer->IsModal()) return;
  HideTooltip();
  IControl* c = GetMouseControl(x, y);
  if (!c) return;
  const bool gesture = c->GetParam() != nullptr;
  const int idx = c->GetParamIdx();
  // Each wheel event is its own begin/end gesture for a control bound to a parameter.
  if (gesture) mDelegate.BeginInformHostOfParamChangeFromUI(idx);
  c->OnMouseWheel(x, y, mod, d);
  if (gesture) mDelegate.EndInformHostOfParamChangeFromUI(idx);
}

bool IGraphics::CanDrop(float x, float y) const
{
  // A modal host layer refuses every drop.
  if (mHostLayer && mHostLayer->IsModal()) return false;
  const IControl* c = GetMouseControl(x, y);
  return c != nullptr && c->AcceptsDrops();
}

bool IGraphics::OnDrop(const char* path, float x, float y)
{
  if (!CanDrop(x, y)) return false;
  // CanDrop just checked this control, so the lookup here cannot give null.
  GetMouseControl(x, y)->OnDrop(path);
  return true;
}

bool IGraphics::OnKeyDown(const IKeyPress& key)
{
  if (IMessageBoxOverlay* box = FrontMessageBox())
  {
    // Return, or a single space typed as text with no key code, gives the box's return result.
    if (key.key == EKey::Return || (key.key == EKey::None && key.utf8[0] == ' ' && key.utf8[1] == '\0'))
    {
      DismissFrontMessageBox(box->GetReturnResult());
      return true;
    }
    if (key.key == EKey::Escape)
    {
      DismissFrontMessageBox(box->GetEscapeResult());
      return true;
    }
    // Other keys are reported as unhandled, but the box stays open and they reach nothing else.
    return false;
  }

  if (mHostLayer && mHostLayer->OnKeyDown(*this, key)) return true;

  // An open text entry takes every key, whether or not it used it.
  if (mTextEntry)
  {
    mOverlayDirty = true;
    switch (mTextEntry->OnKey(key))
    {
      case ITextEntry::EResult::Commit: CommitTextEntry(); break;
      case ITextEntry::EResult::Cancel: CancelTextEntry(); break;
      case ITextEntry::EResult::None: break;
    }
    return true;
  }
  return false;
}

// Losing focus keeps the typed text instead of discarding it.
void IGraphics::OnFocusLost() { CommitTextEntry(); }

// --- platform services -----------------------------------------------------------------------

void IGraphics::SetMouseCursor(ECursor cursor)
{
  mCursor = cursor;
  if (mWindow) mWindow->SetMouseCursor(cursor);
}

void IGraphics::HideMouseCursor(bool hide, bool lock)
{
  // Only changes reach the window; mCursorHidden is also what the destructor checks to show the
  // cursor again.
  if (mCursorHidden == hide) return;
  mCursorHidden = hide;
  if (mWindow) mWindow->HideMouseCursor(hide, lock);
}

bool IGraphics::OpenURL(const char* url, const char* msgWindowTitle, const char* confirmMsg,
                        const char* errMsgOnFailure)
{
  if (!url || !*url) return false;
  // The strings are copied so the confirmation callback, run later, does not depend on the
  // caller's pointers. A failure message is shown only when one was given.
  auto open = [this, target = std::string(url), title = std::string(msgWindowTitle ? msgWindowTitle : ""),
               failure = std::string(errMsgOnFailure ? errMsgOnFailure : "")]() {
    const auto& openURL = GetGraphicsServices().openURL;
    const bool ok = openURL && openURL(target.c_str());
    if (!ok && !failure.empty()) ShowMessageBox(failure.c_str(), title.c_str(), kMB_OK);
    return ok;
  };
  // With a confirmation message this returns true at once, before the user answers; the URL opens
  // only on Yes.
  if (confirmMsg && *confirmMsg)
  {
    ShowMessageBox(confirmMsg, msgWindowTitle, kMB_YESNO, [open](EMsgBoxResult r) {
      if (r == kYES) open();
    });
    return true;
  }
  return open();
}

void IGraphics::PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action, const char* ext,
                              IFileDialogCompletionHandlerFunc completion)
{
  // Without a dialog service, the file name is cleared and the completion runs at once, as if the
  // user cancelled.
  const auto& prompt = GetGraphicsServices().promptForFile;
  if (prompt)
  {
    prompt(fileName, path, action, ext ? ext : "", std::move(completion));
    return;
  }
  fileName.Set(""); // no dialog available: the same as cancelled
  if (completion) completion(fileName, path);
}

EMsgBoxResult IGraphics::ShowMessageBox(const char* text, const char* title, EMsgBoxType type,
                                        IMsgBoxCompletionHandlerFunc completion)
{
  // Boxes queue at the back and only the front one is shown. The answer arrives through the
  // completion, so the return value is always kNoResult.
  mMessageBoxes.push_back(std::make_unique<IMessageBoxOverlay>(text, title, type, std::move(completion)));
  mMessageBoxes.back()->Layout(*this);
  HideTooltip();
  mOverlayDirty = true;
  return kNoResult;
}

void IGraphics::SetHostLayer(IGraphicsHostLayer* layer)
{
  // Only the pointer is stored; nothing here deletes the layer. Passing null removes it.
  mHostLayer = layer;
  mHostLayerHasMouse = false;
  mOverlayDirty = true;
}

int IGraphics::NMessageBoxes() const { return static_cast<int>(mMessageBoxes.size()); }

const IMessageBoxOverlay* IGraphics::GetMessageBox() const { return FrontMessageBox(); }

IMessageBoxOverlay* IGraphics::FrontMessageBox() const
{
  return mMessageBoxes.empty() ? nullptr : mMessageBoxes.front().get();
}

void IGraphics::DismissFrontMessageBox(EMsgBoxResult result)
{
  if (mMessageBoxes.empty()) return;
  // The box leaves the queue before its completion runs, so a completion that shows another box
  // sees a queue without the dismissed one. The box lives until this function returns.
  std::unique_ptr<IMessageBoxOverlay> box = std::move(mMessageBoxes.front());
  mMessageBoxes.pop_front();
  mOverlayDirty = true;
  // The box covered controls, so the whole frame is drawn again.
  SetAllControlsDirty();
  box->RunCompletion(result);
}

// --- tooltips --------------------------------------------------------------------------------

void IGraphics::EnableTooltips(bool enable)
{
  // Disabling hides a tooltip that is already on screen.
  mTooltipsEnabled = enable;
  if (!enable) HideTooltip();
}

void IGraphics::HideTooltip()
{
  // Does nothing when no tooltip is shown; otherwise it forces a full redraw, since the tooltip
  // may sit over any control.
  if (!mTooltipShown) return;
  mTooltipShown = false;
  mOverlayDirty = true;
  SetAllControlsDirty();
}

void IGraphics::UpdateTooltip(double nowMs)
{
  // Any drag, resize, text entry or message box hides the tooltip and keeps it hidden.
  if (!mTooltipsEnabled || mTooltipSuppressed || mCapturedControl || mResizing || mTextEntry || FrontMessageBox())
  {
    HideTooltip();
    return;
  }
  IControl* c = mMouseOverControl;
  if (!c || !c->IsMouseTarget() || !*c->GetTooltip())
  {
    HideTooltip();
    return;
  }
  // The text and pointer position are taken once, when it appears, so the tooltip stays put while
  // shown.
  if (!mTooltipShown && nowMs - mTooltipRestStartMs >= kTooltipDelayMs)
  {
    mTooltipShown = true;
    mTooltipText = c->GetTooltip();
    mTooltipX = mLastX;
    mTooltipY = mLastY;
    mOverlayDirty = true;
  }
}

void IGraphics::DrawTooltip(const IRECT& area)
{
  static const IText text(13.f, COLOR_BLACK, "Roboto-Regular", EAlign::Near, EVAlign::Middle);
  IRECT measured;
  // The width is the text width plus padding on both sides, and the height is fixed at 20.
  const float w = MeasureText(text, mTooltipText.c_str(), measured) + 2.f * kTooltipPadding;
  const float h = 20.f;
  float left = mTooltipX + 12.f;
  float top = mTooltipY + 18.f;
  // Kept inside the window. In a 400-wide window, a 100-wide tooltip with its pointer at x 350
  // would start at 362 and end at 462, so it moves to 300. Past the bottom edge it flips above the
  // pointer.
  if (left + w > mWidth) left = std::max(0.f, mWidth - w);
  if (top + h > mHeight) top = std::max(0.f, mTooltipY - h - 4.f);
  const IRECT box(left, top, left + w, top + h);

  mBackend->Save();
  ClipToArea(area);
  FillRoundRect(IColor(245, 250, 250, 245), box, 3.f);
  DrawRoundRect(IColor(255, 90, 90, 90), box, 3.f, nullptr, 1.f);
  DrawText(text, mTooltipText.c_str(), box.GetPadded(kTooltipPadding, 0.f, -kTooltipPadding, 0.f));
  mBackend->Restore();
}

// --- text entry ------------------------------------------------------------------------------

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx)
{
  // An entry already open is committed, not cancelled, before the new one replaces it.
  if (mTextEntry) CommitTextEntry();
  HideTooltip();
  mTextEntry = std::make_unique<ITextEntry>(control, text, bounds, str, valIdx);
  if (mWindow) mWindow->SetTextEntryActive(true);
  mOverlayDirty = true;
}

bool IGraphics::IsTextEntryOpen() const { return mTextEntry != nullptr; }

void IGraphics::CloseTextEntry()
{
  // Closing discards the text without calling the control's completion.
  if (!mTextEntry) return;
  mTextEntry.reset();
  mTextEntryHasMouse = false;
  if (mWindow) mWindow->SetTextEntryActive(false);
  SetAllControlsDirty();
}

void IGraphics::CommitTextEntry()
{
  if (!mTextEntry) return;
  // The control, text and index are copied first because CloseTextEntry destroys the entry. The
  // completion runs afterwards, so it may open a new entry.
  IControl& control = mTextEntry->GetControl();
  const std::string text = mTextEntry->GetText();
  const int valIdx = mTextEntry->GetValIdx();
  CloseTextEntry();
  control.OnTextEntryCompletion(text.c_str(), valIdx);
}

void IGraphics::CancelTextEntry() { CloseTextEntry(); }

} // namespace iplug::igraphics
