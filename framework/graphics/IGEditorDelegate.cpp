/*
 * Manages the lifetime of the editor's IGraphics. Both ways of opening, with a native window or
 * headless, close any open editor and then build the graphics through the installed factory. They
 * finish by running the layout, restoring the last size and pushing every parameter value into its
 * controls. Closing records the size before destroying the graphics, so the next open can restore
 * it. Parameter changes from the plug-in side reach the controls through
 * SendParameterValueFromDelegate.
 */
#include "framework/graphics/IGEditorDelegate.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsPlatform.h"

namespace iplug::igraphics {

IGEditorDelegate::~IGEditorDelegate() { CloseWindow(); }

IGraphics* IGEditorDelegate::CreateGraphicsAndLayout()
{
  // Closes any open editor first, which also records its size for FinishOpening.
  CloseWindow();
  if (!mMakeGraphicsFunc) return nullptr;
  mGraphics.reset(mMakeGraphicsFunc());
  return mGraphics.get();
}

void* IGEditorDelegate::OpenWindow(void* pParent)
{
  IGraphics* graphics = CreateGraphicsAndLayout();
  if (!graphics) return nullptr;

  const auto& makeWindow = GetGraphicsServices().makeWindow;
  std::unique_ptr<IPlatformWindow> window = makeWindow ? makeWindow(*graphics, pParent) : nullptr;
  // Without a platform window the new graphics is discarded, so no editor is left open.
  if (!window)
  {
    mGraphics.reset();
    return nullptr;
  }
  graphics->AttachPlatformWindow(std::move(window));
  FinishOpening();
  return mGraphics ? mGraphics->GetWindowHandle() : nullptr;
}

IGraphics* IGEditorDelegate::OpenHeadless(std::unique_ptr<IGraphicsBackend> backend)
{
  IGraphics* graphics = CreateGraphicsAndLayout();
  if (!graphics) return nullptr;
  // A null backend leaves the graphics with the backend it already has.
  if (backend) graphics->SetBackend(std::move(backend));
  FinishOpening();
  return mGraphics.get();
}

void IGEditorDelegate::FinishOpening()
{
  mGraphics->RunLayout();
  // Come back at the size the user left the editor at.
  if (mLastWidth > 0 && mLastHeight > 0 && (mLastWidth != mGraphics->Width() || mLastHeight != mGraphics->Height()))
    mGraphics->ResizeFromUI(mLastWidth, mLastHeight);
  // Runs last, so the controls show the current parameter values after layout and any resize.
  UpdateAllControlsFromParams();
}

void IGEditorDelegate::CloseWindow()
{
  if (!mGraphics) return;
  mLastWidth = mGraphics->Width();
  mLastHeight = mGraphics->Height();
  mGraphics.reset();
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  if (mGraphics)
  {
    const IParam* param = GetParam(paramIdx);
    // A plain value is normalised through its parameter; with no such parameter, the value passes
    // through unchanged.
    const double n = normalized || !param ? value : param->ToNormalized(value);
    mGraphics->ForControlWithParam(paramIdx, [n](IControl& c) { c.SetValueFromDelegate(n); });
  }
  // OnParamChangeUI runs even when no editor is open.
  OnParamChangeUI(paramIdx, kDelegate);
}

void IGEditorDelegate::UpdateAllControlsFromParams()
{
  if (!mGraphics) return;
  mGraphics->ForAllControls([this](IControl& c) {
    // Controls with no parameter, or with an index the delegate does not find, are skipped.
    if (const IParam* param = GetParam(c.GetParamIdx()))
    {
      c.SetValue(param->GetNormalized());
      c.SetDirty(false);
    }
  });
}

} // namespace iplug::igraphics
