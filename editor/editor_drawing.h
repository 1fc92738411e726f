// The drawing functions of the editor's simple drawn controls: the rounded
// cards behind the waveform and the two sections, the pill behind the
// preview buttons, and the MIDI light in the footer.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"

namespace mokan {

// Fills the control's rectangle as a rounded rectangle of color.
iplug::igraphics::ILambdaDrawFunction MakeCardDrawing(const iplug::igraphics::IColor& color, float cornerRadius);

// A dark translucent pill with a thin separator-coloured outline.
void DrawTransportPill(iplug::igraphics::ILambdaControl* control, iplug::igraphics::IGraphics& g,
                       iplug::igraphics::IRECT& r);

// A small blue dot, dim at value 0 and bright at value 1, over the word
// "MIDI" at the bottom of the rectangle.
void DrawMidiLight(iplug::igraphics::ILambdaControl* control, iplug::igraphics::IGraphics& g,
                   iplug::igraphics::IRECT& r);

// The dot's alpha for a light value v: 38 when dark, 255 when lit.
int MidiLightAlpha(double v);

} // namespace mokan
