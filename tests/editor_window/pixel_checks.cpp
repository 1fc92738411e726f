/*
 * Frame::At reads RGB from a packed RGBA buffer, CheckPixels searches each point's inclusive area
 * for the pixel nearest its expected colour, and CheckLogo decodes the embedded logo and compares
 * it with the frame, blending through Over when a background is given.
 */
#include "tests/editor_window/pixel_checks.h"

#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace editortest {

Rgb Over(const iplug::igraphics::IColor& src, const Rgb& dst)
{
  // Example: a channel of 200 at alpha 51 (0.2) over 100 gives 40 + 80 = 120, then rounds to the
  // nearest integer.
  const double a = src.A / 255.0;
  return {static_cast<int>(std::lround(src.R * a + dst[0] * (1 - a))),
          static_cast<int>(std::lround(src.G * a + dst[1] * (1 - a))),
          static_cast<int>(std::lround(src.B * a + dst[2] * (1 - a)))};
}

Rgb Frame::At(int x, int y) const
{
  // Rows are width pixels of 4 bytes with no padding; x and y must lie inside the frame.
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2]};
}

void CheckPixels(const Frame& frame, const PixelPoint* points, size_t count)
{
  for (size_t i = 0; i < count; ++i)
  {
    const PixelPoint& p = points[i];
    Rgb closest{};
    int closestDistance = 1 << 30;
    for (int y = p.y; y <= p.yTo; ++y)
      for (int x = p.x; x <= p.xTo; ++x)
      {
        const Rgb got = frame.At(x, y);
        // The largest channel difference, so the tolerance bounds every channel: 200,198,210
        // against 205,200,205 gives 5.
        const int distance = std::max({std::abs(got[0] - p.expected[0]), std::abs(got[1] - p.expected[1]),
                                       std::abs(got[2] - p.expected[2])});
        if (distance < closestDistance)
        {
          closestDistance = distance;
          closest = got;
        }
      }
    EXPECT_LE(closestDistance, p.tolerance)
        << p.what << " at x " << p.x << ".." << p.xTo << ", y " << p.y << ".." << p.yTo << ": got " << closest[0] << ","
        << closest[1] << "," << closest[2] << ", expected " << p.expected[0] << "," << p.expected[1] << ","
        << p.expected[2];
  }
}

void CheckLogo(const Frame& frame, int left, int top, const Rgb* background)
{
  const iplug::EmbeddedResource* logo = iplug::LocateResource("logo.png");
  ASSERT_NE(logo, nullptr);
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb return RGBA whatever the PNG stores; the deleter frees the
  // buffer on every return, including failed ASSERTs.
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(logo->data, static_cast<int>(logo->size), &w, &h, &channels, 4), stbi_image_free);
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(w, 80);
  ASSERT_EQ(h, 80);

  int compared = 0;
  int mismatches = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const stbi_uc* s = decoded.get() + (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4;
      if (background == nullptr && s[3] != 255)
        continue;
      ++compared;
      const iplug::igraphics::IColor pixel(s[3], s[0], s[1], s[2]);
      const Rgb expected = background != nullptr ? Over(pixel, *background) : Of(pixel);
      const Rgb got = frame.At(left + x, top + y);
      for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - expected[c]) > 1 && ++mismatches <= 5)
          ADD_FAILURE() << "logo pixel (" << x << ", " << y << ") channel " << c << ": got " << got[c]
                        << ", expected " << expected[c];
    }
  // Keeps a mostly transparent logo from passing with almost nothing compared.
  EXPECT_GT(compared, 100);
  EXPECT_EQ(mismatches, 0) << "logo pixels that differ from logo.png";
}

} // namespace editortest
