/*
 * Turns a window size into pixel rectangles for the editor's controls. ComputeLayoutMetrics scales
 * the header, footer and waveform card against a 620-pixel reference height, and picks the x
 * position where the riser card ends and the hit card begins. ComputeControlRects takes those
 * metrics and places each tag's rectangle at a fixed offset from them. The knob rows are spread
 * over equal columns of the riser card.
 */
#include "editor/layout_geometry.h"

#include <algorithm>

namespace mokan {

using iplug::igraphics::IRECT;

namespace {

constexpr float kReferenceHeight = 620.f;
constexpr float kHeaderHeight = 60.f;
constexpr float kFooterHeight = 55.f;
constexpr float kWaveformCardHeight = 170.f;
constexpr float kMinWaveformCardHeight = 40.f;
// What lies below the waveform card besides the footer: the card gaps and
// the riser and hit cards' content.
constexpr float kBelowWaveformCard = 16.f + 246.f;

// The riser card's inner span, in which its knobs stand in equal columns.
constexpr float kColumnsLeft = 12.f;
// The knob columns end this far short of the split, so they span from 12 pixels in to 10 pixels
// before the hit card.
constexpr float kColumnsRightInset = 10.f;

// A widget of w x h whose horizontal centre is centreX, from top down.
IRECT CentredAt(float centreX, float w, float top, float h)
{
  return IRECT(centreX - w / 2.f, top, centreX + w / 2.f, top + h);
}

// Centre of column k (from 1) of n equal columns between x0 and x1.
float ColumnCentre(float x0, float x1, int k, int n)
{
  // For example, with x0 0, x1 300 and n 3, k = 1, 2, 3 give centres at 50, 150 and 250.
  return x0 + static_cast<float>(2 * k - 1) * (x1 - x0) / static_cast<float>(2 * n);
}

} // namespace

LayoutMetrics ComputeLayoutMetrics(int width, int height)
{
  LayoutMetrics m;
  m.width = static_cast<float>(width);
  m.height = static_cast<float>(height);
  m.scale = m.height / kReferenceHeight;
  // Header and footer grow with the window but never shrink below their reference sizes. At height
  // 310 the scale is 0.5, yet the header stays 60.
  m.header = std::max(kHeaderHeight * m.scale, kHeaderHeight);
  m.footer = std::max(kFooterHeight * m.scale, kFooterHeight);
  // The card takes its scaled height unless the space left over after the header, footer and the
  // 262 pixels below it is smaller, and it is never less than 40. At height 620 this is min(243,
  // 170) = 170. At height 400 the leftover is 23, so the card is floored at 40.
  m.cardHeight = std::max(kMinWaveformCardHeight,
                          std::min(m.height - m.header - m.footer - kBelowWaveformCard, kWaveformCardHeight * m.scale));
  m.cardBottom = m.header + 4.f + m.cardHeight;
  m.footerTop = m.height - m.footer;
  // The split sits 60% of the way across the width inside the 4-pixel margins. For example, width
  // 1000 gives 0.6 × 992 + 4 = 599.2.
  m.split = 0.6f * (m.width - 8.f) + 4.f;
  return m;
}

IRECT LogoCell(const LayoutMetrics& m)
{
  // A 120 by 80 cell, 14 pixels in from the right edge and 14 pixels above the footer. The logo is
  // centred inside it.
  return IRECT(m.width - 134.f, m.footerTop - 94.f, m.width - 14.f, m.footerTop - 14.f);
}

ControlRects ComputeControlRects(int width, int height)
{
  const LayoutMetrics m = ComputeLayoutMetrics(width, height);
  const float W = m.width;
  const float H = m.height;
  const float hdr = m.header;
  const float ftr = m.footer;
  const float cardB = m.cardBottom;
  const float fTop = m.footerTop;
  const float split = m.split;
  const float midX = W / 2.f;
  const float x0 = kColumnsLeft;
  const float x1 = split - kColumnsRightInset;

  ControlRects r{};
  r[kCtrlTagDropTarget] = IRECT(0.f, 0.f, W, H);
  r[kCtrlTagHeaderPanel] = IRECT(0.f, 0.f, W, hdr);
  r[kCtrlTagWaveformCard] = IRECT(4.f, hdr + 4.f, W - 4.f, cardB);
  r[kCtrlTagWaveform] = IRECT(10.f, hdr + 10.f, W - 10.f, cardB - 6.f);
  // The bar is 175 wide and centred on midX. The play and stop buttons are 70 wide each with a
  // 10-pixel gap between them, and sit 12.5 pixels in from the bar's sides and 2.5 pixels in from
  // its top and bottom.
  r[kCtrlTagTransportBar] = IRECT(midX - 87.5f, cardB - 29.5f, midX + 87.5f, cardB - 4.5f);
  r[kCtrlTagPreviewPlay] = IRECT(midX - 75.f, cardB - 27.f, midX - 5.f, cardB - 7.f);
  r[kCtrlTagPreviewStop] = IRECT(midX + 5.f, cardB - 27.f, midX + 75.f, cardB - 7.f);
  r[kCtrlTagRiserCard] = IRECT(4.f, cardB + 4.f, split - 2.f, fTop - 4.f);
  r[kCtrlTagHitCard] = IRECT(split + 2.f, cardB + 4.f, W - 4.f, fTop - 4.f);
  r[kCtrlTagFooterPanel] = IRECT(0.f, fTop, W, H);

  // Header.
  r[kCtrlTagTitle] = IRECT(8.f, 8.f, 308.f, 8.f + 0.65f * hdr);
  // The load and export buttons are placed around the header's vertical middle, hdr / 2, so they
  // stay centred as the header grows.
  r[kCtrlTagLoadButton] = IRECT(midX - 100.f, hdr / 2.f - 16.f, midX + 60.f, hdr / 2.f + 18.f);
  r[kCtrlTagExportButton] = IRECT(midX + 68.f, hdr / 2.f - 14.f, midX + 98.f, hdr / 2.f + 16.f);
  r[kCtrlTagStatus] = IRECT(midX + 20.f, 0.82f * hdr - 20.f, midX + 260.f, 0.82f * hdr - 6.f);
  r[kCtrlTagSampleName] = IRECT(W - 308.f, 8.f, W - 8.f, 8.f + 0.6f * hdr);
  r[kCtrlTagBpm] = IRECT(W - 308.f, 0.6f * hdr - 8.f, W - 8.f, hdr - 8.f);

  // Footer.
  r[kCtrlTagVersion] = IRECT(W - 208.f, fTop + 8.f, W - 8.f, H - 8.f);
  r[kCtrlTagMasterVolumeLabel] = IRECT(8.f, fTop + 8.f, 118.f, fTop + 30.f);
  r[kCtrlTagMasterVolumeValue] = IRECT(118.f, fTop + 8.f, 228.f, fTop + 30.f);
  r[kCtrlTagMasterVolume] = IRECT(18.f, fTop + ftr / 2.f - 2.f, 218.f, fTop + ftr / 2.f + 22.f);
  r[kCtrlTagMidiIndicator] = IRECT(midX - 30.f, fTop + 8.f, midX + 30.f, H - 8.f);

  // Riser card: the real-time row of three knobs, then the offline row of
  // four knobs and the quality switch.
  r[kCtrlTagRiserTitle] = IRECT(12.f, cardB + 12.f, split - 10.f, cardB + 32.f);
  const int realTimeKnobs[] = {kCtrlTagStutterRate, kCtrlTagStutterDepth, kCtrlTagRiserVolume};
  for (int k = 1; k <= 3; ++k)
    r[realTimeKnobs[k - 1]] = CentredAt(ColumnCentre(x0, x1, k, 3), 95.f, cardB + 40.f, 110.f);
  r[kCtrlTagOfflineTitle] = IRECT(12.f, cardB + 156.f, split - 10.f, cardB + 174.f);
  const int offlineKnobs[] = {kCtrlTagLush, kCtrlTagRiserLength, kCtrlTagFadeIn, kCtrlTagRiserRelease};
  // The four offline knobs fill the first four of five columns, and the fifth column is left for
  // the quality switch.
  for (int k = 1; k <= 4; ++k)
    r[offlineKnobs[k - 1]] = CentredAt(ColumnCentre(x0, x1, k, 5), 60.f, cardB + 178.f, 80.f);
  r[kCtrlTagStretchQuality] = CentredAt(ColumnCentre(x0, x1, 5, 5), 80.f, cardB + 193.f, 50.f);

  // Hit card.
  r[kCtrlTagHitTitle] = IRECT(split + 10.f, cardB + 12.f, W - 12.f, cardB + 32.f);
  // (split + W - 2) / 2 is the midpoint of the hit card, which spans from split + 2 to W - 4.
  r[kCtrlTagHitVolume] = CentredAt((split + W - 2.f) / 2.f, 95.f, cardB + 40.f, 110.f);
  // The preview starts 154 pixels below the card bottom and ends 98 pixels above the footer, so
  // its height changes with the window's height.
  r[kCtrlTagHitPreview] = IRECT(split + 12.f, cardB + 154.f, W - 14.f, fTop - 98.f);
  r[kCtrlTagLogo] = LogoCell(m).GetCentredInside(80.f, 80.f);
  r[kCtrlTagDonateButton] = IRECT(split + 25.f, fTop - 67.f, split + 155.f, fTop - 41.f);
  return r;
}

} // namespace mokan
