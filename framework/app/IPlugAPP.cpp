/*
 * Builds the plug-in base and keeps the host from the InstanceInfo.
 */
#include "framework/app/IPlugAPP.h"

namespace iplug {

IPlugAPP::IPlugAPP(const InstanceInfo& info, const Config& config)
  : IPlugAPIBase(config), mHost(static_cast<IPlugAPPHost*>(info.pHost))
{
}

} // namespace iplug
