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
    iplug::ModuleJobs::WaitForAll(std::chrono::milliseconds(iplug::vst3::kModuleExitJobWaitMs));
  }
  return true;
}

} // extern "C"
