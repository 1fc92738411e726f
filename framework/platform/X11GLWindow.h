#pragma once
// One X11 window with an OpenGL (GLX) context, used as the standalone application's top-level
// window and as the child window that a plug-in view puts into its host's window.
//
// The window turns X events into IWindowListener calls (mouse, wheel, UTF-8 keyboard input, file
// drops by XDND, size changes), sets pointer shapes and hides the pointer during drags, and keeps
// the repeating timers of its thread. Whoever owns it runs its events and timers: with Run or
// RunOnce, or from a host's run loop through ConnectionFd, ProcessEvents and Timers().RunDue.

#include "framework/graphics/IGraphicsStructs.h"
#include "framework/platform/IWindowListener.h"
#include "framework/platform/TimerQueue.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>

#include <memory>
#include <string>
#include <vector>

namespace iplug::igraphics {

class X11Cursors;
class XdndTarget;

struct WindowOptions
{
  int width = 1024;
  int height = 620;
  // Position in the parent (or on the screen); window managers may place top-level windows elsewhere.
  int x = 0;
  int y = 0;
  // 0 makes a top-level window; otherwise the id of the host window that the window goes into.
  ::Window parent = 0;
  // Top-level windows only: title (also the window's class, and in lower case its instance name)
  // and the size range offered to the window manager.
  std::string title;
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0; // 0: no limit
  int maxHeight = 0;
};

class X11GLWindow
{
public:
  // Opens a connection to the X server ($DISPLAY), creates the window and its GL context and maps
  // the window. Returns null, with the reason in *error, when any of that fails.
  static std::unique_ptr<X11GLWindow> Create(const WindowOptions& options, IWindowListener& listener,
                                             std::string* error = nullptr);
  ~X11GLWindow();
  X11GLWindow(const X11GLWindow&) = delete;
  X11GLWindow& operator=(const X11GLWindow&) = delete;

  Display* GetDisplay() const { return mDisplay; }
  ::Window GetWindow() const { return mWindow; }
  int ConnectionFd() const;
  // The top-level window this window belongs to: itself, or the host's window it is embedded in.
  ::Window TopLevelWindow() const;

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  // Asks for a new size. Width() and Height() change at once; the listener hears of it only when
  // the server or window manager ends up with a different size.
  void Resize(int width, int height);

  // GL: make the window's context current on this thread before drawing; show the frame with SwapBuffers.
  bool MakeCurrent();
  void SwapBuffers();

  void SetCursor(ECursor shape);
  // Hides the pointer (or shows it again). With lock, a hidden pointer stays where it is while
  // drags go on reporting movement, and reappears there.
  void HideCursor(bool hide, bool lock);
  bool IsCursorHidden() const { return mCursorHidden; }
  // Takes the keyboard focus (a child window in a host does not get it by itself).
  void TakeKeyboardFocus();

  // Handles every event already received, without waiting.
  void ProcessEvents();
  // Waits up to maxWaitMs (less when a timer is due sooner; -1 waits for events or timers alone),
  // then handles the events that came and runs the timers that are due.
  void RunOnce(int maxWaitMs = -1);
  // Runs until the user asks to close the window or Quit is called.
  void Run();
  void Quit() { mQuitRequested = true; }
  bool CloseRequested() const { return mCloseRequested; }
  // False once the window was destroyed from outside (a host destroying its own window first);
  // drawing, cursor and size calls then do nothing.
  bool IsAlive() const { return !mDestroyed; }
  // The window can be seen: it and every window it lies in (a host's, for a
  // child window) are mapped. Followed through their map and unmap events;
  // the listener hears of each change.
  bool CanBeSeen() const { return mViewable; }

  TimerQueue& Timers() { return mTimers; }

private:
  X11GLWindow(Display* display, IWindowListener& listener);
  bool Initialise(const WindowOptions& options, std::string* error);
  void SetUpTopLevel(const WindowOptions& options);
  void SetUpInputMethod();
  void Dispatch(XEvent& event);
  void OnButtonPress(const XButtonEvent& event);
  void OnButtonRelease(const XButtonEvent& event);
  void OnMotion(const XMotionEvent& event);
  void OnKeyPress(XKeyEvent& event);
  void OnConfigure(const XConfigureEvent& event);
  void OnClientMessage(const XClientMessageEvent& event);
  // Watches the map state of the window and of every window it lies in, up
  // to the root (again after a reparenting), and recomputes viewability.
  void WatchAncestors();
  void SetMapped(::Window window, bool mapped);
  void UpdateViewable(bool tellListener);
  IMouseMod ModifiersFromState(unsigned int state) const;
  void ApplyCursor();

  Display* mDisplay;
  IWindowListener& mListener;
  ::Window mWindow = 0;
  Colormap mColormap = 0;
  GLXContext mContext = nullptr;
  XIM mInputMethod = nullptr;
  XIC mInputContext = nullptr;
  Atom mWmDeleteWindow = None;
  Atom mWmProtocols = None;
  std::unique_ptr<X11Cursors> mCursors;
  std::unique_ptr<XdndTarget> mXdnd;
  TimerQueue mTimers;

  int mWidth = 0;
  int mHeight = 0;

  // Pointer state
  float mLastX = 0.f;
  float mLastY = 0.f;
  unsigned int mButtonsDown = 0; // bit per button 1..3
  bool mPointerOutside = false;

  ECursor mCursor = ECursor::ARROW;
  bool mCursorHidden = false;
  bool mCursorLocked = false;
  int mLockX = 0;
  int mLockY = 0;

  // The window, then each window it lies in up to the root (not included),
  // with whether it is mapped.
  struct MappedWindow
  {
    ::Window window;
    bool mapped;
  };
  std::vector<MappedWindow> mChain;
  bool mViewable = false;

  bool mDestroyed = false;
  bool mCloseRequested = false;
  bool mQuitRequested = false;
};

} // namespace iplug::igraphics
