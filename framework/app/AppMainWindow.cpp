/*
 * The window object is the window itself: its handle is its own address, and From accepts a handle
 * only while the object is in a process-wide list. Run sends WM_INITDIALOG and then loops: it
 * sends posted messages, waits for X events or the next timer, and sends WM_CLOSE once when the
 * close button or a signal asks. Send records which window's procedure runs on the current thread,
 * so RequestQuit can end that window's loop. Destroy sends WM_DESTROY and then drops its timers,
 * its posted messages and the editor.
 */
#include "framework/app/AppMainWindow.h"

#include "framework/graphics/IGraphics.h"
#include "framework/platform/X11GLWindow.h"
#include "framework/platform/X11PlatformWindow.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace iplug {
namespace {

std::vector<AppMainWindow*>& LiveWindows()
{
  static std::vector<AppMainWindow*> windows;
  return windows;
}

// The window whose procedure runs on this thread, for PostQuitMessage.
thread_local AppMainWindow* tInProcedure = nullptr;
// Set only by the signal handler and read by every window's CloseRequested; nothing here clears
// it.
volatile sig_atomic_t gCloseSignalled = 0;

// The loop never sleeps longer than this, so a signal that arrives just before it waits is seen.
constexpr int kMaxWaitMs = 100;

void OnCloseSignal(int) { gCloseSignalled = 1; }

} // namespace

void InstallCloseOnSignals()
{
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

AppMainWindow::AppMainWindow(DLGPROC proc) : mProc(proc) { LiveWindows().push_back(this); }

AppMainWindow::~AppMainWindow()
{
  auto& windows = LiveWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

AppMainWindow* AppMainWindow::From(HWND hwnd)
{
  auto* window = reinterpret_cast<AppMainWindow*>(hwnd);
  const auto& windows = LiveWindows();
  // A handle is only compared with the live pointers, never dereferenced, so a stale one yields
  // null.
  return std::find(windows.begin(), windows.end(), window) != windows.end() ? window : nullptr;
}

void AppMainWindow::RequestQuit(int exitCode)
{
  AppMainWindow* window = tInProcedure;
  if (!window)
    return;
  window->mQuitRequested = true;
  // The first nonzero code is kept: RequestQuit(3) then RequestQuit(5) exits with 3.
  if (window->mExitCode == 0)
    window->mExitCode = exitCode;
}

igraphics::X11GLWindow* AppMainWindow::NativeWindow() const
{
  if (!mEditor)
    return nullptr;
  igraphics::X11PlatformWindow* platform = igraphics::X11PlatformWindow::Of(*mEditor);
  if (!platform || !platform->GetNativeWindow().IsAlive())
    return nullptr;
  return &platform->GetNativeWindow();
}

bool AppMainWindow::CloseRequested() const
{
  if (gCloseSignalled)
    return true;
  const igraphics::X11GLWindow* native = NativeWindow();
  return native && native->CloseRequested();
}

int AppMainWindow::Run()
{
  Send(WM_INITDIALOG, 0, 0);
  while (!mQuitRequested)
  {
    DispatchPosted();
    if (mQuitRequested)
      break;
    RunOnce(kMaxWaitMs);
    // mCloseSent sends WM_CLOSE once only; a procedure that ignores it leaves the window open.
    if (!mDestroyed && !mCloseSent && CloseRequested())
    {
      mCloseSent = true;
      Send(WM_CLOSE, 0, 0);
    }
  }
  return mExitCode;
}

void AppMainWindow::RunOnce(int maxWaitMs)
{
  int wait = mTimers.MillisecondsUntilNext();
  // A negative value means no timer is pending. Example: a timer due in 250 ms waits 100, one due
  // in 30 ms waits 30.
  wait = wait < 0 ? maxWaitMs : std::min(wait, maxWaitMs);
  // Posted messages are waiting, so the loop only polls for events and does not sleep.
  if (!mPosted.empty())
    wait = 0;
  if (igraphics::X11GLWindow* native = NativeWindow())
    native->RunOnce(wait);
  else if (wait > 0)
    poll(nullptr, 0, wait);
  // The window's own timers ran above; these are the procedure's (WM_TIMER) and the idle timer.
  // A timer may destroy the window and with it the editor: nothing of the editor is used after.
  mTimers.RunDue();
}

void AppMainWindow::DispatchPosted()
{
  while (!mPosted.empty() && !mQuitRequested)
  {
    const Message message = mPosted.front();
    // Popped before sending, so a procedure that posts or dispatches again never gets this message
    // twice.
    mPosted.pop_front();
    Send(message.msg, message.wParam, message.lParam);
  }
}

LRESULT AppMainWindow::Send(UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (mDestroyed)
    return 0;
  AppMainWindow* const outer = tInProcedure;
  // Saved and restored so that a nested send to another window leaves the outer window current
  // when it returns.
  tInProcedure = this;
  const LRESULT result = mProc(Handle(), msg, wParam, lParam);
  tInProcedure = outer;
  return result;
}

void AppMainWindow::Post(UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (!mDestroyed)
    mPosted.push_back({msg, wParam, lParam});
}

UINT_PTR AppMainWindow::SetTimer(UINT_PTR id, UINT elapseMs)
{
  // Reusing an id replaces its earlier timer.
  KillTimer(id);
  // A zero interval is raised to 1 ms.
  const auto interval = std::chrono::milliseconds(std::max<UINT>(elapseMs, 1));
  mTimerIds[id] = mTimers.AddTimer(interval, [this, id] { Send(WM_TIMER, id, 0); });
  return id;
}

bool AppMainWindow::KillTimer(UINT_PTR id)
{
  const auto it = mTimerIds.find(id);
  if (it == mTimerIds.end())
    return false;
  mTimers.RemoveTimer(it->second);
  mTimerIds.erase(it);
  return true;
}

bool AppMainWindow::Destroy()
{
  if (mDestroyed)
    return false;
  // Sent before mDestroyed is set, because Send drops messages to a destroyed window.
  Send(WM_DESTROY, 0, 0);
  mDestroyed = true;
  for (const auto& [id, timer] : mTimerIds)
    mTimers.RemoveTimer(timer);
  mTimerIds.clear();
  mPosted.clear();
  mEditor = nullptr;
  return true;
}

} // namespace iplug
