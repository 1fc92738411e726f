// Loading and unloading a module several times in one process, as a host
// does when it rescans or a user removes and adds the plug-in: every cycle
// makes an instance, gives it a state that names a WAV file (so the sample
// load and the riser render run in the background), plays a note and takes
// everything down at once; afterwards no thread of the module runs and the
// library is gone from the process. Like every real host, this one has
// threads of its own, started after the module was loaded and running on
// while it is left and unloaded: the module must neither wait for them nor
// stay loaded because of them.
#include "checks.h"

#include "check_report.h"
#include "raw_instance.h"
#include "raw_module.h"
#include "test_sample.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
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

// A thread of the host's, running until it is destroyed.
class HostThread
{
public:
  HostThread()
    : mThread([this] {
        std::unique_lock<std::mutex> lock(mMutex);
        mStopped.wait(lock, [this] { return mStop; });
      })
  {
  }
  ~HostThread()
  {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStop = true;
    }
    mStopped.notify_all();
    mThread.join();
  }

private:
  std::mutex mMutex;
  std::condition_variable mStopped;
  bool mStop = false;
  std::thread mThread;
};

// Waits until the process has count threads, at most a generous bound: a
// thread that has ended may stay listed by the kernel for a moment.
bool WaitForThreadCount(int count)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (CountThreads() != count)
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Calls the module's exit and says how long it took.
bool TimedExit(RawModule& module, double& milliseconds)
{
  const auto start = std::chrono::steady_clock::now();
  const bool exited = module.Exit();
  milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return exited;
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
  double longestExitMs = 0.0;
  for (int cycle = 1; cycle <= cycles; ++cycle)
  {
    const std::string where = "cycle " + std::to_string(cycle);
    std::string error;
    auto module = RawModule::Open(bundlePath, error);
    if (!report.Expect(module != nullptr, where + ": module opens: " + error))
      break;
    {
      const HostThread hostThread;
      PlayOnce(report, *module, state, where);
      double exitMs = 0.0;
      report.Expect(TimedExit(*module, exitMs), where + ": ModuleExit returns true");
      longestExitMs = std::max(longestExitMs, exitMs);
      report.Expect(WaitForThreadCount(baseline + 1),
                    where + ": after ModuleExit no thread but the host's own one is left (" +
                        std::to_string(CountThreads() - baseline) + " threads more than before)");
      module->Unload();
      module.reset();
      report.Expect(!IsLibraryLoaded(library), where + ": the library is unloaded while the host's thread runs");
    }
  }
  report.Note("the longest ModuleExit of " + std::to_string(cycles) + " cycles took " + std::to_string(longestExitMs) +
              " ms");
  report.Expect(WaitForThreadCount(baseline), "no thread left after every cycle");
  return report.Finish();
}

int RunModuleJobsCheck(const std::string& bundlePath, const std::string& markerPath)
{
  CheckReport report("module-jobs");
  const std::string library = BundleLibraryPath(bundlePath);
  const std::string exportMarkerPath = markerPath + ".export";
  const std::string goPath = markerPath + ".go";
  const int baseline = CountThreads();
  for (int cycle = 1; cycle <= 3; ++cycle)
  {
    const std::string where = "cycle " + std::to_string(cycle);
    for (const std::string& path : {markerPath, exportMarkerPath, goPath})
      unlink(path.c_str());
    std::string error;
    auto module = RawModule::Open(bundlePath, error);
    if (!report.Expect(module != nullptr, where + ": module opens: " + error))
      break;
    const HostThread hostThread;
    {
      // The test module starts its jobs when processing is set up; they
      // outlive the instance and write their marker files when done.
      RawInstance instance(*module->Factory());
      report.Expect(instance.Ok() && instance.Start(48000.0, 256, false), where + ": instance set up");
    }
    report.Expect(!std::ifstream(markerPath).good(), where + ": the module's job still runs after the instance is gone");
    report.Expect(!std::ifstream(exportMarkerPath).good(), where + ": the export still writes after the instance is gone");
    // The jobs go on now and are still at work when the module is left.
    std::ofstream(goPath) << "go\n";
    report.Expect(module->Exit(), where + ": ModuleExit returns true");
    report.Expect(std::ifstream(markerPath).good(), where + ": ModuleExit waited for the module's job to finish");
    report.Expect(std::ifstream(exportMarkerPath).good(), where + ": ModuleExit waited for the export to finish");
    report.Expect(WaitForThreadCount(baseline + 1),
                  where + ": after ModuleExit no thread but the host's own one is left (" +
                      std::to_string(CountThreads() - baseline) + " threads more than before)");
    module->Unload();
    module.reset();
    report.Expect(!IsLibraryLoaded(library), where + ": the library is unloaded while the host's thread runs");
  }
  for (const std::string& path : {markerPath, exportMarkerPath, goPath})
    unlink(path.c_str());
  return report.Finish();
}

} // namespace vst3host
