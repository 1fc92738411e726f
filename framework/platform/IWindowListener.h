#pragma once
// What a platform window reports to its owner. Coordinates are window pixels, top-left origin.
// Everything is called on the thread that runs the window's event processing.

#include "framework/graphics/IGraphicsStructs.h"

namespace iplug::igraphics {

class IWindowListener
{
public:
  virtual ~IWindowListener() = default;

  // Every press of the left or right button; double clicks are recognised by the receiver, which
  // knows which control was pressed.
  virtual void OnWindowMouseDown(float x, float y, const IMouseMod& mod) {}
  virtual void OnWindowMouseUp(float x, float y, const IMouseMod& mod) {}
  // A move with a button held; deltas since the previous move.
  virtual void OnWindowMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {}
  // A move with no button held.
  virtual void OnWindowMouseOver(float x, float y, const IMouseMod& mod) {}
  // The pointer left the window.
  virtual void OnWindowMouseOut() {}
  // d is +1 per wheel notch up, -1 per notch down.
  virtual void OnWindowMouseWheel(float x, float y, const IMouseMod& mod, float d) {}
  // Returns true when the key was used.
  virtual bool OnWindowKeyDown(float x, float y, const IKeyPress& key) { return false; }
  // Whether a file dropped at (x, y) would be taken: a drag over the window is told "accepted"
  // only there, and a drop elsewhere is refused.
  virtual bool OnWindowCanDrop(float x, float y) { return true; }
  // A file was dropped on the window at (x, y), where OnWindowCanDrop said it would be taken.
  virtual void OnWindowDrop(const char* path, float x, float y) {}
  // The window's size changed (by the user, the window manager, the host or a Resize call).
  virtual void OnWindowResized(int width, int height) {}
  // Part of the window must be drawn again (it was uncovered or mapped).
  virtual void OnWindowExposed() {}
  // The window became viewable (it and every window it lies in are mapped)
  // or stopped being so (it, or a host window it lies in, was unmapped).
  virtual void OnWindowViewableChanged(bool viewable) {}
  virtual void OnWindowFocusLost() {}
  // The user asked to close a top-level window (its close button).
  virtual void OnWindowCloseRequested() {}
};

} // namespace iplug::igraphics
