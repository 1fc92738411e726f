/*
 * Records each X error in a mutex-guarded list instead of letting Xlib's default handler end the
 * process, and keeps one display connection open until exit. The connection is opened lazily with
 * retries, and interning atoms on it is synced so any errors surface before returning.
 */
#include "x_errors.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <mutex>

namespace vst3host {

namespace {

std::mutex gMutex;
std::vector<XErrorRecord> gErrors;

int Record(Display* display, XErrorEvent* event)
{
  std::lock_guard<std::mutex> lock(gMutex);
  // The codes are copied out so the record outlives the event.
  gErrors.push_back({display, event->error_code, event->request_code, event->resourceid});
  return 0;
}

} // namespace

void InstallXErrorRecorder()
{
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  // XInitThreads must come before other Xlib calls for Xlib to be used from several threads.
  XInitThreads();
  XSetErrorHandler(Record);
}

std::vector<XErrorRecord> RecordedXErrors()
{
  std::lock_guard<std::mutex> lock(gMutex);
  // Returns a copy taken under the lock, so the handler may keep appending meanwhile.
  return gErrors;
}

std::string Describe(const XErrorRecord& error)
{
  char text[160];
  std::snprintf(text, sizeof(text), "X error %d on request %d, resource 0x%lx (display %p)", error.errorCode,
                error.requestCode, error.resource, static_cast<void*>(error.display));
  return text;
}

} // namespace vst3host

namespace vst3host {

Display* HoldXConnection()
{
  static Display* display = [] {
    // 100 attempts 50 ms apart: up to about five seconds.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
      if (Display* opened = XOpenDisplay(nullptr))
        return opened;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return static_cast<Display*>(nullptr);
  }();
  return display;
}

void InternWindowManagerAtoms()
{
  Display* display = HoldXConnection();
  if (display == nullptr)
    return;
  const char* names[] = {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                         "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                         "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                         "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                         "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                         "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MINIMIZE",
                         "_NET_WM_ACTION_MAXIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN"};
  for (const char* name : names)
    XInternAtom(display, name, False);
  // Waits until the server has handled every intern request, so any error is recorded now.
  XSync(display, False);
}

} // namespace vst3host
