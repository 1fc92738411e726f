#include "plugin/MOKAN.h"

#include "plugin/config.h"

// The editor is not installed here: the products' factory (iplug::MakePlug,
// with the editor) installs it, so the core builds and runs without one.
MOKAN::MOKAN(const iplug::InstanceInfo& info)
  : iplug::Plugin(info, mokan::MakePluginConfig(kNumParams))
{
  mokan::InitPluginParameters(*this);
}

MOKAN::~MOKAN()
{
  // No job may run into a half-destroyed object: stop and wait for the load
  // and trim jobs before any member goes. The engine waits for its own
  // render workers when mProcessor is destroyed.
  mJobs.CancelAndWait();
}
