// The editor in JUCE's VST3 host window on an X display: it embeds its own
// window in the host's, shows its controls and loads a file dropped on it
// (check_editor_controls.cpp), follows the host's resizes within its limits, is
// drawn again when the host shows its window after hiding it, closes
// with its window, opens again at the size it closed at, and causes no X
// error on the way. Every step waits for the X server and JUCE's message
// loop by condition, and an editor is deleted only once the callbacks JUCE
// queued for it have run.
#include "checks.h"

#include "check_editor_controls.h"
#include "check_report.h"
#include "editor_host.h"
#include "expected_identity.h"
#include "juce_host.h"
#include "x_errors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vst3host {

int RunEditorCheck(const std::string& bundlePath)
{
  CheckReport report("editor");
  if (std::getenv("DISPLAY") == nullptr)
  {
    std::printf("FAILED  editor: no X display (DISPLAY is not set); run it under Xvfb\n");
    return kExitCheckFailed;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
  {
    std::printf("FAILED  editor: cannot open the X display\n");
    return kExitCheckFailed;
  }
  std::string error;
  auto plugin = LoadedPlugin::Load(bundlePath, 48000.0, 512, error);
  if (!plugin)
  {
    std::printf("FAILED  editor: %s\n", error.c_str());
    XCloseDisplay(display);
    return kExitLoadFailed;
  }
  const size_t errorsBefore = RecordedXErrors().size();
  juce::AudioPluginInstance& instance = plugin->Instance();
  instance.prepareToPlay(48000.0, 512);

  Window pluginWindow = 0;
  report.Expect(instance.hasEditor(), "the plug-in says it has an editor");
  {
    EditorWindow editor(instance);
    if (!report.Expect(editor.IsOpen(), "the editor opens"))
      return report.Finish();
    int width = 0;
    int height = 0;
    const bool embedded = RunMessageLoopUntil([&] {
      pluginWindow = PluginWindowUnder(display, editor.Handle());
      return pluginWindow != 0 && WindowSize(display, pluginWindow, width, height) && width == mokan::kEditorWidth &&
             height == mokan::kEditorHeight;
    });
    report.ExpectEq(editor->getWidth(), mokan::kEditorWidth, "editor width at first opening");
    report.ExpectEq(editor->getHeight(), mokan::kEditorHeight, "editor height at first opening");
    report.Expect(embedded, "the plug-in's window sits inside the host's, with the editor's size (" +
                                std::to_string(width) + " x " + std::to_string(height) + ")");
    // MOKAN's own editor (the test module's shows nothing of it).
    if (embedded && plugin->Description().name == juce::String(mokan::kPluginName))
      CheckEditorControlsAndDrop(report, display, pluginWindow, *plugin, RunMessageLoopUntil);

    // The host resizes; the plug-in holds the sizes to 800..8192 x 620..8192.
    struct Resize
    {
      int width, height, expectedWidth, expectedHeight;
    };
    for (const Resize& r : {Resize{500, 300, 800, 620}, Resize{1200, 700, 1200, 700}, Resize{9000, 700, 8192, 700},
                            Resize{1100, 640, 1100, 640}})
    {
      const std::string where = " after the host asked for " + std::to_string(r.width) + " x " + std::to_string(r.height);
      editor->setSize(r.width, r.height);
      const bool followed = RunMessageLoopUntil([&] {
        return WindowSize(display, pluginWindow, width, height) && width == r.expectedWidth &&
               height == r.expectedHeight;
      });
      report.ExpectEq(editor->getWidth(), r.expectedWidth, "host window width" + where);
      report.ExpectEq(editor->getHeight(), r.expectedHeight, "host window height" + where);
      report.Expect(followed, "the plug-in's window follows" + where + " (" + std::to_string(width) + " x " +
                                  std::to_string(height) + ")");
    }

    // The host hides its window without removing the view (Ardour does so
    // when its editor window is closed): the plug-in's window cannot be seen
    // and draws nothing. Shown again, the editor is drawn again: the X
    // server kept nothing of the hidden window's pixels.
    // First the editor as drawn at its last size: the same pixels twice, a
    // tenth of a second apart, with its lower right corner drawn.
    // (MOKAN's editor: the test module's draws nothing to compare.)
    if (plugin->Description().name == juce::String(mokan::kPluginName))
    {
      std::vector<unsigned long> shown;
      std::vector<unsigned long> previous;
      const bool grabbed = RunMessageLoopUntil([&] {
        previous.swap(shown);
        RunMessageLoop(100);
        return GrabWindowPixels(display, pluginWindow, shown) && shown == previous && !shown.empty() &&
               shown.back() != 0;
      });
      report.Expect(grabbed, "the editor's pixels are read once it has drawn its last size");
      editor->setVisible(false);
      report.Expect(RunMessageLoopUntil([&] { return !WindowMapped(display, editor.Handle()); }),
                    "the host's window is hidden");
      report.Expect(!WindowViewable(display, pluginWindow), "the plug-in's window cannot be seen while the host's is hidden");
      RunMessageLoop(200);
      editor->setVisible(true);
      std::vector<unsigned long> again;
      const bool drawnAgain = RunMessageLoopUntil(
          [&] { return GrabWindowPixels(display, pluginWindow, again) && grabbed && again == shown; });
      size_t differing = 0;
      for (size_t i = 0; i < std::min(again.size(), shown.size()); ++i)
        differing += again[i] != shown[i] ? 1 : 0;
      report.Note("shown again: " + std::to_string(differing) + " of " + std::to_string(shown.size()) +
                  " pixels differ from before");
      report.Expect(drawnAgain, "shown again, the editor is drawn again as it was");
    }
  }
  RunQueuedCallbacks();

  // The editor's window went with the editor (the plug-in destroys it, and
  // waits for the server, while JUCE deletes the editor).
  XSync(display, False);
  const size_t ownErrorsBefore = RecordedXErrors().size();
  XWindowAttributes attributes{};
  const bool stillThere = XGetWindowAttributes(display, pluginWindow, &attributes) != 0;
  XSync(display, False);
  report.Expect(!stillThere, "the plug-in's window is destroyed when the editor closes");
  // That query's own BadWindow error is expected and not counted below.
  const size_t probeErrors = RecordedXErrors().size() - ownErrorsBefore;

  {
    EditorWindow again(instance);
    if (report.Expect(again.IsOpen(), "the editor opens a second time"))
    {
      RunMessageLoopUntil([&] { return PluginWindowUnder(display, again.Handle()) != 0; });
      report.ExpectEq(again->getWidth(), 1100, "a reopened editor has the width it closed at");
      report.ExpectEq(again->getHeight(), 640, "a reopened editor has the height it closed at");
    }
  }
  RunQueuedCallbacks();
  instance.releaseResources();
  plugin.reset();

  const std::vector<XErrorRecord> errors = RecordedXErrors();
  int counted = 0;
  for (size_t i = errorsBefore; i < errors.size(); ++i)
  {
    if (i >= ownErrorsBefore && i < ownErrorsBefore + probeErrors)
      continue;
    report.Note(Describe(errors[i]));
    ++counted;
  }
  report.ExpectEq(counted, 0, "X errors while the editor was open, resized and closed");
  XCloseDisplay(display);
  return report.Finish();
}

} // namespace vst3host
