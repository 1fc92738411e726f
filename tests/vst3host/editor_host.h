// The host's side of an editor in JUCE's VST3 hosting on an X display: its
// window on the desktop, the plug-in's own window found inside it, and
// JUCE's message loop run until a condition holds or until the callbacks
// JUCE queued have run.
#pragma once

#include "juce_host.h"

#include <functional>
#include <vector>

// Xlib's types without its macros, which clash with the project's names.
struct _XDisplay;

namespace vst3host {

// Runs JUCE's message loop until condition holds, at most a generous bound
// (the machine may be busy); false when it never held.
bool RunMessageLoopUntil(const std::function<bool()>& condition);

// Runs every callback queued on JUCE's message loop so far, and those the X
// events already sent to JUCE queue in turn: a marker posted behind them has
// run, three times over. JUCE's embedding component queues callbacks that
// hold a plain pointer to itself; deleting an editor before they ran would
// let them run on a deleted object.
void RunQueuedCallbacks();

// The editor's own window inside JUCE's embedding window: the deepest
// window under root that is more than a point (JUCE keeps 1 x 1 helper
// windows, for keyboard focus, beside its children), once it is two levels
// below (JUCE's window, JUCE's embedding window, the plug-in's); 0 before.
unsigned long PluginWindowUnder(_XDisplay* display, unsigned long root);

bool WindowSize(_XDisplay* display, unsigned long window, int& width, int& height);

// The pixels the X server holds for a window that can be seen, row by row,
// with the masks of their red, green and blue bits.
struct WindowImage
{
  int width = 0;
  int height = 0;
  unsigned long redMask = 0;
  unsigned long greenMask = 0;
  unsigned long blueMask = 0;
  std::vector<unsigned long> pixels;
};
// False when the window cannot be seen or read.
bool GrabWindowImage(_XDisplay* display, unsigned long window, WindowImage& image);
// The same, the pixels alone.
bool GrabWindowPixels(_XDisplay* display, unsigned long window, std::vector<unsigned long>& pixels);

// Whether the X server has a window mapped, and whether it can be seen.
bool WindowMapped(_XDisplay* display, unsigned long window);
bool WindowViewable(_XDisplay* display, unsigned long window);

// The plug-in's editor in a window of its own on the desktop, as a host
// shows it; deleted, after JUCE's queued callbacks have run, with this.
class EditorWindow
{
public:
  explicit EditorWindow(juce::AudioPluginInstance& instance);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  juce::AudioProcessorEditor* operator->() { return mEditor; }
  bool IsOpen() const { return mEditor != nullptr; }
  // The X window of the host's window (0 while it has none).
  unsigned long Handle() const;

private:
  juce::AudioProcessorEditor* mEditor;
};

} // namespace vst3host
