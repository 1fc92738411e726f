// mokan_vst3host CHECK BUNDLE [ARGUMENT]
//
// Loads a VST3 bundle as a host does and runs one check on it; the exit
// code says how it went (0 passed, 1 usage, 2 the plug-in did not load,
// 3 a check failed). Every failed expectation is printed.
#include "check_report.h"
#include "checks.h"
#include "x_errors.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

int Usage()
{
  // Lists the checks and returns the usage exit code, so every unknown check or missing argument
  // ends the same way.
  std::fprintf(stderr,
               "usage: mokan_vst3host CHECK BUNDLE [ARGUMENT]\n"
               "checks: factory, parameters, state, controllers, play, play-offline, play-noise-hit, rate-change,\n"
               "        preset, offline-at-once, offline-at-once-30s, offline-lush, restore-readback, editor, idle,\n"
               "        reload [CYCLES], module-jobs MARKER_FILE\n"
               "measurements: editor-cpu [SECONDS]\n");
  return vst3host::kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
  // A check name and a bundle path are both needed; the argument is optional.
  if (argc < 3)
    return Usage();
  const std::string check = argv[1];
  const std::string bundle = argv[2];
  const std::string argument = argc > 3 ? argv[3] : "";

  // Checks on the raw module run without JUCE.
  if (check == "factory")
    return vst3host::RunFactoryCheck(bundle);
  if (check == "reload")
    return vst3host::RunReloadCheck(bundle, argument.empty() ? 3 : std::atoi(argument.c_str()));
  if (check == "module-jobs")
  {
    if (argument.empty())
      return Usage();
    // The marker path goes into the environment, overwriting any value already there, before the
    // module is loaded, so the plug-in loaded in this process sees it.
    setenv("MOKAN_TEST_JOB_MARKER", argument.c_str(), 1);
    return vst3host::RunModuleJobsCheck(bundle, argument);
  }

  // Read for every JUCE check but used only by editor-cpu; defaults to 10 seconds, and atof gives
  // 0 for text that is not a number.
  const double seconds = argument.empty() ? 10.0 : std::atof(argument.c_str());
  const std::map<std::string, std::function<int(const std::string&)>> juceChecks{
      {"parameters", vst3host::RunParametersCheck},
      {"state", vst3host::RunStateCheck},
      {"controllers", vst3host::RunControllersCheck},
      {"play", [](const std::string& bundle) { return vst3host::RunPlayCheck(bundle, false); }},
      {"play-offline", [](const std::string& bundle) { return vst3host::RunPlayCheck(bundle, true); }},
      {"play-noise-hit", vst3host::RunNoiseHitCheck},
      {"rate-change", vst3host::RunRateChangeCheck},
      {"preset", vst3host::RunPresetCheck},
      {"offline-at-once", [](const std::string& bundle) { return vst3host::RunOfflineAtOnceCheck(bundle, false); }},
      {"offline-at-once-30s", [](const std::string& bundle) { return vst3host::RunOfflineAtOnceCheck(bundle, true); }},
      {"offline-lush", vst3host::RunOfflineLushCheck},
      {"restore-readback", vst3host::RunRestoreReadbackCheck},
      {"editor-cpu", [seconds](const std::string& bundle) { return vst3host::RunEditorCpuMeasure(bundle, seconds); }},
      {"editor", vst3host::RunEditorCheck},
      {"idle", vst3host::RunIdleCheck},
  };
  const auto found = juceChecks.find(check);
  if (found == juceChecks.end())
    return Usage();

  // The X error recorder goes in before JUCE starts, so errors raised while JUCE sets up are
  // recorded too; the window manager atoms are interned only when a display is set.
  vst3host::InstallXErrorRecorder();
  if (std::getenv("DISPLAY") != nullptr)
    vst3host::InternWindowManagerAtoms();
  int result = vst3host::kExitUsage;
  {
    // The initialiser is scoped so JUCE shuts down before main returns the check's result.
    juce::ScopedJuceInitialiser_GUI juce;
    result = found->second(bundle);
  }
  return result;
}
