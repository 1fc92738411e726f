// Writing into the editor's controls from the plug-in core: controls are
// found by tag on every use, written only when the new state differs from
// what they show, and redrawn without running their action.
#pragma once

namespace iplug::igraphics {
class IControl;
class IGraphics;
class ITextControl;
} // namespace iplug::igraphics

namespace mokan {

// The text control under tag, or null when there is none or it shows no text.
iplug::igraphics::ITextControl* FindTextControl(iplug::igraphics::IGraphics& ui, int tag);

// Sets the text and redraws, also when the control already shows it.
void WriteText(iplug::igraphics::ITextControl& control, const char* text);
// Sets the text when it differs from the control's; false when it did not.
bool WriteTextIfDifferent(iplug::igraphics::ITextControl& control, const char* text);
// The same for the text control under tag; nothing when there is none.
void WriteTextIfDifferent(iplug::igraphics::IGraphics& ui, int tag, const char* text);

// Sets the value when it differs from the control's by more than tolerance.
void WriteValueIfDifferent(iplug::igraphics::IControl& control, double value, double tolerance);
// Changes the disabled state when it differs from the control's.
void WriteDisabledIfDifferent(iplug::igraphics::IControl& control, bool disabled);

} // namespace mokan
