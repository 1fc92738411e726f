#include "app/WindowScreenshot.h"

#include <stb/stb_image_write.h>

// The PNG encoder to memory: compiled in StbImageWrite.cpp, though its header declares it only
// for the file that holds the implementation.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int strideBytes, int x, int y, int n,
                                                int* outLength);

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace mokan {

bool WriteWholeFile(const char* path, const void* data, std::size_t size)
{
  FILE* file = std::fopen(path, "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  if (written && closed)
    return true;
  // Only a regular file is ours to remove (never a device or a pipe the path named).
  struct stat info = {};
  if (stat(path, &info) == 0 && S_ISREG(info.st_mode))
    std::remove(path);
  return false;
}

std::string TimeStampedScreenshotPath()
{
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof(stamp), "%Y%m%d_%H%M%S", &local);

  char folder[MAX_PATH + 1] = {};
  if (GetTempPathA(sizeof(folder), folder) == 0)
    return {};
  char path[512];
  const int length = std::snprintf(path, sizeof(path), "%s%s_screenshot_%s.png", folder, "MOKAN", stamp);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof(path))
    return {};
  return path;
}

} // namespace mokan

extern "C" bool SaveWindowScreenshot(HWND window, const char* path)
{
  RECT client = {};
  if (!window || !path || !GetClientRect(window, &client))
    return false;
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  if (w <= 0 || h <= 0)
    return false;

  HDC windowDC = GetDC(window);
  if (!windowDC)
    return false;
  HDC memoryDC = CreateCompatibleDC(windowDC);
  if (!memoryDC)
  {
    ReleaseDC(window, windowDC);
    return false;
  }

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h; // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits)
  {
    if (bitmap)
      DeleteObject(bitmap);
    DeleteDC(memoryDC);
    ReleaseDC(window, windowDC);
    return false;
  }

  HGDIOBJ previous = SelectObject(memoryDC, bitmap);
  bool captured = PrintWindow(window, memoryDC, PW_CLIENTONLY | PW_RENDERFULLCONTENT) != FALSE;
  if (!captured)
    captured = BitBlt(memoryDC, 0, 0, w, h, windowDC, 0, 0, SRCCOPY) != FALSE;
  SelectObject(memoryDC, previous);
  DeleteDC(memoryDC);
  ReleaseDC(window, windowDC);
  if (!captured)
  {
    DeleteObject(bitmap);
    return false;
  }

  auto* pixels = static_cast<unsigned char*>(bits);
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  for (std::size_t i = 0; i < count; ++i)
  {
    unsigned char* pixel = pixels + i * 4;
    const unsigned char blue = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = blue;
    pixel[3] = 255;
  }

  int pngSize = 0;
  unsigned char* png = stbi_write_png_to_mem(pixels, w * 4, w, h, 4, &pngSize);
  if (!png)
  {
    DeleteObject(bitmap);
    return false;
  }
  const bool result = mokan::WriteWholeFile(path, png, static_cast<std::size_t>(pngSize));
  std::free(png); // stb_image_write's default allocator
  DeleteObject(bitmap);
  return result;
}
