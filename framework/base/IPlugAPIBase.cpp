/*
 * Builds the three bases from one Config and implements the editor-to-host parameter paths and the
 * re-entry guard around the idle hook.
 */
#include "framework/base/IPlugAPIBase.h"

// The editor delegate's inherited constructor destroys its graphics member
// on failure, which needs the complete type.
#include "framework/graphics/IGraphics.h"

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const Config& config)
  : igraphics::IGEditorDelegate(config.nParams), IPluginBase(config, *this), IPlugProcessor(config)
{
}

IPlugAPIBase::~IPlugAPIBase() = default;

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  // An out-of-range index does nothing at all.
  IParam* param = GetParam(paramIdx);
  if (param == nullptr)
    return;
  param->SetNormalized(normalizedValue);
  // The host gets the value read back after SetNormalized, not the raw argument.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  // Gestures on unknown parameters never reach the host.
  if (GetParam(paramIdx) != nullptr)
    BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  if (GetParam(paramIdx) != nullptr)
    EndInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::OnTimer()
{
  // An OnIdle that leads back into OnTimer returns here instead of recursing.
  if (mInIdle)
    return;
  mInIdle = true;
  OnIdle();
  mInIdle = false;
}

} // namespace iplug
