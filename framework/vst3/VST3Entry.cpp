// The functions a VST3 host looks up in the module; the version script
// exports these and nothing else.
#include "framework/vst3/ModuleJobs.h"
#include "framework/vst3/ProcessThreads.h"
#include "framework/vst3/VST3Factory.h"
#include "framework/vst3/VST3Module.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <chrono>

namespace {

int gModuleEntries = 0;
// The process's threads when the module was first entered.
iplug::ThreadIdSet gThreadsAtEntry;
bool gHaveThreadsAtEntry = false;

// How long module exit gives threads that reported their work done to end.
constexpr std::chrono::milliseconds kThreadEndGrace{500};

} // namespace

extern "C" {

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
  return iplug::vst3::VST3Factory::Acquire();
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
{
  if (gModuleEntries++ == 0)
  {
    gThreadsAtEntry = iplug::CurrentThreadIds();
    gHaveThreadsAtEntry = true;
  }
  return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
  if (gModuleEntries <= 0)
    return false;
  if (--gModuleEntries == 0)
  {
    // The host unloads the module next: no code of it may still run then.
    // First the jobs that are counted; then any thread started since the
    // module was entered, for a counted thread may still be on its way out
    // of the module's code after it reported its work done. When that cannot
    // be told (the host started threads of its own meanwhile), the module
    // stays loaded rather than being unmapped under a running thread.
    iplug::ModuleJobs::WaitForAll(std::chrono::milliseconds(iplug::vst3::kModuleExitJobWaitMs));
    if (gHaveThreadsAtEntry && !iplug::WaitForThreadsNotIn(gThreadsAtEntry, kThreadEndGrace))
      iplug::ModuleJobs::KeepModuleLoaded();
  }
  return true;
}

} // extern "C"
