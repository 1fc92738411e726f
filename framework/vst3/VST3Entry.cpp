// The functions a VST3 host looks up in the module; the version script
// exports these and nothing else.
#include "framework/vst3/ModuleJobs.h"
#include "framework/vst3/VST3Factory.h"
#include "framework/vst3/VST3Module.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <chrono>

namespace {

int gModuleEntries = 0;

} // namespace

extern "C" {

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
  return iplug::vst3::VST3Factory::Acquire();
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
{
  ++gModuleEntries;
  return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
  if (gModuleEntries <= 0)
    return false;
  if (--gModuleEntries == 0)
  {
    // The host unloads the module next: no code of it may still run then.
    // Every thread the module starts is joined by its owner (the engine's
    // render workers, an instance's jobs and idle thread, when the instance
    // is released) or waited for here (the module's jobs and the export
    // threads, which may outlive their instance). Threads the host started
    // are none of the module's business. Only a job still running after the
    // wait keeps the module loaded for good.
    iplug::ModuleJobs::WaitForAll(std::chrono::milliseconds(iplug::vst3::kModuleExitJobWaitMs));
  }
  return true;
}

} // extern "C"
