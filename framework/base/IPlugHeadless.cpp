/*
 * Keeps editor-to-host notifications in a list for a test to read instead of calling a host API.
 * The InstanceInfo is unused.
 */
#include "framework/base/IPlugHeadless.h"

namespace iplug {

IPlugHeadless::IPlugHeadless(const InstanceInfo& info, const Config& config)
  : IPlugAPIBase(config)
{
}

void IPlugHeadless::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  // The value is the normalised one that SendParameterValueFromUI read back from the parameter.
  mHostNotifications.push_back({HostNotification::kPerformEdit, paramIdx, normalizedValue});
}

void IPlugHeadless::BeginInformHostOfParamChange(int paramIdx)
{
  mHostNotifications.push_back({HostNotification::kBeginEdit, paramIdx, 0.0});
}

void IPlugHeadless::EndInformHostOfParamChange(int paramIdx)
{
  mHostNotifications.push_back({HostNotification::kEndEdit, paramIdx, 0.0});
}

} // namespace iplug
