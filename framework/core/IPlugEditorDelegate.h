// The editor's view of a plug-in: it owns the parameters and carries the
// paths by which a user interface changes them. The graphics layer derives
// its editor delegate from this class; the plug-in bases derive from that.
#pragma once

#include "framework/core/IPlugConstants.h"
#include "framework/core/IPlugParameter.h"

#include <memory>
#include <vector>

namespace iplug {

class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // The parameter at idx, or null when idx is out of range.
  IParam* GetParam(int paramIdx);
  const IParam* GetParam(int paramIdx) const;
  int NParams() const { return static_cast<int>(mParams.size()); }

  // A user interface changed a parameter (main thread). The plug-in bases
  // store the value, inform the host and call OnParamChange; without a
  // plug-in behind the delegate only the value is stored.
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue);
  // Start and end of a user gesture on one parameter (a drag, a text entry).
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) {}
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) {}

  // The plug-in shows a value in the editor. Stores nothing, informs no host
  // and calls no OnParamChange; an editor layer updates the bound controls.
  // The default only runs the UI hook.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
  {
    OnParamChangeUI(paramIdx, kDelegate);
  }

  // Main-thread hook after a parameter changed for the editor's sake.
  virtual void OnParamChangeUI(int paramIdx, EParamSource source = kUnknown) {}

private:
  std::vector<std::unique_ptr<IParam>> mParams;
};

} // namespace iplug
