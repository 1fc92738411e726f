/*
 * Crops a rectangle from a captured RGBA frame, enlarges it by repeating pixels and writes it as
 * an RGB PNG with stb_image_write, whose implementation is compiled here.
 */
#include "tests/editor_window/png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace editortest {

bool WritePngCrop(const std::string& path, const std::vector<std::uint8_t>& rgba, int frameWidth, int left, int top,
                  int width, int height, int zoom)
{
  // False before writing if the crop leaves the frame's width or the buffer's rows.
  if (zoom < 1 || left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > frameWidth ||
      static_cast<std::size_t>(top + height) * static_cast<std::size_t>(frameWidth) * 4 > rgba.size())
    return false;
  // RGB only: the frame buffer's alpha says nothing about what the window shows.
  std::vector<std::uint8_t> rgb;
  const int outWidth = width * zoom;
  const int outHeight = height * zoom;
  rgb.reserve(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight) * 3);
  for (int y = 0; y < outHeight; ++y)
    for (int x = 0; x < outWidth; ++x)
    {
      // Integer division maps output to source: with zoom 3, output columns 0..2 all read column
      // left.
      const std::size_t source = static_cast<std::size_t>(top + y / zoom) * static_cast<std::size_t>(frameWidth) +
                                 static_cast<std::size_t>(left + x / zoom);
      const std::uint8_t* p = &rgba[source * 4];
      rgb.insert(rgb.end(), p, p + 3);
    }
  return stbi_write_png(path.c_str(), outWidth, outHeight, 3, rgb.data(), outWidth * 3) != 0;
}

} // namespace editortest
