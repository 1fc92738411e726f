#pragma once
// The receiving side of the XDND drag-and-drop protocol (version 5) for one window: it accepts
// drags that offer "text/uri-list" over the points where its owner takes a drop, reports the drop
// position in window coordinates and hands the first local file of a drop to a callback. Drops
// elsewhere, and drops without a local file, are refused, so the source never shows a copy that
// does not happen.

#include <X11/Xlib.h>

#include <functional>
#include <string>

namespace iplug::igraphics {

class XdndTarget
{
public:
  using DropHandler = std::function<void(const std::string& path, float x, float y)>;
  // Whether a drop at (x, y) would be taken.
  using DropQuery = std::function<bool(float x, float y)>;

  XdndTarget(Display* display, ::Window window, DropQuery canDrop, DropHandler onDrop);

  // Marks the window as a drop target (the XdndAware property).
  void Advertise();

  // Each returns true when the event was part of the protocol and has been handled.
  bool HandleClientMessage(const XClientMessageEvent& event);
  bool HandleSelectionNotify(const XSelectionEvent& event);

private:
  void OnEnter(const XClientMessageEvent& event);
  void OnPosition(const XClientMessageEvent& event);
  void OnDrop(const XClientMessageEvent& event);
  bool OffersUriList(const XClientMessageEvent& enter) const;
  std::string ReadDroppedData();
  void SendStatus(bool accept);
  void SendFinished(bool accepted);
  void SendToSource(Atom messageType, long l1, long l2, long l3, long l4);
  void Reset();

  Display* mDisplay;
  ::Window mWindow;
  DropQuery mCanDrop;
  DropHandler mOnDrop;

  Atom mXdndAware, mXdndEnter, mXdndPosition, mXdndStatus, mXdndLeave, mXdndDrop, mXdndFinished;
  Atom mXdndSelection, mXdndTypeList, mXdndActionCopy, mUriListType, mDropProperty;

  ::Window mSource = None;   // the window of the drag in progress
  int mSourceVersion = 0;
  bool mSourceOffersUriList = false;
  bool mAccepted = false; // the last status sent said "accepted"
  bool mWaitingForData = false;
  float mDropX = 0.f;
  float mDropY = 0.f;
};

} // namespace iplug::igraphics
