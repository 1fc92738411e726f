/*
 * Implements the X test helpers. RecordingListener turns each window callback into one text line,
 * or into a bool for visibility changes, for tests to compare. InputSender fills button, motion,
 * crossing and key events and sends them to one window over a connection of its own.
 * ExclusivePointer makes pointer-moving tests take turns through a file lock, QuietWindowOptions
 * places windows in a free screen row, and PumpUntil runs the window's loop in bounded steps. A
 * global gtest environment holds one connection for the whole program so the server does not reset
 * between tests.
 */
#include "tests/platform/x_test_support.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <sstream>

namespace mokan::test {
namespace {

// Buttons and modifiers are listed in the fixed order L R S C A, so left button with shift gives
// "LS"; "-" stands for none, so every line has the same number of fields.
std::string Buttons(const iplug::igraphics::IMouseMod& mod)
{
  std::string text;
  if (mod.L) text += 'L';
  if (mod.R) text += 'R';
  if (mod.S) text += 'S';
  if (mod.C) text += 'C';
  if (mod.A) text += 'A';
  return text.empty() ? "-" : text;
}

// Default stream formatting drops trailing zeros, so 5.0f prints as "5" and -1.0f as "-1", as the
// expected strings in the tests are written.
std::string Number(float v)
{
  std::ostringstream out;
  out << v;
  return out.str();
}

} // namespace

void RecordingListener::OnWindowMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod)
{
  events.push_back("down " + Number(x) + " " + Number(y) + " " + Buttons(mod));
}

void RecordingListener::OnWindowMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod)
{
  events.push_back("up " + Number(x) + " " + Number(y) + " " + Buttons(mod));
}

void RecordingListener::OnWindowMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod)
{
  events.push_back("drag " + Number(x) + " " + Number(y) + " " + Number(dX) + " " + Number(dY) + " " + Buttons(mod));
}

void RecordingListener::OnWindowMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod)
{
  events.push_back("over " + Number(x) + " " + Number(y) + " " + Buttons(mod));
}

void RecordingListener::OnWindowMouseOut() { events.push_back("out"); }

void RecordingListener::OnWindowMouseWheel(float x, float y, const iplug::igraphics::IMouseMod& mod, float d)
{
  // Wheel lines carry no modifiers, only position and delta.
  events.push_back("wheel " + Number(x) + " " + Number(y) + " " + Number(d));
}

bool RecordingListener::OnWindowKeyDown(float, float, const iplug::igraphics::IKeyPress& key)
{
  // A key that produces text is recorded as that UTF-8 text; any other key as its numeric code,
  // with " C" appended when control is held.
  if (key.utf8[0] != '\0')
    events.push_back(std::string("text ") + key.utf8);
  else
    events.push_back("key " + std::to_string(static_cast<int>(key.key)) + (key.C ? " C" : ""));
  return true;
}

void RecordingListener::OnWindowDrop(const char* path, float x, float y)
{
  events.push_back(std::string("drop ") + path + " " + Number(x) + " " + Number(y));
}

void RecordingListener::OnWindowResized(int w, int h)
{
  // The last size is kept in the fields as well, for tests that read it directly.
  width = w;
  height = h;
  events.push_back("resized " + std::to_string(w) + " " + std::to_string(h));
}

void RecordingListener::OnWindowCloseRequested() { events.push_back("close"); }

void RecordingListener::OnWindowViewableChanged(bool viewable) { viewableChanges.push_back(viewable); }

// Opens its own connection to the default display; mDisplay stays null if that fails, and the
// destructor checks for it.
InputSender::InputSender(::Window target) : mDisplay(XOpenDisplay(nullptr)), mTarget(target) {}

InputSender::~InputSender()
{
  if (mDisplay == nullptr)
    return;
  // The borrowed key code is mapped back to no symbol before disconnecting, so the server's
  // keyboard is left as it was found.
  if (mSpareKeycode != 0)
  {
    KeySym nothing = NoSymbol;
    XChangeKeyboardMapping(mDisplay, static_cast<int>(mSpareKeycode), 1, &nothing, 1);
  }
  XCloseDisplay(mDisplay);
}

void InputSender::Send(XEvent& event, long mask)
{
  XSendEvent(mDisplay, mTarget, False, mask, &event);
  // Flushing sends the event at once; the window reads it only when its own loop is pumped.
  XFlush(mDisplay);
}

void InputSender::Press(unsigned int button, int x, int y, unsigned int state)
{
  XEvent event{};
  // Aggregate order of XButtonEvent: type, serial, send_event, display, window, root, subwindow,
  // time, x, y, x_root, y_root, state, button, same_screen. Window coordinates double as root
  // coordinates.
  event.xbutton = {ButtonPress, 0, True, mDisplay, mTarget, DefaultRootWindow(mDisplay), 0, CurrentTime,
                   x, y, x, y, state, button, True};
  Send(event, ButtonPressMask);
}

void InputSender::Release(unsigned int button, int x, int y, unsigned int state)
{
  XEvent event{};
  event.xbutton = {ButtonRelease, 0, True, mDisplay, mTarget, DefaultRootWindow(mDisplay), 0, CurrentTime,
                   x, y, x, y, state, button, True};
  Send(event, ButtonReleaseMask);
}

void InputSender::Move(int x, int y, unsigned int state)
{
  XEvent event{};
  event.xmotion = {MotionNotify, 0, True, mDisplay, mTarget, DefaultRootWindow(mDisplay), 0, CurrentTime,
                   x, y, x, y, state, NotifyNormal, True};
  Send(event, PointerMotionMask);
}

void InputSender::Leave(int x, int y, unsigned int state)
{
  XEvent event{};
  event.xcrossing = {LeaveNotify, 0, True, mDisplay, mTarget, DefaultRootWindow(mDisplay), 0, CurrentTime,
                     x, y, x, y, NotifyNormal, NotifyAncestor, True, False, state};
  Send(event, LeaveWindowMask);
}

void InputSender::Key(unsigned int keycode, unsigned int state)
{
  XEvent event{};
  // Key events carry a fixed position of 1,1; only the key code and the state vary.
  event.xkey = {KeyPress, 0, True, mDisplay, mTarget, DefaultRootWindow(mDisplay), 0, CurrentTime,
                1, 1, 1, 1, state, keycode, True};
  Send(event, KeyPressMask);
}

unsigned int InputSender::MapSpareKeycode(unsigned long keysym)
{
  int minKeycode = 0, maxKeycode = 0;
  XDisplayKeycodes(mDisplay, &minKeycode, &maxKeycode);
  // The search runs from the highest key code down, and the first code whose symbols are all
  // NoSymbol is taken.
  for (int keycode = maxKeycode; keycode >= minKeycode; --keycode)
  {
    int perKeycode = 0;
    KeySym* symbols = XGetKeyboardMapping(mDisplay, static_cast<KeyCode>(keycode), 1, &perKeycode);
    bool unused = true;
    for (int i = 0; i < perKeycode; ++i)
      unused = unused && symbols[i] == NoSymbol;
    XFree(symbols);
    if (!unused)
      continue;
    KeySym symbol = keysym;
    XChangeKeyboardMapping(mDisplay, keycode, 1, &symbol, 1);
    // XSync makes the server apply the mapping before any key is sent; the window still has to
    // read the mapping change through its own loop.
    XSync(mDisplay, False);
    mSpareKeycode = static_cast<unsigned int>(keycode);
    return mSpareKeycode;
  }
  // 0 means every key code already has a symbol; callers treat 0 as failure.
  return 0;
}

ExclusivePointer::ExclusivePointer()
{
  // One lock file per X display, shared by every test program on the machine.
  const char* name = std::getenv("DISPLAY");
  std::string file = "/tmp/mokan-x-pointer-";
  // Slashes in the display name become underscores, so DISPLAY ":1" gives
  // /tmp/mokan-x-pointer-:1.lock, and an unset DISPLAY uses "none".
  for (const char c : std::string(name ? name : "none"))
    file += (c == '/' ? '_' : c);
  file += ".lock";
  mFd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // flock is retried only when a signal interrupts it; any other error stops the wait.
  if (mFd >= 0)
    while (flock(mFd, LOCK_EX) != 0 && errno == EINTR)
    {
    }
}

ExclusivePointer::~ExclusivePointer()
{
  if (mFd >= 0)
    close(mFd); // releases the lock
}

iplug::igraphics::WindowOptions QuietWindowOptions(int slot)
{
  // Editor-sized windows (up to 1224 x 720 when a test enlarges one) sit at the top left and the
  // pointer starts in the middle of a 1920 x 1080 screen: the row below 760 is free of both.
  iplug::igraphics::WindowOptions options;
  options.width = 200;
  options.height = 200;
  // Windows are 200 wide with a 20 gap: slot 0 starts at x 20 and slot 7 at 1560, ending at 1760
  // inside a 1920-wide screen.
  options.x = 20 + 220 * slot;
  options.y = 760;
  return options;
}

// done() is checked before each RunOnce(10) and once more after the last, so maxSteps 0 means a
// single check with no pumping.
bool PumpUntil(iplug::igraphics::X11GLWindow& window, const std::function<bool()>& done, int maxSteps)
{
  for (int step = 0; step < maxSteps; ++step)
  {
    if (done())
      return true;
    window.RunOnce(10);
  }
  return done();
}

} // namespace mokan::test

namespace mokan::test {
namespace {

// An X server resets itself when its last client disconnects, and refuses connections while it
// does. One connection held for the whole test program keeps it from resetting between tests;
// the first connection waits out a reset left by the previous test program.
class KeepXServerUp : public ::testing::Environment
{
public:
  void SetUp() override
  {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0')
      return;
    // Up to 100 tries 20 ms apart, about two seconds, to wait out a server that refuses
    // connections while it resets.
    for (int attempt = 0; attempt < 100 && mDisplay == nullptr; ++attempt)
    {
      mDisplay = XOpenDisplay(nullptr);
      if (mDisplay == nullptr)
        usleep(20000);
    }
  }
  void TearDown() override
  {
    if (mDisplay)
      XCloseDisplay(mDisplay);
    mDisplay = nullptr;
  }

private:
  Display* mDisplay = nullptr;
};

// Registered during static initialisation, before main runs the tests; gtest takes ownership of
// the environment.
[[maybe_unused]] ::testing::Environment* const gKeepXServerUp =
    ::testing::AddGlobalTestEnvironment(new KeepXServerUp);

} // namespace
} // namespace mokan::test
