/*
 * Plays the source side of an XDND drag over a connection of its own. The constructor takes a
 * per-display file lock and makes a never-mapped 1x1 window own XdndSelection. A test then calls
 * Enter, Position and Drop in protocol order, each sending one client message to the target.
 * Between the calls it runs Pump, which answers the target's SelectionRequest with the stored data
 * and stores the XdndStatus and XdndFinished replies in status and finished.
 */
#pragma once
// A drag source for tests: a second X connection that drags data of type "text/uri-list" onto a
// window with the XDND protocol, serves the data when the target asks for it and records the
// target's replies. Include after gtest and the project's headers (Xlib's macros clash).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace mokan::test {

class DragSource
{
public:
  // flags is data.l[1] of the reply; action is the atom the target named, taken from l[4] of
  // XdndStatus and l[2] of XdndFinished.
  struct Reply
  {
    long flags = 0;
    Atom action = 0;
  };

  explicit DragSource(std::string data) : mData(std::move(data))
  {
    // The drag data travels through the server-wide XdndSelection, which one client owns at a
    // time: drags of test programs running side by side on one server take turns.
    std::string lockName = std::string("mokan-xdnd-test") + XDisplayName(nullptr);
    // DISPLAY ":0" turns into the lock file /tmp/mokan-xdnd-test_0.lock.
    for (char& c : lockName)
      if (c == '/' || c == ':')
        c = '_';
    mLock = open(("/tmp/" + lockName + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    // Blocks until the drag source of any other test program on this display releases its turn.
    if (mLock >= 0)
      flock(mLock, LOCK_EX);
    mDisplay = XOpenDisplay(nullptr);
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
    mSelection = Intern("XdndSelection");
    mUriList = Intern("text/uri-list");
    mActionCopy = Intern("XdndActionCopy");
    // Ownership is taken before any message goes out, so the target's conversion request arrives
    // at this window.
    XSetSelectionOwner(mDisplay, mSelection, mWindow, CurrentTime);
    XSync(mDisplay, False);
  }
  ~DragSource()
  {
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
    if (mLock >= 0)
      close(mLock); // releases the turn
  }

  Atom Intern(const char* name) { return XInternAtom(mDisplay, name, False); }

  void Enter(::Window target, const std::vector<std::string>& types)
  {
    // The version sits in the top byte of l[1]: 5 << 24 is 0x05000000.
    long flags = 5L << 24; // protocol version 5
    long listed[3] = {0, 0, 0};
    // More than three types do not fit in the message, so they go into XdndTypeList on the source
    // window and bit 0 of flags tells the target to read it; otherwise up to three atoms go in
    // l[2] to l[4], with unused slots left at zero.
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
    // XdndPosition carries root coordinates, so the point given in window coordinates is
    // translated first.
    XTranslateCoordinates(mDisplay, target, DefaultRootWindow(mDisplay), windowX, windowY, &rootX, &rootY, &child);
    // Root x goes in the upper 16 bits and y in the lower: (150, 40) gives 150 << 16 | 40 =
    // 9830440. The requested action is always copy.
    Send(target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(mActionCopy));
  }

  void Drop(::Window target) { Send(target, "XdndDrop", 0, CurrentTime, 0, 0); }

  // Answers requests for the data and collects the target's replies.
  void Pump()
  {
    // Handles only events already queued and never blocks, so tests call it repeatedly while
    // pumping the target.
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
  // Counts every SelectionRequest, including ones answered with a refusal.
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
    // l[0] of every XDND message names the source window, which the target sends its replies to.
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
    // A reply property of None means refusal; it is replaced only when the URI list is asked for
    // with a property to write it to.
    reply.xselection.property = None;
    if (request.target == mUriList && request.property != None)
    {
      // Written as 8-bit data of exactly mData.size() bytes, with no terminator added.
      XChangeProperty(mDisplay, request.requestor, request.property, mUriList, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(mData.data()), static_cast<int>(mData.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(mDisplay, request.requestor, False, NoEventMask, &reply);
    XFlush(mDisplay);
  }

  int mLock = -1;
  Display* mDisplay = nullptr;
  ::Window mWindow = 0;
  Atom mSelection = 0, mUriList = 0, mActionCopy = 0;
  std::string mData;
};

} // namespace mokan::test
