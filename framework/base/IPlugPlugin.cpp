/*
 * Forwards edit gestures, edited values and editor resizes to the installed host link and drops
 * them when none is installed. Also reports the editor size from the open UI, the last closed size
 * or the configuration.
 */
#include "framework/base/IPlugPlugin.h"

#include "framework/graphics/IGraphics.h"

namespace iplug {

Plugin::Plugin(const InstanceInfo& info, const Config& config) : IPlugAPIBase(config) {}

void Plugin::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  if (mHostLink)
    mHostLink->PerformEdit(paramIdx, normalizedValue);
}

void Plugin::BeginInformHostOfParamChange(int paramIdx)
{
  if (mHostLink)
    mHostLink->BeginEdit(paramIdx);
}

void Plugin::EndInformHostOfParamChange(int paramIdx)
{
  if (mHostLink)
    mHostLink->EndEdit(paramIdx);
}

void Plugin::OnEditorResized(int width, int height)
{
  if (mHostLink)
    mHostLink->EditorResized(width, height);
}

void Plugin::GetEditorSize(int& width, int& height) const
{
  if (const igraphics::IGraphics* ui = GetUI())
  {
    width = ui->Width();
    height = ui->Height();
  }
  else if (GetLastWidth() > 0 && GetLastHeight() > 0)
  {
    // The last size is used only when both sides are positive, so a 0 x 0 record falls through to
    // the configured size.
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
