// File drops by XDND: a second X connection plays the drag source (another program), speaking the
// protocol to the window and serving the dropped data when asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/platform/X11GLWindow.h"
#include "tests/platform/x_test_support.h"

#include <X11/Xatom.h>

#include <optional>
#include <string>
#include <vector>

namespace iplug::igraphics {
namespace {

using mokan::test::PumpUntil;
using mokan::test::RecordingListener;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DragSource
{
public:
  struct Reply
  {
    long flags = 0;
    Atom action = 0;
  };

  explicit DragSource(std::string data) : mData(std::move(data))
  {
    mDisplay = XOpenDisplay(nullptr);
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
    mSelection = Intern("XdndSelection");
    mUriList = Intern("text/uri-list");
    mActionCopy = Intern("XdndActionCopy");
    XSetSelectionOwner(mDisplay, mSelection, mWindow, CurrentTime);
    XSync(mDisplay, False);
  }
  ~DragSource()
  {
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }

  Atom Intern(const char* name) { return XInternAtom(mDisplay, name, False); }

  void Enter(::Window target, const std::vector<std::string>& types)
  {
    long flags = 5L << 24; // protocol version 5
    long listed[3] = {0, 0, 0};
    if (types.size() > 3)
    {
      std::vector<Atom> atoms;
      for (const std::string& type : types)
        atoms.push_back(Intern(type.c_str()));
      XChangeProperty(mDisplay, mWindow, Intern("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
      flags |= 1;
    }
    else
      for (std::size_t i = 0; i < types.size(); ++i)
        listed[i] = static_cast<long>(Intern(types[i].c_str()));
    Send(target, "XdndEnter", flags, listed[0], listed[1], listed[2]);
  }

  void Position(::Window target, int windowX, int windowY)
  {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(mDisplay, target, DefaultRootWindow(mDisplay), windowX, windowY, &rootX, &rootY, &child);
    Send(target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(mActionCopy));
  }

  void Drop(::Window target) { Send(target, "XdndDrop", 0, CurrentTime, 0, 0); }

  // Answers requests for the data and collects the target's replies.
  void Pump()
  {
    while (XPending(mDisplay) > 0)
    {
      XEvent event;
      XNextEvent(mDisplay, &event);
      if (event.type == SelectionRequest)
        ServeData(event.xselectionrequest);
      else if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndStatus"))
        status = Reply{event.xclient.data.l[1], static_cast<Atom>(event.xclient.data.l[4])};
      else if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndFinished"))
        finished = Reply{event.xclient.data.l[1], static_cast<Atom>(event.xclient.data.l[2])};
    }
  }

  Atom CopyAction() const { return mActionCopy; }

  std::optional<Reply> status;
  std::optional<Reply> finished;
  int dataRequests = 0;

private:
  void Send(::Window target, const char* message, long l1, long l2, long l3, long l4)
  {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = mDisplay;
    event.xclient.window = target;
    event.xclient.message_type = Intern(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(mWindow);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(mDisplay, target, False, NoEventMask, &event);
    XFlush(mDisplay);
  }

  void ServeData(const XSelectionRequestEvent& request)
  {
    ++dataRequests;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = mDisplay;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == mUriList && request.property != None)
    {
      XChangeProperty(mDisplay, request.requestor, request.property, mUriList, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(mData.data()), static_cast<int>(mData.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(mDisplay, request.requestor, False, NoEventMask, &reply);
    XFlush(mDisplay);
  }

  Display* mDisplay = nullptr;
  ::Window mWindow = 0;
  Atom mSelection = 0, mUriList = 0, mActionCopy = 0;
  std::string mData;
};

struct DropTarget
{
  RecordingListener listener;
  std::unique_ptr<X11GLWindow> window;

  DropTarget()
  {
    std::string error;
    window = X11GLWindow::Create({}, listener, &error);
    EXPECT_NE(window, nullptr) << error;
  }

  bool Exchange(DragSource& source, const std::function<bool()>& done)
  {
    return PumpUntil(*window, [&] {
      source.Pump();
      return done();
    });
  }
};

TEST(XdndDrop, ADroppedFileReachesTheListenerDecodedAtTheDropPoint)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  DropTarget target;
  ASSERT_TRUE(target.window);
  const ::Window window = target.window->GetWindow();
  DragSource source("file:///tmp/Kick%2001%20%E2%80%94%20take.wav\r\nfile:///tmp/second.wav\r\n");

  source.Enter(window, {"text/plain", "text/uri-list"});
  source.Position(window, 10, 10);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
  EXPECT_EQ(source.status->flags & 1, 1) << "accepted";
  EXPECT_EQ(source.status->action, source.CopyAction());

  source.status.reset();
  source.Position(window, 300, 200);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
  source.Drop(window);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.finished.has_value(); }));

  EXPECT_EQ(source.dataRequests, 1);
  EXPECT_EQ(source.finished->flags & 1, 1) << "drop reported as done";
  EXPECT_EQ(source.finished->action, source.CopyAction());
  EXPECT_THAT(target.listener.events, ElementsAre("drop /tmp/Kick 01 \xE2\x80\x94 take.wav 300 200"));
}

TEST(XdndDrop, ATypeListLongerThanThreeIsReadFromTheSource)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  DropTarget target;
  ASSERT_TRUE(target.window);
  const ::Window window = target.window->GetWindow();
  DragSource source("file:///tmp/a.aif\r\n");

  source.Enter(window, {"text/plain", "UTF8_STRING", "STRING", "TEXT", "text/uri-list"});
  source.Position(window, 50, 60);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
  EXPECT_EQ(source.status->flags & 1, 1);
  source.Drop(window);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.finished.has_value(); }));
  EXPECT_THAT(target.listener.events, ElementsAre("drop /tmp/a.aif 50 60"));
}

TEST(XdndDrop, DropsWithoutALocalFileAreRefused)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  const char* refused[] = {"http://example.com/a.wav\r\n", "file://otherhost.invalid/tmp/a.wav\r\n",
                           "file:///tmp/nul%00.wav\r\n", ""};
  for (const char* data : refused)
  {
    DropTarget target;
    ASSERT_TRUE(target.window);
    const ::Window window = target.window->GetWindow();
    DragSource source(data);
    source.Enter(window, {"text/uri-list"});
    source.Position(window, 20, 20);
    ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
    source.Drop(window);
    ASSERT_TRUE(target.Exchange(source, [&] { return source.finished.has_value(); })) << data;
    EXPECT_EQ(source.finished->flags & 1, 0) << data;
    EXPECT_THAT(target.listener.events, IsEmpty()) << data;
  }
}

TEST(XdndDrop, DragsThatOfferNoUriListAreDeclinedWithoutAskingForData)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  DropTarget target;
  ASSERT_TRUE(target.window);
  const ::Window window = target.window->GetWindow();
  DragSource source("file:///tmp/a.wav\r\n");

  source.Enter(window, {"text/plain", "UTF8_STRING"});
  source.Position(window, 20, 20);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
  EXPECT_EQ(source.status->flags & 1, 0) << "not accepted";
  EXPECT_EQ(source.status->action, static_cast<Atom>(None));
  source.Drop(window);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.finished.has_value(); }));
  EXPECT_EQ(source.finished->flags & 1, 0);
  EXPECT_EQ(source.dataRequests, 0);
  EXPECT_THAT(target.listener.events, IsEmpty());
}

} // namespace
} // namespace iplug::igraphics
