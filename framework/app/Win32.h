// The few Win32 window, timer, message-box and picture calls that the main window's procedure
// makes, on Linux. A window handle is the application's main window; its messages go to the
// window procedure it was made with. "Device contexts" and "bitmaps" are plain memory: a window
// context reads the editor's frame (PrintWindow renders the editor and reads its GL frame back,
// BitBlt copies the X window's pixels), a bitmap is a top-down 32-bit B, G, R, X pixel buffer.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>

struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HBITMAP = HGDIOBJ;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct RECT
{
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct BITMAPINFOHEADER
{
  DWORD biSize;
  LONG biWidth;
  LONG biHeight; // negative: rows from the top
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD
{
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO
{
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr int SW_SHOWNORMAL = 1;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT PW_CLIENTONLY = 1;
constexpr UINT PW_RENDERFULLCONTENT = 2;
constexpr DWORD MAX_PATH = 260;

constexpr WORD LOWORD(WPARAM value) { return static_cast<WORD>(value & 0xFFFF); }

// Messages. SendMessage calls the window procedure now; PostMessage queues the call for the
// main loop, so it never runs inside the window system's event handling.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Ends the main loop; the first non-zero code given is the process's exit code.
void PostQuitMessage(int exitCode);

// Timers: WM_TIMER with the id as wParam, every elapseMs until killed. A timer function is not
// supported (null only). Returns the id, or 0 when hwnd is not a window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC timerFunc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Sends WM_DESTROY; the handle stays valid memory until the main loop has ended, but no further
// message reaches the procedure.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// Shows a box inside the window and waits for the answer while the window's events and timers go
// on (a nested loop). Returns IDOK, IDYES, IDNO or IDCANCEL; closing the window answers as Escape.
int MessageBox(HWND hwnd, const char* text, const char* caption, UINT type);

BOOL GetClientRect(HWND hwnd, RECT* rect);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// Renders the window's editor now and copies its frame into the bitmap selected into dc.
BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags);
// Copies pixels of the window (XGetImage) into the bitmap selected into dst; only SRCCOPY.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);

// $TMPDIR, else "/tmp/", always ending in '/'. Returns the length written, 0 when it does not fit.
DWORD GetTempPathA(DWORD bufferLength, char* buffer);
// "open": starts the desktop's opener (xdg-open) with file as its one argument, never through a
// shell. Returns a value above 32 on success.
HINSTANCE ShellExecuteA(HWND hwnd, const char* verb, const char* file, const char* parameters, const char* directory,
                        int showCommand);

namespace iplug::win32 {

// Test seams. The program ShellExecuteA starts (default "xdg-open"); an answer function that
// MessageBox asks instead of waiting for the user (null: wait for the user); a PrintWindow that
// fails, so the BitBlt path can be reached.
void SetShellOpenProgram(const char* program);
void SetMessageBoxAnswerer(int (*answer)(const char* text, const char* caption, UINT type));
void SetPrintWindowFails(bool fails);

} // namespace iplug::win32
