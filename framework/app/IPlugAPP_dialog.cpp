// The main window's procedure: it opens the editor in the window, runs the idle timer, answers
// the menu's commands and closes everything in order when the window goes.
#include "framework/app/AppMainWindow.h"
#include "framework/app/AppMenuLayer.h"
#include "framework/app/IPlugAPPHost.h"
#include "framework/app/IPlugAPP_additions.h"
#include "framework/core/IPlugConstants.h"
#include "framework/graphics/IGraphics.h"
#include "framework/platform/X11GLWindow.h"

#include <chrono>
#include <cstdio>

namespace iplug {
namespace {

// Puts a top-level window in the middle of its screen.
void CentreOnScreen(igraphics::X11GLWindow& window)
{
  // The window is centred from the screen's size and its own size. A window larger than the screen
  // would get a negative offset, which is clamped to 0. For example, a 1920-wide screen and an
  // 800-wide window give x = 560.
  Display* display = window.GetDisplay();
  const int screen = DefaultScreen(display);
  const int x = (DisplayWidth(display, screen) - window.Width()) / 2;
  const int y = (DisplayHeight(display, screen) - window.Height()) / 2;
  XMoveWindow(display, window.GetWindow(), x > 0 ? x : 0, y > 0 ? y : 0);
  XFlush(display);
}

} // namespace

// Builds the main window with MainDlgProc as its procedure and hands back whatever the window's
// loop returns.
int IPlugAPPHost::RunMainWindow()
{
  AppMainWindow window(&IPlugAPPHost::MainDlgProc);
  return window.Run();
}

bool IPlugAPPHost::OpenEditorInWindow(HWND hwnd)
{
  AppMainWindow* window = AppMainWindow::From(hwnd);
  // On failure the reason goes to stderr, because there is no editor yet to show a box in.
  if (!mPlug->OpenWindow(nullptr))
  {
    std::fprintf(stderr, "%s: cannot open the main window (is DISPLAY set to a running X server?)\n",
                 mAppName.c_str());
    return false;
  }
  igraphics::IGraphics* editor = mPlug->GetUI();
  // The window must know its editor before the menu layer is made and any box is shown: EditorOf
  // in Win32.cpp finds the editor through the window.
  window->SetEditor(editor);
  if (igraphics::X11GLWindow* native = window->NativeWindow())
    CentreOnScreen(*native);
  // The host owns the menu layer and installs it as the editor's host layer; CloseEditorInWindow
  // undoes both steps in reverse order.
  mMenuLayer = std::make_unique<AppMenuLayer>(*this, hwnd);
  editor->SetHostLayer(mMenuLayer.get());
  // Errors reported before the editor existed wait in mPendingErrors; they are shown here once
  // each and then dropped.
  for (const auto& [text, title] : mPendingErrors)
    editor->ShowMessageBox(text.c_str(), title.c_str(), igraphics::kMB_OK);
  mPendingErrors.clear();
  return true;
}

void IPlugAPPHost::CloseEditorInWindow(HWND hwnd)
{
  // The host layer is detached before mMenuLayer is reset, so the editor does not keep a pointer
  // to a deleted layer. The window then forgets the editor before the plug-in closes it.
  if (igraphics::IGraphics* editor = mPlug->GetUI())
    editor->SetHostLayer(nullptr);
  mMenuLayer.reset();
  if (AppMainWindow* window = AppMainWindow::From(hwnd))
    window->SetEditor(nullptr);
  mPlug->CloseWindow();
}

INT_PTR IPlugAPPHost::MainDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
  // A message with no host instance, or one for a handle that is not a main window, is ignored and
  // answered with 0.
  IPlugAPPHost* host = Instance();
  AppMainWindow* window = AppMainWindow::From(hwnd);
  if (!host || !window)
    return 0;

  switch (msg)
  {
    case WM_INITDIALOG:
    {
      // gHWND holds the handle while the window lives and is cleared in WM_DESTROY.
      gHWND = hwnd;
      if (!host->OpenEditorInWindow(hwnd))
      {
        // Without a window there is nothing to run: end, and say so in the exit code.
        PostQuitMessage(1);
        DestroyWindow(hwnd); // deletes the host
        return 0;
      }
      Plugin* plug = host->mPlug.get();
      // The idle timer is a callback in the window's timer list, not a WM_TIMER. Its handle is
      // kept so that WM_DESTROY can remove it before the host and plug-in are deleted.
      host->mIdleTimer = window->Timers().AddTimer(std::chrono::milliseconds(kIdleTimerMs), [plug] { plug->OnTimer(); });
      MainDlgInitDialogAddition(*host, hwnd);
      return 1;
    }
    case WM_TIMER:
      // Every WM_TIMER is passed on to the application; its answer is not used.
      MainDlgTimerAddition(*host, hwnd, static_cast<UINT_PTR>(wParam));
      return 0;
    case WM_COMMAND:
    {
      const int command = LOWORD(wParam);
      switch (command)
      {
        case ID_QUIT: DestroyWindow(hwnd); return 0;
        case ID_ABOUT:
          // The plug-in may show its own about box. When it returns false, a box is built from the
          // plug-in's name, version, maker and description.
          if (!host->mPlug->OnHostRequestingAboutBox())
          {
            WDL_String version;
            host->mPlug->GetPluginVersionStr(version);
            std::string text = std::string(host->mPlug->GetPluginName()) + " " + version.Get() +
                               "\nby " + host->mPlug->GetMfrName() + "\n\n" +
                               host->mPlug->GetConfig().description +
                               "\nStandalone application for Linux (JACK, PulseAudio, ALSA).";
            const std::string title = "About " + host->GetAppName();
            host->mPlug->GetUI()->ShowMessageBox(text.c_str(), title.c_str(), igraphics::kMB_OK);
          }
          return 0;
        case ID_PREFERENCES:
          // Nothing happens without a menu layer (the editor did not open) or when Preferences is
          // already open, so a second command does not open it twice.
          if (host->mMenuLayer && !host->mMenuLayer->IsPreferencesOpen())
            host->mMenuLayer->OpenPreferences();
          return 0;
        // A command the application does not handle returns 1; a handled one returns 0.
        default: return MainDlgCommandAddition(*host, hwnd, command) ? 0 : 1;
      }
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY:
      // The stream stops first, then the editor closes, then the host and with it the plug-in go.
      window->Timers().RemoveTimer(host->mIdleTimer);
      host->CloseAudio();
      host->CloseMidi();
      host->CloseEditorInWindow(hwnd);
      gHWND = nullptr;
      delete host;
      PostQuitMessage(0);
      return 0;
    default: return 0;
  }
}

} // namespace iplug
