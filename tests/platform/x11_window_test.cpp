// The X11 + GLX window under a real X server: input turned into listener calls, the locked pointer
// of hidden-cursor drags, keyboard text, size changes, and use as a child of a host's window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// After gtest: Xlib's macro None clashes with a name in gtest.
#include "framework/platform/X11GLWindow.h"
#include "tests/platform/x_test_support.h"

#include <X11/keysym.h>

namespace iplug::igraphics {
namespace {

using mokan::test::InputSender;
using mokan::test::PumpUntil;
using mokan::test::RecordingListener;
using ::testing::ElementsAre;

struct OpenWindow
{
  RecordingListener listener;
  std::unique_ptr<X11GLWindow> window;

  explicit OpenWindow(WindowOptions options)
  {
    std::string error;
    window = X11GLWindow::Create(options, listener, &error);
    EXPECT_NE(window, nullptr) << error;
  }

  // Sends nothing itself: waits until count events have been reported.
  bool WaitForEvents(std::size_t count)
  {
    return PumpUntil(*window, [&] { return listener.events.size() >= count; });
  }
};

TEST(X11Window, MouseButtonsMovesAndWheelReachTheListener)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  OpenWindow w(mokan::test::QuietWindowOptions(0));
  ASSERT_TRUE(w.window);
  InputSender input(w.window->GetWindow());

  input.Move(10, 20);
  input.Press(Button1, 10, 20, ShiftMask);
  input.Move(15, 23, Button1Mask | ShiftMask);
  input.Release(Button1, 15, 23, Button1Mask | ShiftMask);
  input.Press(Button3, 30, 40, ControlMask | Mod1Mask);
  input.Release(Button3, 30, 40, Button3Mask);
  input.Press(Button4, 50, 60);
  input.Press(Button5, 50, 60);
  input.Press(6, 50, 60);     // horizontal wheel: not used
  input.Press(Button2, 50, 60); // middle button: not used
  input.Move(70, 80);
  ASSERT_TRUE(w.WaitForEvents(9));
  EXPECT_THAT(w.listener.events, ElementsAre("over 10 20 -", "down 10 20 LS", "drag 15 23 5 3 LS", "up 15 23 LS",
                                             "down 30 40 RCA", "up 30 40 R", "wheel 50 60 1", "wheel 50 60 -1",
                                             "over 70 80 -"));
}

TEST(X11Window, LeavingTheWindowIsReportedAfterAnyDragEnds)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  OpenWindow w(mokan::test::QuietWindowOptions(1));
  ASSERT_TRUE(w.window);
  InputSender input(w.window->GetWindow());

  input.Leave(-1, 5);
  input.Press(Button1, 10, 10);
  input.Leave(-5, 10, Button1Mask);
  input.Release(Button1, -5, 10, Button1Mask);
  ASSERT_TRUE(w.WaitForEvents(4));
  EXPECT_THAT(w.listener.events, ElementsAre("out", "down 10 10 L", "up -5 10 L", "out"));
}

TEST(X11Window, AHiddenLockedPointerStaysPutWhileDragsReportMovement)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  const mokan::test::ExclusivePointer pointer; // the window warps the real pointer
  OpenWindow w(mokan::test::QuietWindowOptions(2));
  ASSERT_TRUE(w.window);
  InputSender input(w.window->GetWindow());

  input.Press(Button1, 100, 100);
  ASSERT_TRUE(w.WaitForEvents(1));
  w.window->HideCursor(true, true);
  EXPECT_TRUE(w.window->IsCursorHidden());
  input.Move(104, 97, Button1Mask);
  input.Move(100, 100, Button1Mask); // the echo of the window's own warp: no movement
  input.Move(102, 101, Button1Mask);
  ASSERT_TRUE(w.WaitForEvents(3));
  EXPECT_THAT(w.listener.events, ElementsAre("down 100 100 L", "drag 104 97 4 -3 L", "drag 106 98 2 1 L"));

  // The window put the pointer back at the lock point.
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(w.window->GetDisplay(), w.window->GetWindow(), &root, &child, &rootX, &rootY, &x, &y, &mask);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);

  input.Release(Button1, 100, 100, Button1Mask);
  ASSERT_TRUE(w.WaitForEvents(4));
  EXPECT_EQ(w.listener.events.back(), "up 106 98 L") << "the release lands where the drag went";
  w.window->HideCursor(false, false);
  EXPECT_FALSE(w.window->IsCursorHidden());
}

TEST(X11Window, KeysArriveAsControlKeysAndUtf8Text)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  OpenWindow w(mokan::test::QuietWindowOptions(3));
  ASSERT_TRUE(w.window);
  InputSender input(w.window->GetWindow());
  Display* display = input.GetDisplay();

  const unsigned int eacute = input.MapSpareKeycode(XK_eacute);
  ASSERT_NE(eacute, 0u) << "no free key code to map";
  w.window->RunOnce(50); // take in the new keyboard mapping

  input.Key(XKeysymToKeycode(display, XK_a));
  input.Key(XKeysymToKeycode(display, XK_a), ShiftMask);
  input.Key(eacute);
  input.Key(XKeysymToKeycode(display, XK_BackSpace));
  input.Key(XKeysymToKeycode(display, XK_Return));
  input.Key(XKeysymToKeycode(display, XK_a), ControlMask);
  input.Key(XKeysymToKeycode(display, XK_Shift_L)); // a modifier alone: nothing
  input.Key(XKeysymToKeycode(display, XK_z));
  ASSERT_TRUE(w.WaitForEvents(7));
  const std::string backspace = "key " + std::to_string(static_cast<int>(EKey::Backspace));
  const std::string enter = "key " + std::to_string(static_cast<int>(EKey::Return));
  const std::string selectAll = "key " + std::to_string(static_cast<int>(EKey::SelectAll)) + " C";
  EXPECT_THAT(w.listener.events,
              ElementsAre("text a", "text A", "text \xC3\xA9", backspace, enter, selectAll, "text z"));
}

TEST(X11Window, SizeChangesFromOutsideAreReportedAndOwnResizesAreNot)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  // The last slot: the sizes below stay inside the screen's free row.
  OpenWindow w(mokan::test::QuietWindowOptions(7));
  ASSERT_TRUE(w.window);
  EXPECT_EQ(w.window->Width(), 200);
  EXPECT_EQ(w.window->Height(), 200);

  // The host (another client) changes the size.
  InputSender host(w.window->GetWindow());
  XResizeWindow(host.GetDisplay(), w.window->GetWindow(), 300, 250);
  XFlush(host.GetDisplay());
  ASSERT_TRUE(w.WaitForEvents(1));
  EXPECT_THAT(w.listener.events, ElementsAre("resized 300 250"));
  EXPECT_EQ(w.window->Width(), 300);

  // The program's own resize takes effect at once and is not reported back.
  w.window->Resize(340, 260);
  EXPECT_EQ(w.window->Width(), 340);
  PumpUntil(*w.window, [] { return false; }, 20);
  EXPECT_EQ(w.listener.events.size(), 1u);
  XWindowAttributes attributes;
  XGetWindowAttributes(w.window->GetDisplay(), w.window->GetWindow(), &attributes);
  EXPECT_EQ(attributes.width, 340);
  EXPECT_EQ(attributes.height, 260);
}

TEST(X11Window, TopLevelWindowsOfferTheSizeRangeAndTheCloseButton)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  WindowOptions options = mokan::test::QuietWindowOptions(5);
  options.minWidth = 800;
  options.minHeight = 620;
  options.maxWidth = 8192;
  options.maxHeight = 8192;
  OpenWindow w(options);
  ASSERT_TRUE(w.window);
  Display* display = w.window->GetDisplay();

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(display, w.window->GetWindow(), &hints, &supplied));
  EXPECT_EQ(hints.min_width, 800);
  EXPECT_EQ(hints.min_height, 620);
  EXPECT_EQ(hints.max_width, 8192);

  // The window manager's close message.
  InputSender wm(w.window->GetWindow());
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = w.window->GetWindow();
  close.xclient.message_type = XInternAtom(wm.GetDisplay(), "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(wm.GetDisplay(), "WM_DELETE_WINDOW", False));
  XSendEvent(wm.GetDisplay(), w.window->GetWindow(), False, NoEventMask, &close);
  XFlush(wm.GetDisplay());
  ASSERT_TRUE(w.WaitForEvents(1));
  EXPECT_THAT(w.listener.events, ElementsAre("close"));
  EXPECT_TRUE(w.window->CloseRequested());
}

TEST(X11Window, LivesInsideAHostWindowAndSurvivesItsDestruction)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  InputSender host(0);
  Display* hostDisplay = host.GetDisplay();
  const ::Window hostWindow = XCreateSimpleWindow(hostDisplay, DefaultRootWindow(hostDisplay), 0, 0, 500, 400, 0,
                                                  0, 0);
  XMapWindow(hostDisplay, hostWindow);
  XSync(hostDisplay, False);

  WindowOptions options;
  options.width = 400;
  options.height = 300;
  options.parent = hostWindow;
  OpenWindow w(options);
  ASSERT_TRUE(w.window);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(w.window->GetDisplay(), w.window->GetWindow(), &root, &parent, &children, &count);
  if (children)
    XFree(children);
  EXPECT_EQ(parent, hostWindow);
  EXPECT_TRUE(w.window->MakeCurrent());

  // The host destroys its window, and ours with it, before closing the editor.
  XDestroyWindow(hostDisplay, hostWindow);
  XSync(hostDisplay, False);
  ASSERT_TRUE(PumpUntil(*w.window, [&] { return !w.window->IsAlive(); }));
  EXPECT_FALSE(w.window->MakeCurrent());
  w.window->SetCursor(ECursor::HAND);
  w.window->HideCursor(true, true);
  w.window->Resize(640, 480);
  w.window->SwapBuffers();
  w.window->RunOnce(10);

  // A parent that no longer exists gives no window rather than ending the process.
  RecordingListener listener;
  std::string error;
  options.parent = hostWindow;
  EXPECT_EQ(X11GLWindow::Create(options, listener, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// Whether the window can be seen follows its own map state and that of every
// host window it lies in, also after the host moves it into another window.
TEST(X11Window, FollowsWhetherItCanBeSeenThroughTheHostWindowsItLiesIn)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  InputSender host(0);
  Display* hostDisplay = host.GetDisplay();
  const ::Window root = DefaultRootWindow(hostDisplay);
  const ::Window top = XCreateSimpleWindow(hostDisplay, root, 0, 0, 500, 400, 0, 0, 0);
  const ::Window inner = XCreateSimpleWindow(hostDisplay, top, 0, 0, 450, 350, 0, 0, 0);
  const ::Window other = XCreateSimpleWindow(hostDisplay, root, 0, 0, 500, 400, 0, 0, 0);
  XMapWindow(hostDisplay, inner);
  XSync(hostDisplay, False);

  WindowOptions options;
  options.width = 400;
  options.height = 300;
  options.parent = inner;
  OpenWindow w(options);
  ASSERT_TRUE(w.window);
  EXPECT_FALSE(w.window->CanBeSeen()) << "the host's top window is not mapped yet";
  const auto seen = [&](bool expected) {
    return PumpUntil(*w.window, [&] { return w.window->CanBeSeen() == expected; });
  };

  XMapWindow(hostDisplay, top);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(true)) << "the host shows its window";
  XUnmapWindow(hostDisplay, top);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(false)) << "the host hides its top window";
  XMapWindow(hostDisplay, top);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(true));
  XUnmapWindow(hostDisplay, inner);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(false)) << "the host hides the window the editor lies in";
  XMapWindow(hostDisplay, inner);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(true));

  // Moved into another host window that is not mapped, then shown there.
  XReparentWindow(hostDisplay, inner, other, 0, 0);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(false)) << "moved into a hidden window";
  XMapWindow(hostDisplay, other);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(true)) << "that window shown";
  XUnmapWindow(hostDisplay, other);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(false)) << "the new ancestor is followed";
  XUnmapWindow(hostDisplay, top);
  XMapWindow(hostDisplay, other);
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(true)) << "the old one no longer counts";

  // The window itself unmapped (as a window manager does when it iconifies a top-level window).
  XUnmapWindow(hostDisplay, w.window->GetWindow());
  XSync(hostDisplay, False);
  EXPECT_TRUE(seen(false));
  EXPECT_THAT(w.listener.viewableChanges, ElementsAre(true, false, true, false, true, false, true, false, true, false))
      << "each change is reported once";

  XDestroyWindow(hostDisplay, other);
  XDestroyWindow(hostDisplay, top);
  XSync(hostDisplay, False);
  ASSERT_TRUE(PumpUntil(*w.window, [&] { return !w.window->IsAlive(); }));
  EXPECT_FALSE(w.window->CanBeSeen());
}

} // namespace
} // namespace iplug::igraphics
