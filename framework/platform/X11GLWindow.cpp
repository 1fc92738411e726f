#include "framework/platform/X11GLWindow.h"

#include "framework/platform/X11Cursors.h"
#include "framework/platform/X11Keyboard.h"
#include "framework/platform/XdndTarget.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace iplug::igraphics {
namespace {

// Catches the X errors of a stretch of calls instead of letting Xlib's default handler end the
// process: a host may hand over a parent id that is no longer valid, or destroy its window (and so
// ours inside it) before closing the editor.
class XErrorTrap
{
public:
  explicit XErrorTrap(Display* display) : mDisplay(display)
  {
    XSync(mDisplay, False);
    sErrorCode = 0;
    mPrevious = XSetErrorHandler(Record);
  }
  ~XErrorTrap() { XSetErrorHandler(mPrevious); }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to answer everything sent so far; true when none of it failed.
  bool Succeeded()
  {
    XSync(mDisplay, False);
    return sErrorCode == 0;
  }

private:
  static int Record(Display*, XErrorEvent* event)
  {
    sErrorCode = event->error_code;
    return 0;
  }

  static inline int sErrorCode = 0;
  Display* mDisplay;
  int (*mPrevious)(Display*, XErrorEvent*) = nullptr;
};

void SetError(std::string* error, const char* text)
{
  if (error)
    *error = text;
}

// The GLX frame buffer configuration: 8-bit RGB, double buffered, with the 8-bit stencil buffer that
// NanoVG's GL back end needs for filling paths. A 24-bit visual is preferred over a 32-bit one, so
// that a compositing window manager does not show the window as translucent.
GLXFBConfig ChooseFrameBufferConfig(Display* display, int screen)
{
  const int attributes[] = {GLX_X_RENDERABLE, True,   GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,     GLX_RED_SIZE, 8,           GLX_GREEN_SIZE, 8,
                            GLX_BLUE_SIZE,    8,      GLX_STENCIL_SIZE,  8,              GLX_DOUBLEBUFFER,
                            True,             None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
  if (configs == nullptr || count == 0)
    return nullptr;
  GLXFBConfig chosen = configs[0];
  for (int i = 0; i < count; ++i)
  {
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
    const bool depth24 = visual != nullptr && visual->depth == 24;
    if (visual)
      XFree(visual);
    if (depth24)
    {
      chosen = configs[i];
      break;
    }
  }
  XFree(configs);
  return chosen;
}

unsigned int ButtonBit(unsigned int button) { return button >= 1 && button <= 3 ? 1u << button : 0u; }

} // namespace

std::unique_ptr<X11GLWindow> X11GLWindow::Create(const WindowOptions& options, IWindowListener& listener,
                                                 std::string* error)
{
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
  {
    SetError(error, "cannot open the X display");
    return nullptr;
  }
  std::unique_ptr<X11GLWindow> window(new X11GLWindow(display, listener));
  if (!window->Initialise(options, error))
    return nullptr;
  return window;
}

X11GLWindow::X11GLWindow(Display* display, IWindowListener& listener) : mDisplay(display), mListener(listener) {}

X11GLWindow::~X11GLWindow()
{
  // The window may be gone already (destroyed with a host's window); errors about it are expected.
  XErrorTrap trap(mDisplay);
  mXdnd.reset();
  mCursors.reset();
  if (mInputContext)
    XDestroyIC(mInputContext);
  if (mInputMethod)
    XCloseIM(mInputMethod);
  if (mContext)
  {
    if (glXGetCurrentContext() == mContext)
      glXMakeCurrent(mDisplay, None, nullptr);
    glXDestroyContext(mDisplay, mContext);
  }
  if (mWindow && !mDestroyed)
    XDestroyWindow(mDisplay, mWindow);
  if (mColormap)
    XFreeColormap(mDisplay, mColormap);
  trap.Succeeded();
  XCloseDisplay(mDisplay);
}

bool X11GLWindow::Initialise(const WindowOptions& options, std::string* error)
{
  const int screen = DefaultScreen(mDisplay);
  int glxError = 0, glxEvent = 0;
  if (!glXQueryExtension(mDisplay, &glxError, &glxEvent))
  {
    SetError(error, "the X server has no GLX extension");
    return false;
  }
  GLXFBConfig config = ChooseFrameBufferConfig(mDisplay, screen);
  if (config == nullptr)
  {
    SetError(error, "no GLX frame buffer configuration with 8-bit colour and stencil");
    return false;
  }
  XVisualInfo* visual = glXGetVisualFromFBConfig(mDisplay, config);
  if (visual == nullptr)
  {
    SetError(error, "no X visual for the GLX configuration");
    return false;
  }

  mWidth = std::max(1, options.width);
  mHeight = std::max(1, options.height);
  const ::Window root = RootWindow(mDisplay, screen);
  const ::Window parent = options.parent ? options.parent : root;

  XErrorTrap trap(mDisplay);
  mColormap = XCreateColormap(mDisplay, root, visual->visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = mColormap;
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | KeyPressMask | KeyReleaseMask | EnterWindowMask |
                          LeaveWindowMask | FocusChangeMask;
  mWindow = XCreateWindow(mDisplay, parent, options.x, options.y, static_cast<unsigned>(mWidth),
                          static_cast<unsigned>(mHeight), 0, visual->depth, InputOutput, visual->visual,
                          CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
  XFree(visual);
  if (!trap.Succeeded())
  {
    // The window id is not valid; do not destroy it in the destructor.
    mWindow = 0;
    SetError(error, options.parent ? "cannot create the window inside the given parent window"
                                   : "cannot create the window");
    return false;
  }

  mContext = glXCreateNewContext(mDisplay, config, GLX_RGBA_TYPE, nullptr, True);
  if (mContext == nullptr)
  {
    SetError(error, "cannot create an OpenGL context");
    return false;
  }

  if (!options.parent)
    SetUpTopLevel(options);
  SetUpInputMethod();
  mCursors = std::make_unique<X11Cursors>(mDisplay);
  mXdnd = std::make_unique<XdndTarget>(
      mDisplay, mWindow, [this](float x, float y) { return mListener.OnWindowCanDrop(x, y); },
      [this](const std::string& path, float x, float y) { mListener.OnWindowDrop(path.c_str(), x, y); });
  mXdnd->Advertise();

  XMapWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
  WatchAncestors();
  UpdateViewable(false);
  return true;
}

void X11GLWindow::WatchAncestors()
{
  // A host window may be destroyed at any time: errors about one are expected.
  XErrorTrap trap(mDisplay);
  std::vector<MappedWindow> chain;
  ::Window window = mWindow;
  // Bounded, against a tree that changes while it is walked.
  for (int depth = 0; depth < 64 && window != 0; ++depth)
  {
    // The map and unmap events of the windows it lies in come to this
    // connection as well (selected before the state is read, so no change
    // falls between the two).
    if (window != mWindow)
      XSelectInput(mDisplay, window, StructureNotifyMask);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(mDisplay, window, &attributes) == 0)
      break;
    chain.push_back({window, attributes.map_state != IsUnmapped});
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(mDisplay, window, &root, &parent, &children, &count) == 0)
      break;
    if (children)
      XFree(children);
    if (parent == 0 || parent == root)
      break;
    window = parent;
  }
  trap.Succeeded();
  mChain = std::move(chain);
}

void X11GLWindow::SetMapped(::Window window, bool mapped)
{
  for (MappedWindow& entry : mChain)
    if (entry.window == window)
      entry.mapped = mapped;
  UpdateViewable(true);
}

void X11GLWindow::UpdateViewable(bool tellListener)
{
  bool viewable = !mDestroyed && !mChain.empty();
  for (const MappedWindow& entry : mChain)
    viewable = viewable && entry.mapped;
  if (viewable == mViewable)
    return;
  mViewable = viewable;
  if (tellListener)
    mListener.OnWindowViewableChanged(viewable);
}

void X11GLWindow::SetUpTopLevel(const WindowOptions& options)
{
  XStoreName(mDisplay, mWindow, options.title.c_str());
  const Atom utf8String = XInternAtom(mDisplay, "UTF8_STRING", False);
  XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_NAME", False), utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(options.title.data()),
                  static_cast<int>(options.title.size()));

  XClassHint classHint{};
  std::string name = options.title;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string className = options.title;
  classHint.res_name = name.data();
  classHint.res_class = className.data();
  XSetClassHint(mDisplay, mWindow, &classHint);

  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PSize;
  hints->width = mWidth;
  hints->height = mHeight;
  if (options.minWidth > 0 || options.minHeight > 0)
  {
    hints->flags |= PMinSize;
    hints->min_width = options.minWidth;
    hints->min_height = options.minHeight;
  }
  if (options.maxWidth > 0 || options.maxHeight > 0)
  {
    hints->flags |= PMaxSize;
    hints->max_width = options.maxWidth > 0 ? options.maxWidth : 1 << 15;
    hints->max_height = options.maxHeight > 0 ? options.maxHeight : 1 << 15;
  }
  XSetWMNormalHints(mDisplay, mWindow, hints);
  XFree(hints);

  mWmProtocols = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
  mWmDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(mDisplay, mWindow, &mWmDeleteWindow, 1);
}

void X11GLWindow::SetUpInputMethod()
{
  // The user's input method ($XMODIFIERS) if there is one, else Xlib's built-in one, which still
  // handles dead keys and compose sequences. Without either, key symbols are turned into text directly.
  XSetLocaleModifiers("");
  mInputMethod = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
  if (mInputMethod == nullptr)
  {
    XSetLocaleModifiers("@im=none");
    mInputMethod = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
  }
  if (mInputMethod == nullptr)
    return;
  mInputContext = XCreateIC(mInputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                            mWindow, XNFocusWindow, mWindow, nullptr);
  if (mInputContext == nullptr)
    return;
  long filterEvents = 0;
  if (XGetICValues(mInputContext, XNFilterEvents, &filterEvents, nullptr) == nullptr && filterEvents != 0)
  {
    XWindowAttributes current;
    XGetWindowAttributes(mDisplay, mWindow, &current);
    XSelectInput(mDisplay, mWindow, current.your_event_mask | filterEvents);
  }
}

int X11GLWindow::ConnectionFd() const { return ConnectionNumber(mDisplay); }

::Window X11GLWindow::TopLevelWindow() const
{
  XErrorTrap trap(mDisplay);
  ::Window current = mWindow;
  for (;;)
  {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(mDisplay, current, &root, &parent, &children, &count))
      return current;
    if (children)
      XFree(children);
    if (parent == 0 || parent == root)
      return current;
    current = parent;
  }
}

void X11GLWindow::Resize(int width, int height)
{
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == mWidth && height == mHeight)
    return;
  mWidth = width;
  mHeight = height;
  if (mDestroyed)
    return;
  XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Wait until the server has applied it: a host asking for the size over its
  // own connection right after this call sees the new one.
  XSync(mDisplay, False);
}

bool X11GLWindow::MakeCurrent()
{
  if (mDestroyed)
    return false;
  if (glXGetCurrentContext() == mContext && glXGetCurrentDrawable() == mWindow)
    return true;
  return glXMakeCurrent(mDisplay, mWindow, mContext) == True;
}

void X11GLWindow::SwapBuffers()
{
  if (!mDestroyed)
    glXSwapBuffers(mDisplay, mWindow);
}

void X11GLWindow::SetCursor(ECursor shape)
{
  mCursor = shape;
  ApplyCursor();
}

void X11GLWindow::HideCursor(bool hide, bool lock)
{
  if (hide == mCursorHidden)
    return;
  mCursorHidden = hide;
  mCursorLocked = hide && lock;
  if (mCursorLocked)
  {
    mLockX = static_cast<int>(mLastX);
    mLockY = static_cast<int>(mLastY);
  }
  ApplyCursor();
}

void X11GLWindow::ApplyCursor()
{
  if (mDestroyed)
    return;
  XDefineCursor(mDisplay, mWindow, mCursorHidden ? mCursors->Invisible() : mCursors->Get(mCursor));
  XFlush(mDisplay);
}

void X11GLWindow::TakeKeyboardFocus()
{
  if (mDestroyed)
    return;
  XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
  if (mInputContext)
    XSetICFocus(mInputContext);
  XFlush(mDisplay);
}

void X11GLWindow::ProcessEvents()
{
  while (XPending(mDisplay) > 0)
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    // The input method sees every event first and keeps those that are part of a compose sequence.
    if (XFilterEvent(&event, None))
      continue;
    Dispatch(event);
  }
}

void X11GLWindow::RunOnce(int maxWaitMs)
{
  ProcessEvents();
  int wait = mTimers.MillisecondsUntilNext();
  if (maxWaitMs >= 0)
    wait = wait < 0 ? maxWaitMs : std::min(wait, maxWaitMs);
  if (wait != 0 && XPending(mDisplay) == 0)
  {
    pollfd connection{ConnectionFd(), POLLIN, 0};
    poll(&connection, 1, wait);
  }
  ProcessEvents();
  mTimers.RunDue();
  XFlush(mDisplay);
}

void X11GLWindow::Run()
{
  mQuitRequested = false;
  while (!mQuitRequested && !mCloseRequested)
    RunOnce();
}

void X11GLWindow::Dispatch(XEvent& event)
{
  switch (event.type)
  {
    case ButtonPress: OnButtonPress(event.xbutton); break;
    case ButtonRelease: OnButtonRelease(event.xbutton); break;
    case MotionNotify: OnMotion(event.xmotion); break;
    case KeyPress: OnKeyPress(event.xkey); break;
    case ConfigureNotify: OnConfigure(event.xconfigure); break;
    case DestroyNotify:
      // Destroyed from outside, with the host window it was in: nothing may touch it any more.
      if (event.xdestroywindow.window == mWindow)
      {
        mDestroyed = true;
        UpdateViewable(true);
      }
      break;
    case MapNotify: SetMapped(event.xmap.window, true); break;
    case UnmapNotify: SetMapped(event.xunmap.window, false); break;
    case ReparentNotify:
      // The window, or one it lies in, moved (a window manager framing a host's window).
      if (!mDestroyed)
        WatchAncestors();
      UpdateViewable(true);
      break;
    case ClientMessage: OnClientMessage(event.xclient); break;
    case SelectionNotify: mXdnd->HandleSelectionNotify(event.xselection); break;
    case Expose:
      if (event.xexpose.count == 0)
        mListener.OnWindowExposed();
      break;
    case EnterNotify: mPointerOutside = false; break;
    case LeaveNotify:
      if (event.xcrossing.mode != NotifyNormal)
        break;
      mPointerOutside = true;
      // During a drag the pointer belongs to the dragged control until the button is released.
      if (mButtonsDown == 0)
        mListener.OnWindowMouseOut();
      break;
    case MappingNotify:
      // The keyboard layout changed: key codes must be looked up afresh.
      if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier)
        XRefreshKeyboardMapping(&event.xmapping);
      break;
    case FocusOut:
      // Only a real loss counts: not focus moving into a child window, and not the notice that
      // the pointer's window gave up focus when the window took it explicitly.
      if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
          event.xfocus.detail != NotifyPointer)
        mListener.OnWindowFocusLost();
      break;
    default: break;
  }
}

IMouseMod X11GLWindow::ModifiersFromState(unsigned int state) const
{
  return IMouseMod((state & Button1Mask) != 0, (state & Button3Mask) != 0, (state & ShiftMask) != 0,
                   (state & ControlMask) != 0, (state & Mod1Mask) != 0);
}

void X11GLWindow::OnButtonPress(const XButtonEvent& event)
{
  const float x = static_cast<float>(event.x);
  const float y = static_cast<float>(event.y);
  IMouseMod mod = ModifiersFromState(event.state);

  if (event.button == Button4 || event.button == Button5)
  {
    mListener.OnWindowMouseWheel(x, y, mod, event.button == Button4 ? 1.f : -1.f);
    return;
  }
  if (event.button != Button1 && event.button != Button3)
    return; // middle button and horizontal wheel are not used

  mod.L = event.button == Button1;
  mod.R = event.button == Button3;
  mButtonsDown |= ButtonBit(event.button);
  mLastX = x;
  mLastY = y;

  mListener.OnWindowMouseDown(x, y, mod);
}

void X11GLWindow::OnButtonRelease(const XButtonEvent& event)
{
  if (event.button != Button1 && event.button != Button3)
    return;
  mButtonsDown &= ~ButtonBit(event.button);
  IMouseMod mod = ModifiersFromState(event.state);
  mod.L = event.button == Button1;
  mod.R = event.button == Button3;
  // With the pointer locked, the release happens where the drag has taken the virtual pointer.
  const float x = mCursorLocked ? mLastX : static_cast<float>(event.x);
  const float y = mCursorLocked ? mLastY : static_cast<float>(event.y);
  mListener.OnWindowMouseUp(x, y, mod);
  if (mButtonsDown == 0 && mPointerOutside)
    mListener.OnWindowMouseOut();
}

void X11GLWindow::OnMotion(const XMotionEvent& event)
{
  const IMouseMod mod = ModifiersFromState(event.state);
  const bool dragging = (event.state & (Button1Mask | Button3Mask)) != 0;

  if (mCursorLocked)
  {
    // The pointer is held in place by warping it back after every move; the warp's own motion
    // event arrives at the lock point and carries no movement. The position reported is where the
    // moves would have taken the pointer.
    if (event.x == mLockX && event.y == mLockY)
      return;
    const float dX = static_cast<float>(event.x - mLockX);
    const float dY = static_cast<float>(event.y - mLockY);
    XWarpPointer(mDisplay, None, mWindow, 0, 0, 0, 0, mLockX, mLockY);
    mLastX += dX;
    mLastY += dY;
    if (dragging)
      mListener.OnWindowMouseDrag(mLastX, mLastY, dX, dY, mod);
    else
      mListener.OnWindowMouseOver(mLastX, mLastY, mod);
    return;
  }

  const float x = static_cast<float>(event.x);
  const float y = static_cast<float>(event.y);
  const float dX = x - mLastX;
  const float dY = y - mLastY;
  mLastX = x;
  mLastY = y;
  if (dragging)
    mListener.OnWindowMouseDrag(x, y, dX, dY, mod);
  else
    mListener.OnWindowMouseOver(x, y, mod);
}

void X11GLWindow::OnKeyPress(XKeyEvent& event)
{
  char text[64] = {};
  KeySym keysym = NoSymbol;
  int length = 0;
  if (mInputContext)
  {
    Status status = 0;
    length = Xutf8LookupString(mInputContext, &event, text, sizeof(text) - 1, &keysym, &status);
    if (status == XBufferOverflow)
      length = 0;
    if (status == XLookupNone)
      return;
    if (status == XLookupChars)
      keysym = NoSymbol;
    if (status == XLookupKeySym)
      length = 0;
  }
  else
  {
    keysym = XLookupKeysym(&event, (event.state & ShiftMask) ? 1 : 0);
    length = KeysymToUtf8(keysym, text);
  }

  std::vector<IKeyPress> presses = TranslateKeyPress(keysym, text, length, event.state);
  if (presses.empty())
    presses = TranslateShortcut(XLookupKeysym(&event, 0), event.state);
  for (const IKeyPress& press : presses)
    mListener.OnWindowKeyDown(mLastX, mLastY, press);
}

void X11GLWindow::OnConfigure(const XConfigureEvent& event)
{
  if (event.window != mWindow)
    return;
  // Only the newest size matters when several changes are queued.
  XEvent newer;
  XConfigureEvent latest = event;
  while (XCheckTypedWindowEvent(mDisplay, mWindow, ConfigureNotify, &newer))
    latest = newer.xconfigure;
  if (latest.width == mWidth && latest.height == mHeight)
    return;
  mWidth = latest.width;
  mHeight = latest.height;
  mListener.OnWindowResized(mWidth, mHeight);
}

void X11GLWindow::OnClientMessage(const XClientMessageEvent& event)
{
  if (mXdnd->HandleClientMessage(event))
    return;
  if (event.message_type == mWmProtocols && mWmProtocols != None &&
      static_cast<Atom>(event.data.l[0]) == mWmDeleteWindow)
  {
    mCloseRequested = true;
    mListener.OnWindowCloseRequested();
  }
}

} // namespace iplug::igraphics
