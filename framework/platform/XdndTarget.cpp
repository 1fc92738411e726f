/*
 * A one-window XDND drop target run from its owner's event loop. An enter message resets the state
 * and records the source window, its version and whether it offers a uri-list. Each position
 * message turns the pointer into window coordinates, asks the owner and answers with a status. A
 * drop is either refused at once or asks for the data, and the SelectionNotify that follows reads
 * it, sends finished and calls the drop handler. While mWaitingForData is set, leave, position and
 * drop messages are ignored; Reset returns the drag fields to the idle state.
 */
#include "framework/platform/XdndTarget.h"

#include "framework/platform/UriList.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace iplug::igraphics {
namespace {

constexpr int kProtocolVersion = 5;
// Enough for any sensible uri-list; larger data is cut and its first entry still read.
constexpr long kMaxDataLongs = 1 << 16;

} // namespace

XdndTarget::XdndTarget(Display* display, ::Window window, DropQuery canDrop, DropHandler onDrop)
  : mDisplay(display), mWindow(window), mCanDrop(std::move(canDrop)), mOnDrop(std::move(onDrop))
{
  mXdndAware = XInternAtom(display, "XdndAware", False);
  mXdndEnter = XInternAtom(display, "XdndEnter", False);
  mXdndPosition = XInternAtom(display, "XdndPosition", False);
  mXdndStatus = XInternAtom(display, "XdndStatus", False);
  mXdndLeave = XInternAtom(display, "XdndLeave", False);
  mXdndDrop = XInternAtom(display, "XdndDrop", False);
  mXdndFinished = XInternAtom(display, "XdndFinished", False);
  mXdndSelection = XInternAtom(display, "XdndSelection", False);
  mXdndTypeList = XInternAtom(display, "XdndTypeList", False);
  mXdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
  mUriListType = XInternAtom(display, "text/uri-list", False);
  mDropProperty = XInternAtom(display, "IPLUG_DROPPED_URIS", False);
}

void XdndTarget::Advertise()
{
  // XdndAware holds one atom-typed item whose value is the supported version, so the number 5 is
  // stored as an Atom.
  const Atom version = kProtocolVersion;
  XChangeProperty(mDisplay, mWindow, mXdndAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

bool XdndTarget::HandleClientMessage(const XClientMessageEvent& event)
{
  if (event.message_type == mXdndEnter)
    OnEnter(event);
  else if (event.message_type == mXdndPosition)
    OnPosition(event);
  else if (event.message_type == mXdndLeave)
  {
    // A leave that arrives while the data is being fetched is ignored, so the pending
    // SelectionNotify still finds the drop's state.
    if (static_cast<::Window>(event.data.l[0]) == mSource && !mWaitingForData)
      Reset();
  }
  else if (event.message_type == mXdndDrop)
    OnDrop(event);
  else
    return false;
  return true;
}

void XdndTarget::OnEnter(const XClientMessageEvent& event)
{
  Reset();
  mSource = static_cast<::Window>(event.data.l[0]);
  // The top byte of data.l[1] is the source's version; a source at version 3 gives 3, and one at
  // version 6 is clamped to 5.
  mSourceVersion = std::min(kProtocolVersion, static_cast<int>((event.data.l[1] >> 24) & 0xff));
  mSourceOffersUriList = OffersUriList(event);
}

bool XdndTarget::OffersUriList(const XClientMessageEvent& enter) const
{
  // Bit 0 of data.l[1] says the source lists more than three types in its XdndTypeList property;
  // otherwise the types are in data.l[2] to data.l[4].
  const bool moreThanThreeTypes = (enter.data.l[1] & 1) != 0;
  if (!moreThanThreeTypes)
  {
    for (int i = 2; i <= 4; ++i)
      if (static_cast<Atom>(enter.data.l[i]) == mUriListType)
        return true;
    return false;
  }

  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // Reads up to 1024 atoms of the source's type list; a failed read, a null result or a wrong type
  // or format leaves found false, and the drag is refused.
  if (XGetWindowProperty(mDisplay, static_cast<::Window>(enter.data.l[0]), mXdndTypeList, 0, 1024, False, XA_ATOM,
                         &actualType, &actualFormat, &count, &remaining, &data) == Success &&
      data != nullptr)
  {
    if (actualType == XA_ATOM && actualFormat == 32)
    {
      // Xlib returns 32-bit property items as longs.
      const auto* types = reinterpret_cast<const long*>(data);
      found = std::any_of(types, types + count, [this](long t) { return static_cast<Atom>(t) == mUriListType; });
    }
    XFree(data);
  }
  return found;
}

void XdndTarget::OnPosition(const XClientMessageEvent& event)
{
  if (static_cast<::Window>(event.data.l[0]) != mSource || mWaitingForData)
    return;
  // The root coordinates are packed into data.l[2], x in the high 16 bits and y in the low 16;
  // 0x00C80064 gives (200, 100).
  const int rootX = static_cast<int>((event.data.l[2] >> 16) & 0xffff);
  const int rootY = static_cast<int>(event.data.l[2] & 0xffff);
  int x = 0, y = 0;
  ::Window child = None;
  XWindowAttributes attributes;
  XGetWindowAttributes(mDisplay, mWindow, &attributes);
  XTranslateCoordinates(mDisplay, attributes.root, mWindow, rootX, rootY, &x, &y, &child);
  mDropX = static_cast<float>(x);
  mDropY = static_cast<float>(y);
  // A drag without a uri-list is always refused; with no mCanDrop every point of the window
  // accepts.
  mAccepted = mSourceOffersUriList && (!mCanDrop || mCanDrop(mDropX, mDropY));
  SendStatus(mAccepted);
}

void XdndTarget::OnDrop(const XClientMessageEvent& event)
{
  if (static_cast<::Window>(event.data.l[0]) != mSource || mWaitingForData)
    return;
  if (!mAccepted)
  {
    // Dropped where no drop is taken: the data is not even asked for.
    SendFinished(false);
    Reset();
    return;
  }
  // Ask the source for the data; it arrives as a SelectionNotify.
  const Time dropTime = mSourceVersion >= 1 ? static_cast<Time>(event.data.l[2]) : CurrentTime;
  XConvertSelection(mDisplay, mXdndSelection, mUriListType, mDropProperty, mWindow, dropTime);
  mWaitingForData = true;
}

bool XdndTarget::HandleSelectionNotify(const XSelectionEvent& event)
{
  // Only the answer to this target's own request is taken; any other SelectionNotify goes back to
  // the caller as unhandled.
  if (event.selection != mXdndSelection || !mWaitingForData)
    return false;

  std::string data;
  if (event.property != None)
    data = ReadDroppedData();
  const auto path = FirstLocalFileInUriList(data);
  const float x = mDropX, y = mDropY;
  // Asked again: what lies under the point may have changed while the data came.
  const bool taken = path.has_value() && (!mCanDrop || mCanDrop(x, y));
  // Tell the source first: the drop handler may take its time (it starts loading a file).
  SendFinished(taken);
  Reset();
  if (taken && mOnDrop)
    mOnDrop(*path, x, y);
  return true;
}

std::string XdndTarget::ReadDroppedData()
{
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* bytes = nullptr;
  std::string data;
  // True deletes the property once read; only uri-list data in 8-bit format is kept, and anything
  // else reads as an empty string.
  if (XGetWindowProperty(mDisplay, mWindow, mDropProperty, 0, kMaxDataLongs, True, AnyPropertyType, &actualType,
                         &actualFormat, &count, &remaining, &bytes) == Success &&
      bytes != nullptr)
  {
    if (actualType == mUriListType && actualFormat == 8)
      data.assign(reinterpret_cast<const char*>(bytes), count);
    XFree(bytes);
  }
  return data;
}

void XdndTarget::SendStatus(bool accept)
{
  // Bit 1 asks for a position message on every move, so the drop point is always current.
  const long flags = (accept ? 1 : 0) | 2;
  // Bit 0 carries the acceptance; data.l[4] names the copy action when accepted and None when
  // refused.
  SendToSource(mXdndStatus, flags, 0, 0, accept ? static_cast<long>(mXdndActionCopy) : None);
}

void XdndTarget::SendFinished(bool accepted)
{
  // Version 5 added the success flag and action to XdndFinished; older sources get those fields as
  // zero.
  if (mSourceVersion >= 5)
    SendToSource(mXdndFinished, accepted ? 1 : 0, accepted ? static_cast<long>(mXdndActionCopy) : None, 0, 0);
  else
    SendToSource(mXdndFinished, 0, 0, 0, 0);
}

void XdndTarget::SendToSource(Atom messageType, long l1, long l2, long l3, long l4)
{
  if (mSource == None)
    return;
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.display = mDisplay;
  reply.xclient.window = mSource;
  reply.xclient.message_type = messageType;
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(mWindow);
  reply.xclient.data.l[1] = l1;
  reply.xclient.data.l[2] = l2;
  reply.xclient.data.l[3] = l3;
  reply.xclient.data.l[4] = l4;
  XSendEvent(mDisplay, mSource, False, NoEventMask, &reply);
  XFlush(mDisplay);
}

void XdndTarget::Reset()
{
  mSource = None;
  mSourceVersion = 0;
  mSourceOffersUriList = false;
  mAccepted = false;
  mWaitingForData = false;
}

} // namespace iplug::igraphics
