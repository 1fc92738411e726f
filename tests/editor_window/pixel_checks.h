// Checking captured frames of the editor against expected colours: a table
// of points, each a pixel or a small area of which the pixel closest to the
// expected colour counts (a peak line, a glyph or a letter lies somewhere in it).
#pragma once

#include "framework/graphics/IGraphicsStructs.h"

#include <array>
#include <cstdint>
#include <vector>

namespace editortest {

using Rgb = std::array<int, 3>;

inline Rgb Of(const iplug::igraphics::IColor& c) { return {c.R, c.G, c.B}; }
// src over dst, as the frame buffer blends.
Rgb Over(const iplug::igraphics::IColor& src, const Rgb& dst);

struct PixelPoint
{
  const char* what;
  int x, xTo, y, yTo;
  Rgb expected;
  int tolerance; // per channel; wide only where thin lines or text are smoothed
};

// A frame of RGBA pixels, rows from the top.
struct Frame
{
  const std::vector<std::uint8_t>& rgba;
  int width;

  Rgb At(int x, int y) const;
};

// One test failure per point whose area holds no pixel within its tolerance.
void CheckPixels(const Frame& frame, const PixelPoint* points, size_t count);

template <size_t N>
void CheckPixels(const Frame& frame, const PixelPoint (&points)[N])
{
  CheckPixels(frame, points, N);
}

// Compares the 80 x 80 "logo.png" drawn with its top-left corner at (left,
// top) pixel for pixel, within one level per channel. With a background every
// pixel is compared as the bitmap blended over it; without one only the
// bitmap's fully opaque pixels are compared (where what lies under it varies).
void CheckLogo(const Frame& frame, int left, int top, const Rgb* background = nullptr);

} // namespace editortest
