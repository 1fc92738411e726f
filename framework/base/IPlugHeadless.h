// A plug-in base without a host API: the base used by the headless host in
// tests and tools. It records what a real API would send to its host.
#pragma once

#include "framework/base/IPlugAPIBase.h"

#include <vector>

namespace iplug {

class IPlugHeadless : public IPlugAPIBase
{
public:
  // One notification a host would receive from an editor change.
  struct HostNotification
  {
    enum EKind
    {
      kBeginEdit,
      kPerformEdit,
      kEndEdit
    };
    EKind kind;
    int paramIdx;
    double normalizedValue; // for kPerformEdit; 0 otherwise
  };

  IPlugHeadless(const InstanceInfo& info, const Config& config);

  // Main thread.
  const std::vector<HostNotification>& GetHostNotifications() const { return mHostNotifications; }
  void ClearHostNotifications() { mHostNotifications.clear(); }

protected:
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  std::vector<HostNotification> mHostNotifications;
};

} // namespace iplug
