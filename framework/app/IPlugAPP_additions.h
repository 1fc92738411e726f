// The application's additions to the main window procedure, defined by the application (app/)
// and called by IPlugAPPHost::MainDlgProc at their places.
#pragma once

#include "framework/app/Win32.h"

namespace iplug {

class IPlugAPPHost;

// At the end of WM_INITDIALOG: the editor is open in the shown, centred window.
void MainDlgInitDialogAddition(IPlugAPPHost& host, HWND hwnd);
// WM_TIMER; returns true when the timer was the application's.
bool MainDlgTimerAddition(IPlugAPPHost& host, HWND hwnd, UINT_PTR timerId);
// WM_COMMAND with a command the framework does not handle; returns true when handled.
bool MainDlgCommandAddition(IPlugAPPHost& host, HWND hwnd, int command);

} // namespace iplug
