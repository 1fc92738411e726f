// Compiled into MOKAN.vst3 only. MOKAN counts its export threads itself
// (they may outlive the plug-in object, never the module): the module's exit
// waits for them together with its own jobs.
#include "framework/vst3/ModuleJobs.h"
#include "plugin/export_job_registry.h"

namespace {

const bool kExportJobsWaitedAtExit = [] {
  iplug::ModuleJobs::AddExternalWait(&mokan::WaitForExportJobs);
  return true;
}();

} // namespace
