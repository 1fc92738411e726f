/*
 * Creates nParams default parameters owned by the delegate and looks them up by index, returning
 * null when the index is out of range.
 */
#include "framework/core/IPlugEditorDelegate.h"

namespace iplug {

IEditorDelegate::IEditorDelegate(int nParams)
{
  // A negative count reserves nothing, and the loop does not run, leaving zero parameters.
  mParams.reserve(static_cast<size_t>(nParams > 0 ? nParams : 0));
  for (int i = 0; i < nParams; ++i)
    mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

IParam* IEditorDelegate::GetParam(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= NParams())
    return nullptr;
  return mParams[static_cast<size_t>(paramIdx)].get();
}

const IParam* IEditorDelegate::GetParam(int paramIdx) const
{
  if (paramIdx < 0 || paramIdx >= NParams())
    return nullptr;
  return mParams[static_cast<size_t>(paramIdx)].get();
}

void IEditorDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  // This base path only stores the value. No host is told and no OnParamChange runs.
  if (IParam* param = GetParam(paramIdx))
    param->SetNormalized(normalizedValue);
}

} // namespace iplug
