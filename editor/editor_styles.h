// The looks of the editor's stock controls and texts: seven styles for the
// knobs, the slider, the tab switch and the two text buttons, and the text
// record of each of the ten text controls. Each style starts from the
// framework's default style and changes only what the editor shows
// differently.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"

namespace mokan::gui {

// Knobs of the real-time row (gold), the offline row (steel) and the hit
// card (blue).
iplug::igraphics::IVStyle GoldKnobStyle();
iplug::igraphics::IVStyle SteelKnobStyle();
iplug::igraphics::IVStyle BlueKnobStyle();
// The master volume slider in the footer: no label, no value.
iplug::igraphics::IVStyle SliderStyle();
// The "QUALITY" switch.
iplug::igraphics::IVStyle TabSwitchStyle();
// "LOAD SAMPLE" (gold) and "DONATE" (blue).
iplug::igraphics::IVStyle LoadButtonStyle();
iplug::igraphics::IVStyle DonateButtonStyle();

// A text record of the editor: angle 0 and the framework's text-entry colours.
iplug::igraphics::IText EditorText(const char* font, float size, const iplug::igraphics::IColor& color,
                                   iplug::igraphics::EAlign align, iplug::igraphics::EVAlign valign);

} // namespace mokan::gui
