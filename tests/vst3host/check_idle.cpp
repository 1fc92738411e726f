// The idle hook in JUCE's host, on the test module (its second parameter
// counts the ticks). JUCE offers a run loop only through an editor's plug
// frame: without an editor the hook ticks on the plug-in's own thread, with
// no help from the host; while an editor is open it ticks on the frame's run
// loop, that is only while JUCE's message loop runs; once the editor has
// closed, on the plug-in's own thread again.
#include "checks.h"

#include "check_report.h"
#include "juce_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace vst3host {

namespace {

constexpr int kTicksParam = 1;
constexpr double kMaxTicks = 1000000.0;
// Generous: the machine may be busy.
constexpr auto kWaitBound = std::chrono::seconds(30);

double Ticks(LoadedPlugin& plugin)
{
  return plugin.ParamNormalized(kTicksParam) * kMaxTicks;
}

// Waits until condition holds, at most kWaitBound; step runs between looks.
bool WaitFor(const std::function<bool()>& condition, const std::function<void()>& step)
{
  const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    step();
  }
  return true;
}

void Sleep()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
  const double atStart = Ticks(*plugin);
  report.Expect(WaitFor([&] { return Ticks(*plugin) >= atStart + 5; }, Sleep),
                "without an editor the idle hook ticks, while the host runs no message loop");

  juce::AudioProcessorEditor* editor = plugin->Instance().createEditorIfNeeded();
  if (!report.Expect(editor != nullptr, "the editor opens"))
    return report.Finish();
  editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
  editor->setVisible(true);
  const double opened = Ticks(*plugin);
  const auto since = std::chrono::steady_clock::now();
  report.Expect(WaitFor([&] { return Ticks(*plugin) >= opened + 10; }, [] { RunMessageLoop(50); }),
                "with the editor open the idle hook ticks while the host's message loop runs");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  report.Note("10 ticks with the editor open took " + std::to_string(seconds) + " s (20 ms each on an idle machine)");

  // The tick now belongs to the frame's run loop: nothing ticks while the
  // host's message loop does not run.
  const double held = Ticks(*plugin);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  report.ExpectEq(Ticks(*plugin), held, "no tick while the editor is open and the host's message loop stands still");

  delete editor;
  const double closed = Ticks(*plugin);
  report.Expect(WaitFor([&] { return Ticks(*plugin) >= closed + 5; }, Sleep),
                "after the editor closed the idle hook ticks again without the host's message loop");
  return report.Finish();
}

} // namespace vst3host
