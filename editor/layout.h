// The editor's window layout, run by the framework when the editor opens and
// again after every resize.
#pragma once

class MOKAN;

namespace iplug::igraphics {
class IGraphics;
}

namespace mokan {

// On a context without controls (the editor just opened): turns on layout on
// resize and tooltips, attaches the corner resizer, registers the fonts,
// makes the plug-in forget what the last editor showed, lays the window
// background and creates the 36 tagged controls in drawing order, then
// shows the sample line of the plug-in's load state.
// On a context with controls (after a resize): moves every control to the
// rectangle a fresh editor of the new size would give it, and nothing else.
void LayoutEditor(iplug::igraphics::IGraphics& graphics, MOKAN& plug);

} // namespace mokan
