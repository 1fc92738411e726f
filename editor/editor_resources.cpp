#include "editor/editor_resources.h"

#include "framework/graphics/IGraphics.h"

namespace mokan::gui {

bool LoadEditorFonts(iplug::igraphics::IGraphics& graphics)
{
  const bool regular = graphics.LoadFont(kFontRegular, kFontRegularFile);
  const bool bold = graphics.LoadFont(kFontBold, kFontBoldFile);
  return regular && bold;
}

iplug::igraphics::IBitmap LoadLogoBitmap(iplug::igraphics::IGraphics& graphics)
{
  return graphics.LoadBitmap(kLogoFile, 1, false, 0);
}

} // namespace mokan::gui
