// The editor's fourteen colours. Gold marks the riser and the real-time
// controls, blue the hit, steel the offline render settings; the darks are the
// window, its panels and cards. Every entry is opaque; drawing code that needs
// a translucent shade replaces the alpha with IColor::WithAlpha.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"

namespace mokan::gui {

using iplug::igraphics::IColor;

inline constexpr IColor kColorGold(255, 255, 204, 83);
inline constexpr IColor kColorBlue(255, 68, 144, 252);
inline constexpr IColor kColorDark(255, 10, 16, 10);
inline constexpr IColor kColorDarkGrey(255, 34, 45, 66);
inline constexpr IColor kColorHighlight(255, 216, 253, 251);
inline constexpr IColor kColorWhite(255, 255, 255, 255);
inline constexpr IColor kColorHeaderBg(255, 14, 21, 14);
inline constexpr IColor kColorWaveformBg(255, 6, 10, 6);
inline constexpr IColor kColorSeparator(255, 26, 34, 53);
// The same value as kColorSeparator, kept apart: the track of the master
// volume slider may change without touching the separators.
inline constexpr IColor kColorKnobTrack(255, 26, 34, 53);
inline constexpr IColor kColorTextPrimary(255, 222, 228, 218);
inline constexpr IColor kColorTextSecondary(255, 139, 149, 165);
inline constexpr IColor kColorTextMuted(255, 74, 86, 104);
inline constexpr IColor kColorSteel(255, 160, 174, 192);

} // namespace mokan::gui
