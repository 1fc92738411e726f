#include "plugin/MOKAN.h"

#include "editor/editor.h"
#include "plugin/config.h"

MOKAN::MOKAN(const iplug::InstanceInfo& info)
  : iplug::Plugin(info, mokan::MakePluginConfig(kNumParams))
{
  mokan::InitPluginParameters(*this);
  mokan::InstallEditor(*this); // the editor's graphics factory and layout
}

MOKAN::~MOKAN()
{
  // No job may run into a half-destroyed object: stop and wait for the load
  // and trim jobs before any member goes. The engine waits for its own
  // render workers when mProcessor is destroyed.
  mJobs.CancelAndWait();
}

namespace iplug {

Plugin* MakePlug(const InstanceInfo& info)
{
  return new MOKAN(info);
}

} // namespace iplug
