// A measurement, not a check: the process's CPU time while a host idles
// with MOKAN's editor closed, open, open in a window the host has hidden
// (Ardour hides its editor window without removing the view), and shown
// again, each for the same wall-clock time. For comparison, the same with
// an empty window of the host's own in place of the editor: what the host's
// window costs by itself (JUCE's windows run a 60-100 Hz timer of their own,
// shown or hidden). Prints the shares of one core; compares nothing, so a
// busy machine cannot fail it.
#include "checks.h"

#include "check_report.h"
#include "editor_host.h"
#include "juce_host.h"

#include <X11/Xlib.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace juce {
// JUCE's own step of its message loop (juce_linux_Messaging.cpp): with
// false it sleeps in poll until an event, a message or a timer comes, as a
// host's idle loop does. (RunMessageLoop's loop polls every millisecond,
// which would cost more than what is measured.)
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace vst3host {

namespace {

double ProcessCpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the host's message loop for seconds and returns the process's CPU
// time as a share of one core, in percent.
double MeasureIdle(double seconds)
{
  const double cpuBefore = ProcessCpuSeconds();
  const auto before = std::chrono::steady_clock::now();
  const auto end = before + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end)
    juce::dispatchNextMessageOnSystemQueue(false);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  return 100.0 * (ProcessCpuSeconds() - cpuBefore) / wall;
}

} // namespace

int RunEditorCpuMeasure(const std::string& bundlePath, double seconds)
{
  if (std::getenv("DISPLAY") == nullptr)
  {
    std::printf("editor-cpu: no X display (DISPLAY is not set); run it under Xvfb\n");
    return kExitUsage;
  }
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, 48000.0, 512, error);
  if (!plugin)
  {
    std::printf("editor-cpu: %s\n", error.c_str());
    return kExitLoadFailed;
  }
  Display* display = XOpenDisplay(nullptr);
  juce::AudioPluginInstance& instance = plugin->Instance();
  instance.prepareToPlay(48000.0, 512);
  RunMessageLoop(500);
  // Wakes the loop twice a second, so each measurement ends on time even
  // when nothing else comes.
  struct Waker final : juce::Timer
  {
    void timerCallback() override {}
  } waker;
  waker.startTimer(500);

  const double closed = MeasureIdle(seconds);
  double emptyShown = 0.0;
  double emptyHidden = 0.0;
  {
    juce::Component empty;
    empty.setSize(1024, 620);
    empty.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    empty.setVisible(true);
    RunMessageLoop(500);
    emptyShown = MeasureIdle(seconds);
    empty.setVisible(false);
    RunMessageLoop(500);
    emptyHidden = MeasureIdle(seconds);
  }
  RunQueuedCallbacks();
  double shown = 0.0;
  double hidden = 0.0;
  double shownAgain = 0.0;
  {
    EditorWindow editor(instance);
    if (!editor.IsOpen())
    {
      std::printf("editor-cpu: the editor does not open\n");
      return kExitCheckFailed;
    }
    RunMessageLoopUntil([&] { return PluginWindowUnder(display, editor.Handle()) != 0; });
    RunMessageLoop(500);
    shown = MeasureIdle(seconds);
    editor->setVisible(false);
    RunMessageLoopUntil([&] { return !WindowMapped(display, editor.Handle()); });
    RunMessageLoop(500);
    hidden = MeasureIdle(seconds);
    editor->setVisible(true);
    RunMessageLoop(500);
    shownAgain = MeasureIdle(seconds);
  }
  RunQueuedCallbacks();
  instance.releaseResources();
  XCloseDisplay(display);

  std::printf("editor-cpu: process CPU in %% of one core over %.1f s each\n", seconds);
  std::printf("  no editor             %6.2f %%\n", closed);
  std::printf("  empty host window shown  %6.2f %%, hidden %6.2f %%\n", emptyShown, emptyHidden);
  std::printf("  editor shown          %6.2f %%\n", shown);
  std::printf("  editor's window hidden %5.2f %%\n", hidden);
  std::printf("  editor shown again    %6.2f %%\n", shownAgain);
  return kExitOk;
}

} // namespace vst3host
