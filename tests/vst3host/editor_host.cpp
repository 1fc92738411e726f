/*
 * Drives JUCE's message loop for the checks and inspects X windows. Waits are bounded by a
 * deadline, and callbacks are drained by posting markers. The window helpers call Xlib directly on
 * a display the caller owns and report failure as false or 0. EditorWindow puts the plug-in's
 * editor on the desktop, and on destruction drains the queued callbacks before deleting it.
 */
#include "editor_host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

namespace vst3host {

namespace {

// A deadline for RunMessageLoopUntil, not a timeout of each run.
constexpr auto kWaitBound = std::chrono::seconds(30);

} // namespace

bool RunMessageLoopUntil(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
  // The condition is tested before the loop first runs, so one that already holds returns at once.
  // The deadline is read only between 20 ms runs, so a wait can overrun it by one run.
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    RunMessageLoop(20);
  }
  return true;
}

void RunQueuedCallbacks()
{
  for (int round = 0; round < 3; ++round)
  {
    // Shared, so a marker still queued after a timed-out wait sets a live flag, not a dead stack
    // variable. A timeout here is ignored and the next round goes on.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([ran] { ran->store(true); });
    RunMessageLoopUntil([&] { return ran->load(); });
  }
}

unsigned long PluginWindowUnder(Display* display, unsigned long root)
{
  Window best = 0;
  int bestDepth = -1;
  // Depth counts levels below root, and root itself is never chosen. The strict comparison keeps
  // the first window met at the deepest level. Windows one pixel wide or high are passed over, but
  // their children are still visited.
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
  // For example, when the deepest sized window is one level down, 0 is returned.
  return bestDepth >= 2 ? best : 0;
}

bool WindowSize(Display* display, unsigned long window, int& width, int& height)
{
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0)
    return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool GrabWindowImage(Display* display, unsigned long window, WindowImage& grabbed)
{
  XWindowAttributes attributes{};
  // Reading an unviewable window is an X error, so it is refused first.
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
    return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return false;
  grabbed.width = attributes.width;
  grabbed.height = attributes.height;
  grabbed.redMask = image->red_mask;
  grabbed.greenMask = image->green_mask;
  grabbed.blueMask = image->blue_mask;
  grabbed.pixels.clear();
  grabbed.pixels.reserve(static_cast<size_t>(attributes.width) * static_cast<size_t>(attributes.height));
  // Row-major: pixel (x, y) lands at index y * width + x.
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
      grabbed.pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return true;
}

bool GrabWindowPixels(Display* display, unsigned long window, std::vector<unsigned long>& pixels)
{
  WindowImage image;
  if (!GrabWindowImage(display, window, image))
    return false;
  pixels = std::move(image.pixels);
  return true;
}

bool WindowMapped(Display* display, unsigned long window)
{
  XWindowAttributes attributes{};
  // Counts IsUnviewable as mapped: the window is mapped but an ancestor is not.
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state != IsUnmapped;
}

bool WindowViewable(Display* display, unsigned long window)
{
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// createEditorIfNeeded may give null; nothing is then shown and IsOpen is false.
EditorWindow::EditorWindow(juce::AudioPluginInstance& instance) : mEditor(instance.createEditorIfNeeded())
{
  if (mEditor != nullptr)
  {
    mEditor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    mEditor->setVisible(true);
  }
}

EditorWindow::~EditorWindow()
{
  RunQueuedCallbacks();
  delete mEditor;
}

unsigned long EditorWindow::Handle() const
{
  auto* peer = mEditor ? mEditor->getPeer() : nullptr;
  // 0 both without an editor and before JUCE has given it a peer.
  return peer ? reinterpret_cast<Window>(peer->getNativeHandle()) : 0;
}

} // namespace vst3host
