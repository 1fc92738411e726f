#include "tests/editor_window/pixel_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace editortest {

Rgb Over(const iplug::igraphics::IColor& src, const Rgb& dst)
{
  const double a = src.A / 255.0;
  return {static_cast<int>(std::lround(src.R * a + dst[0] * (1 - a))),
          static_cast<int>(std::lround(src.G * a + dst[1] * (1 - a))),
          static_cast<int>(std::lround(src.B * a + dst[2] * (1 - a)))};
}

Rgb Frame::At(int x, int y) const
{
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

} // namespace editortest
