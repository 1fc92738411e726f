// The idle hook in JUCE's host, on the test module (its second parameter
// counts the ticks). JUCE offers a run loop only through an editor's plug
// frame, so the hook ticks while the editor is open, and stops when it
// closes, when its timer must be gone from the host's run loop.
#include "checks.h"

#include "check_report.h"
#include "juce_host.h"

#include <cstdio>
#include <cstdlib>

namespace vst3host {

namespace {

constexpr int kTicksParam = 1;
constexpr double kMaxTicks = 1000000.0;

double Ticks(LoadedPlugin& plugin)
{
  return plugin.ParamNormalized(kTicksParam) * kMaxTicks;
}

} // namespace

int RunIdleCheck(const std::string& bundlePath)
{
  CheckReport report("idle");
  if (std::getenv("DISPLAY") == nullptr)
  {
    std::printf("FAILED  idle: no X display (DISPLAY is not set); run it under Xvfb\n");
    return kExitCheckFailed;
  }
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, 48000.0, 512, error);
  if (!plugin)
  {
    std::printf("FAILED  idle: %s\n", error.c_str());
    return kExitLoadFailed;
  }
  RunMessageLoop(200);
  const double withoutEditor = Ticks(*plugin);
  report.Note("ticks without an editor: " + std::to_string(withoutEditor));

  juce::AudioProcessorEditor* editor = plugin->Instance().createEditorIfNeeded();
  if (!report.Expect(editor != nullptr, "the editor opens"))
    return report.Finish();
  editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
  editor->setVisible(true);
  RunMessageLoop(1000);
  const double withEditor = Ticks(*plugin) - withoutEditor;
  report.Note("ticks in a second with the editor open: " + std::to_string(withEditor));
  // 50 a second at 20 ms; a loaded test machine may lose some.
  report.Expect(withEditor >= 10 && withEditor <= 60, "the idle hook ticks about every 20 ms while the editor is open");

  delete editor;
  RunMessageLoop(100);
  const double afterClose = Ticks(*plugin);
  RunMessageLoop(300);
  report.ExpectEq(Ticks(*plugin), afterClose, "no tick after the editor closed (its timer left the run loop)");
  return report.Finish();
}

} // namespace vst3host
