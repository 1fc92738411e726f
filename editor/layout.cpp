/*
 * Prepares the editor's graphics context the first time it runs. On every later call it only
 * stretches control 0 over the window's current bounds.
 */
#include "editor/layout.h"

#include "editor/editor_resources.h"
#include "editor/palette.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

namespace mokan {

using namespace iplug::igraphics;

void LayoutEditor(IGraphics& graphics)
{
  // A context that already holds controls has been set up before, so the setup below runs only
  // once per context.
  if (graphics.NControls() > 0)
  {
    graphics.GetControl(0)->SetTargetAndDrawRECTs(graphics.GetBounds()); // the window background
    return;
  }

  graphics.SetLayoutOnResize(true);
  graphics.EnableTooltips(true);
  graphics.AttachCornerResizer(EUIResizerMode::Size, true, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20.f);
  gui::LoadEditorFonts(graphics);
  graphics.AttachPanelBackground(IPattern(gui::kColorDark));
}

} // namespace mokan
