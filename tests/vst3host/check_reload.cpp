// Loading and unloading a module several times in one process, as a host
// does when it rescans or a user removes and adds the plug-in: every cycle
// makes an instance, gives it a state that names a WAV file (so the sample
// load and the riser render run in the background), plays a note and takes
// everything down at once; afterwards no thread of the module runs and the
// library is gone from the process.
#include "checks.h"

#include "check_report.h"
#include "raw_instance.h"
#include "raw_module.h"
#include "test_sample.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace vst3host {

namespace {

// Uses one instance the way a short session would.
void PlayOnce(CheckReport& report, RawModule& module, const std::vector<uint8_t>& state, const std::string& where)
{
  RawInstance instance(*module.Factory());
  if (!report.Expect(instance.Ok(), where + ": instance made (" + instance.Error() + ")"))
    return;
  report.Expect(instance.Start(44100.0, 512, false), where + ": processing set up");
  report.Expect(instance.SetState(state), where + ": state naming a WAV file taken");
  vst3fakes::EventList notes;
  notes.AddNoteOn(0, 60, 0.8f);
  report.Expect(instance.Process(&notes), where + ": block with a note processed");
  for (int block = 0; block < 20; ++block)
    instance.Process();
}

} // namespace

int RunReloadCheck(const std::string& bundlePath, int cycles)
{
  CheckReport report("reload");
  const std::string library = BundleLibraryPath(bundlePath);
  report.Expect(!IsLibraryLoaded(library), "the library is not loaded before the first cycle");
  TempFolder folder;
  const std::string wav = folder.Path() + "/hit.wav";
  report.Expect(WriteSineWav(wav, 44100, 0.5, 440.0, 0.5), "test WAV written");
  const std::vector<uint8_t> state = MakeStateChunk(wav, {});
  const int baseline = CountThreads();
  for (int cycle = 1; cycle <= cycles; ++cycle)
  {
    const std::string where = "cycle " + std::to_string(cycle);
    std::string error;
    auto module = RawModule::Open(bundlePath, error);
    if (!report.Expect(module != nullptr, where + ": module opens: " + error))
      break;
    PlayOnce(report, *module, state, where);
    report.Expect(module->Exit(), where + ": ModuleExit returns true");
    report.ExpectEq(CountThreads(), baseline, where + ": threads after ModuleExit");
    module->Unload();
    module.reset();
    report.Expect(!IsLibraryLoaded(library), where + ": the library is unloaded");
  }
  report.ExpectEq(CountThreads(), baseline, "threads after every cycle");
  return report.Finish();
}

int RunModuleJobsCheck(const std::string& bundlePath, const std::string& markerPath)
{
  CheckReport report("module-jobs");
  const std::string library = BundleLibraryPath(bundlePath);
  const int baseline = CountThreads();
  for (int cycle = 1; cycle <= 3; ++cycle)
  {
    const std::string where = "cycle " + std::to_string(cycle);
    unlink(markerPath.c_str());
    std::string error;
    auto module = RawModule::Open(bundlePath, error);
    if (!report.Expect(module != nullptr, where + ": module opens: " + error))
      break;
    {
      // The test module starts a job when processing is set up; the job
      // outlives the instance and writes the marker file when it is done.
      RawInstance instance(*module->Factory());
      report.Expect(instance.Ok() && instance.Start(48000.0, 256, false), where + ": instance set up");
    }
    report.Expect(!std::ifstream(markerPath).good(), where + ": the job still runs after the instance is gone");
    report.Expect(module->Exit(), where + ": ModuleExit returns true");
    report.Expect(std::ifstream(markerPath).good(), where + ": ModuleExit waited for the job to finish");
    report.ExpectEq(CountThreads(), baseline, where + ": threads after ModuleExit");
    module->Unload();
    module.reset();
    report.Expect(!IsLibraryLoaded(library), where + ": the library is unloaded");
  }
  unlink(markerPath.c_str());
  return report.Finish();
}

} // namespace vst3host
