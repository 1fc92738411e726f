// The editor's window layout, run by the framework when the editor opens and
// again after every resize.
#pragma once

namespace iplug::igraphics {
class IGraphics;
}

namespace mokan {

// First call on a context (no controls yet): turns on layout on resize,
// attaches the corner resizer, registers the fonts and lays the window
// background. Later calls, after a resize, stretch the background over the
// new size (the corner resizer follows the window by itself).
void LayoutEditor(iplug::igraphics::IGraphics& graphics);

} // namespace mokan
