/*
 * Keeps a count of open gestures per parameter so that host edits are always bracketed: the first
 * begin calls BeginEdit, the matching last end calls EndEdit, and a change made with no gesture
 * open is wrapped in its own begin and end.
 */
#include "framework/vst3/IPlugVST3.h"

#include "framework/graphics/IGraphics.h"

namespace iplug {

IPlugVST3::IPlugVST3(const InstanceInfo& info, const Config& config)
  : IPlugAPIBase(config), mGestureDepth(static_cast<size_t>(config.nParams), 0)
{
}

IPlugVST3::~IPlugVST3() = default;

void IPlugVST3::BeginInformHostOfParamChange(int paramIdx)
{
  if (mGestureDepth.at(static_cast<size_t>(paramIdx))++ == 0 && mHostLink)
    mHostLink->BeginEdit(paramIdx);
}

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  if (!mHostLink)
    return;
  // At depth 0 the host gets BeginEdit, PerformEdit and EndEdit; at depth 2 it gets PerformEdit
  // alone.
  const bool lone = mGestureDepth.at(static_cast<size_t>(paramIdx)) == 0;
  if (lone)
    mHostLink->BeginEdit(paramIdx);
  mHostLink->PerformEdit(paramIdx, normalizedValue);
  if (lone)
    mHostLink->EndEdit(paramIdx);
}

void IPlugVST3::EndInformHostOfParamChange(int paramIdx)
{
  int& depth = mGestureDepth.at(static_cast<size_t>(paramIdx));
  if (depth == 0)
    return; // an end without a begin: nothing is open
  if (--depth == 0 && mHostLink)
    mHostLink->EndEdit(paramIdx);
}

void IPlugVST3::OnEditorResized(int width, int height)
{
  if (mHostLink)
    mHostLink->EditorResized(width, height);
}

void IPlugVST3::GetEditorSize(int& width, int& height) const
{
  if (const igraphics::IGraphics* ui = GetUI())
  {
    width = ui->Width();
    height = ui->Height();
  }
  else if (GetLastWidth() > 0 && GetLastHeight() > 0)
  {
    width = GetLastWidth();
    height = GetLastHeight();
  }
  else
  {
    width = GetConfig().plugWidth;
    height = GetConfig().plugHeight;
  }
}

} // namespace iplug
