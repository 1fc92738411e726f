// The editor's entry point: what the products' plug-in factory installs on
// the plug-in (its editor delegate) so that the framework can open the editor
// window. The factory itself, iplug::MakePlug, is in plugin_factory.cpp.
#pragma once

class MOKAN;

namespace iplug::igraphics {
class IGEditorDelegate;
class IGraphics;
} // namespace iplug::igraphics

namespace mokan {

// The graphics factory: a new context of 1024 x 620 pixels drawn at 60 frames
// per second and scale 1, for the delegate. Other sizes come from resizing.
iplug::igraphics::IGraphics* MakeEditorGraphics(iplug::igraphics::IGEditorDelegate& delegate);

// Installs the graphics factory, the layout function and the resource lookup
// on the plug-in. The framework calls the factory each time the editor opens,
// then the layout, and the layout again after every resize.
void InstallEditor(MOKAN& plug);

} // namespace mokan
