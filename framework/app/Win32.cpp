/*
 * Implements the header's Win32 subset on top of the application's main window and its editor.
 * Handles are resolved with AppMainWindow::From, and most calls fail or do nothing when the handle
 * is not a live window; EditorOf also requires that the window has an editor. Device contexts and
 * bitmaps are heap objects behind opaque handles: GetDC or CreateCompatibleDC makes a context,
 * CreateDIBSection makes a bitmap, SelectObject attaches it, and PrintWindow or BitBlt fills it
 * from the editor's frame or the X window. File-scope settings let tests replace the opener
 * program, answer message boxes, and force PrintWindow to fail.
 */
#include "framework/app/Win32.h"

#include "framework/app/AppMainWindow.h"
#include "framework/graphics/IGraphics.h"
#include "framework/platform/ChildProcess.h"
#include "framework/platform/X11GLWindow.h"
#include "framework/platform/X11PlatformWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string gShellOpenProgram = "xdg-open";
// When set, MessageBox returns this function's answer and shows nothing.
int (*gMessageBoxAnswerer)(const char*, const char*, UINT) = nullptr;
bool gPrintWindowFails = false;

// The loop of a message box never sleeps longer than this between checks of its answer.
constexpr int kMessageBoxPollMs = 50;

// pixels holds width * height * 4 bytes, filled row by row from the top.
struct Bitmap
{
  int width = 0;
  int height = 0;
  std::vector<BYTE> pixels; // top-down B, G, R, X
};

struct DeviceContext
{
  // Only GetDC sets window. ReleaseDC accepts only window contexts and DeleteDC only memory
  // contexts, so each frees just its own kind.
  HWND window = nullptr; // a window's context; null for a memory context
  Bitmap* selected = nullptr;
};

DeviceContext* AsContext(HDC dc) { return reinterpret_cast<DeviceContext*>(dc); }
Bitmap* AsBitmap(HGDIOBJ object) { return reinterpret_cast<Bitmap*>(object); }

iplug::igraphics::IGraphics* EditorOf(HWND hwnd)
{
  iplug::AppMainWindow* window = iplug::AppMainWindow::From(hwnd);
  return window && !window->IsDestroyed() ? window->Editor() : nullptr;
}

iplug::igraphics::EMsgBoxType BoxType(UINT type)
{
  // Only the low four bits carry the button set; any other set, MB_OK included, shows a single OK
  // button.
  switch (type & 0xF)
  {
    case MB_YESNO: return iplug::igraphics::kMB_YESNO;
    case MB_OKCANCEL: return iplug::igraphics::kMB_OKCANCEL;
    default: return iplug::igraphics::kMB_OK;
  }
}

} // namespace

namespace iplug::win32 {

// A null program restores "xdg-open".
void SetShellOpenProgram(const char* program) { gShellOpenProgram = program ? program : "xdg-open"; }
void SetMessageBoxAnswerer(int (*answer)(const char*, const char*, UINT)) { gMessageBoxAnswerer = answer; }
void SetPrintWindowFails(bool fails) { gPrintWindowFails = fails; }

} // namespace iplug::win32

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  iplug::AppMainWindow* window = iplug::AppMainWindow::From(hwnd);
  // Without a window the message is dropped and 0 is returned; the procedure runs before
  // SendMessage returns.
  return window ? window->Send(msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  iplug::AppMainWindow* window = iplug::AppMainWindow::From(hwnd);
  // Posting to a destroyed window fails, so nothing new is queued after WM_DESTROY.
  if (!window || window->IsDestroyed())
    return FALSE;
  window->Post(msg, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) { iplug::AppMainWindow::RequestQuit(exitCode); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC timerFunc)
{
  iplug::AppMainWindow* window = iplug::AppMainWindow::From(hwnd);
  // Only the message form of timers is supported: a callback, or id 0, is refused with 0.
  if (!window || window->IsDestroyed() || timerFunc != nullptr || id == 0)
    return 0;
  return window->SetTimer(id, elapseMs);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
  iplug::AppMainWindow* window = iplug::AppMainWindow::From(hwnd);
  return window && window->KillTimer(id) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd)
{
  iplug::AppMainWindow* window = iplug::AppMainWindow::From(hwnd);
  return window && window->Destroy() ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd)
{
  iplug::AppMainWindow* window = iplug::AppMainWindow::From(hwnd);
  return window && !window->IsDestroyed() ? TRUE : FALSE;
}

int MessageBox(HWND hwnd, const char* text, const char* caption, UINT type)
{
  const iplug::igraphics::EMsgBoxType boxType = BoxType(type);
  // This is the answer when the box ends without one: IDNO for yes/no boxes, IDOK for OK boxes and
  // IDCANCEL for OK/Cancel boxes.
  const int escapeAnswer = boxType == iplug::igraphics::kMB_YESNO ? IDNO : (boxType == iplug::igraphics::kMB_OK ? IDOK : IDCANCEL);
  if (gMessageBoxAnswerer)
    return gMessageBoxAnswerer(text ? text : "", caption ? caption : "", type);

  iplug::AppMainWindow* window = iplug::AppMainWindow::From(hwnd);
  iplug::igraphics::IGraphics* editor = EditorOf(hwnd);
  if (!window || !editor)
    return escapeAnswer;

  // The answer outlives this call if the window goes first: the completion then writes into a
  // record the box still shares.
  auto answer = std::make_shared<int>(0);
  editor->ShowMessageBox(text, caption, boxType, [answer](iplug::igraphics::EMsgBoxResult result) {
    *answer = static_cast<int>(result); // EMsgBoxResult uses the Win32 answer numbers
  });
  // This nested loop runs the window's events for up to 50 ms at a time until the completion
  // writes an answer. It also stops when the window is destroyed, its editor changes or a close is
  // requested; then the escape answer is returned.
  while (*answer == 0 && !window->IsDestroyed() && EditorOf(hwnd) == editor && !window->CloseRequested())
    window->RunOnce(kMessageBoxPollMs);
  return *answer != 0 ? *answer : escapeAnswer;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
  iplug::igraphics::IGraphics* editor = EditorOf(hwnd);
  // The client area is the editor's size with its origin at 0,0.
  if (!editor || !rect)
    return FALSE;
  *rect = {0, 0, editor->Width(), editor->Height()};
  return TRUE;
}

HDC GetDC(HWND hwnd)
{
  if (!EditorOf(hwnd))
    return nullptr;
  // The caller owns the context until it calls ReleaseDC.
  return reinterpret_cast<HDC>(new DeviceContext{hwnd, nullptr});
}

int ReleaseDC(HWND, HDC dc)
{
  DeviceContext* context = AsContext(dc);
  // A memory context passed here is not freed, and 0 is returned.
  if (!context || !context->window)
    return 0;
  delete context;
  return 1;
}

HDC CreateCompatibleDC(HDC) { return reinterpret_cast<HDC>(new DeviceContext{}); }

BOOL DeleteDC(HDC dc)
{
  DeviceContext* context = AsContext(dc);
  // A window context passed here is refused; it must go through ReleaseDC.
  if (!context || context->window)
    return FALSE;
  delete context;
  return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD)
{
  if (bits)
    *bits = nullptr;
  // Only DIB_RGB_COLORS with memory allocated here is supported; a file-mapping section is
  // refused, and *bits stays null on every refusal.
  if (!info || usage != DIB_RGB_COLORS || section != nullptr)
    return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // Only what the window picture uses: 32-bit, uncompressed, rows from the top.
  if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
      header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight >= 0)
    return nullptr;
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->width = header.biWidth;
  // A negative biHeight means rows from the top: 640 x -480 gives a 640 x 480 bitmap of 1,228,800
  // zeroed bytes.
  bitmap->height = -header.biHeight;
  bitmap->pixels.assign(static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 4, 0);
  if (bits)
    *bits = bitmap->pixels.data();
  // The handle owns the bitmap until DeleteObject is called.
  return reinterpret_cast<HBITMAP>(bitmap.release());
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
  DeviceContext* context = AsContext(dc);
  if (!context)
    return nullptr;
  // Returns the bitmap selected before (null the first time) so that the caller can restore it;
  // the context does not own the bitmaps it holds.
  Bitmap* previous = context->selected;
  context->selected = AsBitmap(object);
  return reinterpret_cast<HGDIOBJ>(previous);
}

BOOL DeleteObject(HGDIOBJ object)
{
  if (!object)
    return FALSE;
  // Any non-null handle is treated as a bitmap from CreateDIBSection.
  delete AsBitmap(object);
  return TRUE;
}

BOOL PrintWindow(HWND hwnd, HDC dc, UINT)
{
  DeviceContext* context = AsContext(dc);
  iplug::igraphics::IGraphics* editor = EditorOf(hwnd);
  if (gPrintWindowFails || !context || !context->selected || !editor)
    return FALSE;
  iplug::igraphics::X11PlatformWindow* platform = iplug::igraphics::X11PlatformWindow::Of(*editor);
  if (!platform || !platform->GetNativeWindow().IsAlive())
    return FALSE;
  const int width = platform->GetNativeWindow().Width();
  const int height = platform->GetNativeWindow().Height();
  // The frame is expected as tightly packed RGBA of the native window's size; a frame of any other
  // size is refused.
  const std::vector<std::uint8_t> rgba = platform->CaptureFrame();
  Bitmap& bitmap = *context->selected;
  if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return FALSE;
  // Like the Windows call: what does not fit the bitmap is cut, what the frame lacks stays black.
  for (int y = 0; y < std::min(height, bitmap.height); ++y)
  {
    for (int x = 0; x < std::min(width, bitmap.width); ++x)
    {
      const std::uint8_t* from = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      BYTE* to = &bitmap.pixels[(static_cast<size_t>(y) * bitmap.width + x) * 4];
      // Red and blue swap places to turn RGBA into the bitmap's B, G, R order, and the fourth byte
      // takes the frame's alpha.
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = from[3];
    }
  }
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
  DeviceContext* target = AsContext(dst);
  DeviceContext* source = AsContext(src);
  if (!target || !target->selected || !source || !source->window || rop != SRCCOPY || width <= 0 || height <= 0)
    return FALSE;
  iplug::igraphics::IGraphics* editor = EditorOf(source->window);
  iplug::igraphics::X11PlatformWindow* platform = editor ? iplug::igraphics::X11PlatformWindow::Of(*editor) : nullptr;
  if (!platform || !platform->GetNativeWindow().IsAlive())
    return FALSE;
  iplug::igraphics::X11GLWindow& native = platform->GetNativeWindow();
  Bitmap& bitmap = *target->selected;
  // The copy is clipped to both the bitmap and the window: a width of 100 at x = 600 in a 640-wide
  // bitmap becomes 40.
  width = std::min({width, bitmap.width - x, native.Width() - srcX});
  height = std::min({height, bitmap.height - y, native.Height() - srcY});
  // Negative offsets are refused, not clipped.
  if (x < 0 || y < 0 || srcX < 0 || srcY < 0 || width <= 0 || height <= 0)
    return FALSE;

  // The frame shown last must have reached the window before it is read.
  native.MakeCurrent();
  // glXWaitGL waits for GL rendering to finish, and XSync waits for the server to process every
  // request, before XGetImage reads the window.
  glXWaitGL();
  XSync(native.GetDisplay(), False);
  XImage* image = XGetImage(native.GetDisplay(), native.GetWindow(), srcX, srcY, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // XGetImage gives null when the area cannot be read, for example when it lies outside the
  // window.
  if (!image)
    return FALSE;
  for (int row = 0; row < height; ++row)
  {
    for (int column = 0; column < width; ++column)
    {
      const unsigned long pixel = XGetPixel(image, column, row);
      BYTE* to = &bitmap.pixels[(static_cast<size_t>(y + row) * bitmap.width + (x + column)) * 4];
      // TrueColor visuals of 24 or 32 bits: red, green and blue in the masks' bytes.
      to[0] = static_cast<BYTE>(pixel & image->blue_mask);
      to[1] = static_cast<BYTE>((pixel & image->green_mask) >> 8);
      to[2] = static_cast<BYTE>((pixel & image->red_mask) >> 16);
      to[3] = 0;
    }
  }
  // The image is freed only after every pixel has been copied out.
  XDestroyImage(image);
  return TRUE;
}

DWORD GetTempPathA(DWORD bufferLength, char* buffer)
{
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp/";
  if (folder.back() != '/')
    folder += '/';
  // bufferLength must include the terminating null, so "/tmp/" needs 6.
  if (!buffer || folder.size() + 1 > bufferLength)
    return 0;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<DWORD>(folder.size());
}

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char*, const char*, int)
{
  constexpr std::intptr_t kFileNotFound = 2;
  // ShellExecute treats any value above 32 as success; 42 is the one returned here.
  constexpr std::intptr_t kStarted = 42;
  // Only the verb "open" or a null verb is accepted. Other verbs and empty or null names report
  // file not found.
  if (!file || !*file || (verb && std::strcmp(verb, "open") != 0))
    return reinterpret_cast<HINSTANCE>(kFileNotFound);
  // A relative name that starts with '-' would be read as an option.
  std::string path = file;
  // For example, "-notes.txt" becomes "./-notes.txt".
  if (path.front() == '-')
    path = "./" + path;
  const bool started = iplug::igraphics::StartDetached({gShellOpenProgram, path});
  return reinterpret_cast<HINSTANCE>(started ? kStarted : kFileNotFound);
}
