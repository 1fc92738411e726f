// The editor in JUCE's VST3 host window on an X display: it embeds its own
// window in the host's, follows the host's resizes within its limits, closes
// with its window, opens again at the size it closed at, and causes no X
// error on the way. Every step waits for the X server and JUCE's message
// loop by condition, and an editor is deleted only once the callbacks JUCE
// queued for it have run.
#include "checks.h"

#include "check_report.h"
#include "expected_identity.h"
#include "juce_host.h"
#include "x_errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vst3host {

namespace {

// Generous: the machine may be busy.
constexpr auto kWaitBound = std::chrono::seconds(30);

// Runs JUCE's message loop until condition holds, at most kWaitBound.
bool RunMessageLoopUntil(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    RunMessageLoop(20);
  }
  return true;
}

// Runs every callback queued on JUCE's message loop so far, and those the X
// events already sent to JUCE queue in turn: a marker posted behind them has
// run, three times over. JUCE's embedding component queues callbacks that
// hold a plain pointer to itself; deleting an editor before they ran would
// let them run on a deleted object.
void RunQueuedCallbacks()
{
  for (int round = 0; round < 3; ++round)
  {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([ran] { ran->store(true); });
    RunMessageLoopUntil([&] { return ran->load(); });
  }
}

// The editor's own window inside JUCE's embedding window: the deepest
// window under root that is more than a point (JUCE keeps 1 x 1 helper
// windows, for keyboard focus, beside its children), once it is two levels
// below (JUCE's window, JUCE's embedding window, the plug-in's); 0 before.
Window PluginWindowUnder(Display* display, Window root)
{
  Window best = 0;
  int bestDepth = -1;
  std::function<void(Window, int)> visit = [&](Window window, int depth) {
    XWindowAttributes attributes{};
    if (depth > 0 && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width > 1 &&
        attributes.height > 1 && depth > bestDepth)
    {
      best = window;
      bestDepth = depth;
    }
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &rootReturn, &parent, &children, &count) == 0)
      return;
    for (unsigned int i = 0; i < count; ++i)
      visit(children[i], depth + 1);
    if (children != nullptr)
      XFree(children);
  };
  visit(root, 0);
  return bestDepth >= 2 ? best : 0;
}

bool WindowSize(Display* display, Window window, int& width, int& height)
{
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0)
    return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

class EditorWindow
{
public:
  explicit EditorWindow(juce::AudioPluginInstance& instance) : mEditor(instance.createEditorIfNeeded())
  {
    if (mEditor != nullptr)
    {
      mEditor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
      mEditor->setVisible(true);
    }
  }
  ~EditorWindow()
  {
    RunQueuedCallbacks();
    delete mEditor;
  }
  juce::AudioProcessorEditor* operator->() { return mEditor; }
  bool IsOpen() const { return mEditor != nullptr; }
  Window Handle() const
  {
    auto* peer = mEditor ? mEditor->getPeer() : nullptr;
    return peer ? reinterpret_cast<Window>(peer->getNativeHandle()) : 0;
  }

private:
  juce::AudioProcessorEditor* mEditor;
};

} // namespace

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
