// A PNG picture of the main window's client area (the editor), and the time-stamped picture of the
// window's command.
#pragma once

#include "framework/app/Win32.h"

#include <cstddef>
#include <string>

// The window's client area as an 8-bit RGBA PNG at path. True only when the whole file was written
// and closed; a file that could not be completed is removed.
extern "C" bool SaveWindowScreenshot(HWND window, const char* path);

namespace mokan {

// Command of the main window that saves a time-stamped picture into the temporary folder.
constexpr int ID_SAVE_SCREENSHOT = 40029;
// One-shot timer of the screenshot mode, and its delay from the window's opening.
constexpr UINT_PTR IDT_SCREENSHOT = 1001;
constexpr unsigned int kScreenshotDelayMs = 500;

// Writes size bytes to a new (or truncated) regular file at path and closes it. False at once when
// the path names anything but a regular file (a pipe, a device, a socket, a folder), which is left
// as it is; false too when the file cannot be opened, or a write or the close fails, and the file
// is then removed.
bool WriteWholeFile(const char* path, const void* data, std::size_t size);

// "<folder>MOKAN_screenshot_<stamp>.png" with the temporary folder (GetTempPathA) and the stamp
// "%Y%m%d_%H%M%S" of local time; empty when the path would not fit in 512 bytes.
std::string TimeStampedScreenshotPath();

} // namespace mokan
