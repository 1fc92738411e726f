// Where every control of the editor sits for a window of a given size. The
// same arithmetic serves the creation of the controls and every move after a
// resize, so a moved control always gets the rectangle a fresh editor of
// that size would give it.
//
// All arithmetic is single precision and rectangles keep their fractions.
// Only the header, the footer and the waveform card grow with the window's
// height; widths follow the width; every other size is a fixed number of
// pixels.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"
#include "plugin/control_tags.h"

#include <array>

namespace mokan {

// The quantities the rectangles are built from, for one window size.
struct LayoutMetrics
{
  float width = 0.f;      // W
  float height = 0.f;     // H
  float scale = 0.f;      // H / 620
  float header = 0.f;     // header height
  float footer = 0.f;     // footer height
  float cardHeight = 0.f; // waveform card height
  float cardBottom = 0.f; // bottom of the waveform card
  float footerTop = 0.f;  // top of the footer
  float split = 0.f;      // boundary between the riser and the hit cards
};

LayoutMetrics ComputeLayoutMetrics(int width, int height);

// The rectangle of every control, indexed by its tag.
using ControlRects = std::array<iplug::igraphics::IRECT, kNumCtrlTags>;

ControlRects ComputeControlRects(int width, int height);

// The logo's cell; the logo itself is the 80 x 80 square centred in it.
iplug::igraphics::IRECT LogoCell(const LayoutMetrics& m);

} // namespace mokan
