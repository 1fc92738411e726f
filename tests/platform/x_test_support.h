#pragma once
// Helpers for tests that need the X server: skipping without one, a listener that records what a
// window reports, synthetic input sent straight to a window (so tests running side by side on one
// server cannot disturb each other) and bounded event pumping.
//
// Include this after gtest and the project's headers: Xlib's macros (None, Status, Bool) clash
// with names declared there.

#include <gtest/gtest.h>

#include "framework/platform/IWindowListener.h"
#include "framework/platform/X11GLWindow.h"
#include "tests/support/skip_without_display.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace mokan::test {

// What a window reported, one line per call ("down 10 20 L", "drag 15 23 5 3 L", "key a").
class RecordingListener : public iplug::igraphics::IWindowListener
{
public:
  std::vector<std::string> events;
  int width = 0;
  int height = 0;
  // Each change of whether the window can be seen, apart from the events.
  std::vector<bool> viewableChanges;

  void OnWindowMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnWindowMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnWindowMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnWindowMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnWindowMouseOut() override;
  void OnWindowMouseWheel(float x, float y, const iplug::igraphics::IMouseMod& mod, float d) override;
  bool OnWindowKeyDown(float x, float y, const iplug::igraphics::IKeyPress& key) override;
  void OnWindowDrop(const char* path, float x, float y) override;
  void OnWindowResized(int w, int h) override;
  void OnWindowCloseRequested() override;
  void OnWindowViewableChanged(bool viewable) override;
};

// Synthetic input for one window, through a connection of its own.
class InputSender
{
public:
  explicit InputSender(::Window target);
  ~InputSender();
  InputSender(const InputSender&) = delete;
  InputSender& operator=(const InputSender&) = delete;

  Display* GetDisplay() const { return mDisplay; }

  void Press(unsigned int button, int x, int y, unsigned int state = 0);
  void Release(unsigned int button, int x, int y, unsigned int state = 0);
  void Move(int x, int y, unsigned int state = 0);
  void Leave(int x, int y, unsigned int state = 0);
  void Key(unsigned int keycode, unsigned int state = 0);
  // A key code with no symbol on this server's keyboard, mapped to keysym (restored on destruction).
  unsigned int MapSpareKeycode(unsigned long keysym);

private:
  void Send(XEvent& event, long mask);

  Display* mDisplay;
  ::Window mTarget;
  unsigned int mSpareKeycode = 0;
};

// Options for a small window in a row of the screen that no other test window covers and the
// pointer never enters (unless the test moves it there itself). Tests that expect an exact
// sequence of pointer events use these, so that windows of tests running at the same time on
// the same server, and the real pointer, send them no crossing or motion events of their own.
// Each such test takes its own slot (0..7).
iplug::igraphics::WindowOptions QuietWindowOptions(int slot);

// The X server has one pointer. A test that moves it (by warping it, or through a window that
// holds it in place) holds this for its whole run, so that such tests take turns, also across the
// test programs that run at the same time on the same server.
class ExclusivePointer
{
public:
  ExclusivePointer(); // waits for the tests holding it before
  ~ExclusivePointer();
  ExclusivePointer(const ExclusivePointer&) = delete;
  ExclusivePointer& operator=(const ExclusivePointer&) = delete;

private:
  int mFd = -1;
};

// Runs the window's event loop in short steps until done() holds or the step limit is reached.
bool PumpUntil(iplug::igraphics::X11GLWindow& window, const std::function<bool()>& done, int maxSteps = 300);

} // namespace mokan::test
