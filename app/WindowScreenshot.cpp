#include "app/WindowScreenshot.h"

#include <stb/stb_image_write.h>

// The PNG encoder to memory: compiled in StbImageWrite.cpp, though its header declares it only
// for the file that holds the implementation.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int strideBytes, int x, int y, int n,
                                                int* outLength);

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace mokan {

bool WriteWholeFile(const char* path, const void* data, std::size_t size)
{
  // Opened the way samples are: the open never waits (a pipe's would wait for a reader for ever)
  // and nothing but a regular file is written, so a pipe, a device or a socket at the path is
  // left alone. A new file is created; an existing one is emptied only once it is known to be a
  // regular file.
  const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  struct stat info = {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
  {
    close(fd);
    return false;
  }
  bool written = ftruncate(fd, 0) == 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (written && done < size)
  {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      written = false;
    else
      done += static_cast<std::size_t>(n);
  }
  const bool closed = close(fd) == 0;
  if (written && closed)
    return true;
  // The regular file this call emptied or created holds no complete picture.
  unlink(path);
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
