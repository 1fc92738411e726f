// What MOKAN adds to the main window: the screenshot mode's one-shot timer, and the command that
// saves a time-stamped picture of the window (Ctrl+Shift+S, the menu, or a sent WM_COMMAND).
#include "app/WindowScreenshot.h"
#include "framework/app/AppMenuLayer.h"
#include "framework/app/IPlugAPPHost.h"
#include "framework/app/IPlugAPP_additions.h"

#include <cstdio>
#include <string>

namespace iplug {

void MainDlgInitDialogAddition(IPlugAPPHost& host, HWND)
{
  if (AppMenuLayer* menu = host.GetMenuLayer())
    menu->AddItem("Save Window Picture", mokan::ID_SAVE_SCREENSHOT, 's', true);
  if (host.mScreenshotPath.GetLength() > 0)
    SetTimer(gHWND, mokan::IDT_SCREENSHOT, mokan::kScreenshotDelayMs, nullptr);
}

bool MainDlgTimerAddition(IPlugAPPHost& host, HWND, UINT_PTR timerId)
{
  if (timerId != mokan::IDT_SCREENSHOT)
    return false;
  KillTimer(gHWND, mokan::IDT_SCREENSHOT);
  if (!SaveWindowScreenshot(gHWND, host.mScreenshotPath.Get()))
  {
    // Whoever asked for the picture learns that there is none.
    std::fprintf(stderr, "MOKAN: could not save the window picture to %s\n", host.mScreenshotPath.Get());
    PostQuitMessage(1);
  }
  DestroyWindow(gHWND);
  return true;
}

bool MainDlgCommandAddition(IPlugAPPHost&, HWND, int command)
{
  if (command != mokan::ID_SAVE_SCREENSHOT)
    return false;
  const std::string path = mokan::TimeStampedScreenshotPath();
  char message[512];
  const int length = std::snprintf(message, sizeof(message), "Screenshot saved to:\n%s\n\nOpen it?", path.c_str());
  const bool fits = !path.empty() && length > 0 && static_cast<size_t>(length) < sizeof(message);
  if (fits && SaveWindowScreenshot(gHWND, path.c_str()))
  {
    if (MessageBox(gHWND, message, "Screenshot Saved", MB_YESNO) == IDYES)
      ShellExecuteA(gHWND, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  else
  {
    MessageBox(gHWND, "Failed to save screenshot", "Error", MB_OK);
  }
  return true;
}

} // namespace iplug
