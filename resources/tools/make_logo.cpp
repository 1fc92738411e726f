// Draws MOKAN's logo: an 80 x 80 RGBA picture with a dark rounded badge, five gold bars rising to the
// right (the riser) and a blue dot above them (the hit). Edges are smoothed by 4 x 4 supersampling.
// Usage: mokan_make_logo <output.png>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 80;
// Each pixel is sampled on a 4 x 4 grid, and the number of the 16 points that hit a shape sets its
// alpha.
constexpr int kSubsamples = 4;

struct Rgb {
  float r, g, b;
};
constexpr Rgb kBadge{34, 45, 66};
constexpr Rgb kGold{255, 204, 83};
constexpr Rgb kBlue{68, 144, 252};

bool InRoundedRect(float x, float y, float left, float top, float right, float bottom, float radius) {
  if (x < left || x > right || y < top || y > bottom)
    return false;
  // The nearest point of the rectangle shrunk by radius on each side; a point within radius of it
  // is inside. The badge's corner point (2, 2) clamps to (16, 16), and 14 x 14 x 2 = 392 is over
  // 196, so the corner is cut away.
  const float cx = std::clamp(x, left + radius, right - radius);
  const float cy = std::clamp(y, top + radius, bottom - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

bool InBar(float x, float y) {
  for (int i = 0; i < 5; ++i) {
    // Bar i is 6 wide, 9 apart from the next and 8 + 8i tall, all standing on y = 62: the last bar
    // spans x 50..56 and y 22..62.
    const float left = 14.0f + 9.0f * static_cast<float>(i);
    const float height = 8.0f + 8.0f * static_cast<float>(i);
    if (InRoundedRect(x, y, left, 62.0f - height, left + 6.0f, 62.0f, 1.5f))
      return true;
  }
  return false;
}

bool InDot(float x, float y) {
  return (x - 65.0f) * (x - 65.0f) + (y - 20.0f) * (y - 20.0f) <= 8.0f * 8.0f;
}

// Colour and coverage of one sample point, the topmost shape winning.
bool Sample(float x, float y, Rgb& colour) {
  if (InDot(x, y)) {
    colour = kBlue;
    return true;
  }
  if (InBar(x, y)) {
    colour = kGold;
    return true;
  }
  if (InRoundedRect(x, y, 2.0f, 2.0f, 78.0f, 78.0f, 14.0f)) {
    colour = kBadge;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
    return 2;
  }
  // Zero-filled, so a pixel that no shape covers stays transparent black.
  std::vector<unsigned char> pixels(kSize * kSize * 4);
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      float r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < kSubsamples; ++sy) {
        for (int sx = 0; sx < kSubsamples; ++sx) {
          // Points sit at the centres of the sub-cells: sx = 0 gives px + 0.125 and sx = 3 gives
          // px + 0.875.
          const float x = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSubsamples;
          const float y = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSubsamples;
          Rgb colour{};
          if (Sample(x, y, colour)) {
            r += colour.r;
            g += colour.g;
            b += colour.b;
            ++covered;
          }
        }
      }
      unsigned char* out = &pixels[static_cast<std::size_t>((py * kSize + px) * 4)];
      if (covered > 0) {
        // The colour is averaged over the covered points only, not over all 16, so an edge pixel
        // keeps its shape's colour and only alpha carries the coverage.
        out[0] = static_cast<unsigned char>(std::lround(r / static_cast<float>(covered)));
        out[1] = static_cast<unsigned char>(std::lround(g / static_cast<float>(covered)));
        out[2] = static_cast<unsigned char>(std::lround(b / static_cast<float>(covered)));
        // Integer division: 16 covered points give 255 and 8 give 127.
        out[3] = static_cast<unsigned char>(covered * 255 / (kSubsamples * kSubsamples));
      }
    }
  }
  if (stbi_write_png(argv[1], kSize, kSize, 4, pixels.data(), kSize * 4) == 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
