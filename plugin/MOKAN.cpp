#include "plugin/MOKAN.h"

#include "plugin/config.h"

#include "framework/graphics/IGraphics.h"

MOKAN::MOKAN(const iplug::InstanceInfo& info)
  : iplug::Plugin(info, mokan::MakePluginConfig(kNumParams))
{
  mokan::InitPluginParameters(*this);

  // The editor: a 1024 x 620 window drawn at 60 frames per second. Until the
  // editor's controls exist, its layout is the background and the corner
  // resizer, so the window opens and resizes within its limits.
  mMakeGraphicsFunc = [this] {
    return iplug::igraphics::MakeGraphics(*this, mokan::kEditorWidth, mokan::kEditorHeight, mokan::kEditorFps, 1.f);
  };
  mLayoutFunc = [](iplug::igraphics::IGraphics* graphics) {
    if (graphics->NControls() > 0)
      return; // a resize: everything is in place already
    graphics->AttachPanelBackground(iplug::igraphics::IPattern(iplug::igraphics::IColor(255, 18, 18, 22)));
    graphics->AttachCornerResizer(iplug::igraphics::EUIResizerMode::Size, true);
  };
}

MOKAN::~MOKAN()
{
  // No job may run into a half-destroyed object: stop and wait for the load
  // and trim jobs before any member goes. The engine waits for its own
  // render workers when mProcessor is destroyed.
  mJobs.CancelAndWait();
}

namespace iplug {

Plugin* MakePlug(const InstanceInfo& info)
{
  return new MOKAN(info);
}

} // namespace iplug
