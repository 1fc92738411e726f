// The object behind the main window's handle: the window procedure, its timers and posted
// messages, and the main loop that runs the editor window's X events together with them.
#pragma once

#include "framework/app/Win32.h"
#include "framework/platform/TimerQueue.h"

#include <deque>
#include <map>

namespace iplug::igraphics {
class IGraphics;
class X11GLWindow;
} // namespace iplug::igraphics

namespace iplug {

class AppMainWindow
{
public:
  explicit AppMainWindow(DLGPROC proc);
  ~AppMainWindow();
  AppMainWindow(const AppMainWindow&) = delete;
  AppMainWindow& operator=(const AppMainWindow&) = delete;

  HWND Handle() { return reinterpret_cast<HWND>(this); }
  // The window behind a handle, or null when the handle is not a live main window.
  static AppMainWindow* From(HWND hwnd);

  // Sends WM_INITDIALOG, then runs the loop until this window's procedure calls PostQuitMessage;
  // returns the exit code given to it.
  int Run();
  // One turn of the loop: waits at most maxWaitMs for X events or a timer, handles the events
  // and runs the due timers. Posted messages are left for the main loop. Used by nested loops.
  void RunOnce(int maxWaitMs);
  // Sends the posted messages in order (the main loop does this before each turn); none once
  // the window's procedure has asked to quit.
  void DispatchPosted();

  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam);
  void Post(UINT msg, WPARAM wParam, LPARAM lParam);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
  bool KillTimer(UINT_PTR id);
  // WM_DESTROY, once; afterwards no message reaches the procedure.
  bool Destroy();
  bool IsDestroyed() const { return mDestroyed; }

  // The editor shown in the window; set by the procedure when it opens and closes the editor.
  void SetEditor(igraphics::IGraphics* editor) { mEditor = editor; }
  igraphics::IGraphics* Editor() const { return mEditor; }
  // The editor's X window, or null when none is open (or it is gone).
  igraphics::X11GLWindow* NativeWindow() const;
  // The user asked to close the window (its close button, SIGINT, SIGTERM).
  bool CloseRequested() const;

  igraphics::TimerQueue& Timers() { return mTimers; }

  // PostQuitMessage: ends the loop of the window whose procedure runs on this thread (the
  // innermost, when one sends to another); the first exit code asked for is kept. Outside any
  // window's procedure it does nothing. Each window has its own quit state: one window's quit
  // leaves later windows running.
  static void RequestQuit(int exitCode);
  bool QuitRequested() const { return mQuitRequested; }

private:
  struct Message
  {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };

  DLGPROC mProc;
  igraphics::IGraphics* mEditor = nullptr;
  igraphics::TimerQueue mTimers;
  std::map<UINT_PTR, igraphics::TimerQueue::TimerId> mTimerIds;
  std::deque<Message> mPosted;
  bool mDestroyed = false;
  bool mCloseSent = false;
  bool mQuitRequested = false;
  int mExitCode = 0;
};

// Makes SIGINT and SIGTERM ask the main window to close (so the application ends as by its close
// button) instead of killing the process. Call once before the loop runs.
void InstallCloseOnSignals();

} // namespace iplug
