/*
 * Looks up embedded files by name for the framework, and registers the editor's fonts and logo
 * with a graphics context.
 */
#include "editor/editor_resources.h"

#include "framework/graphics/IGraphics.h"
#include "resources/EmbeddedResources.h"

namespace mokan::gui {

iplug::igraphics::IResourceData LocateEditorResource(const char* fileName)
{
  const iplug::EmbeddedResource* resource = iplug::LocateResource(fileName);
  // An unknown name returns an empty resource record.
  if (resource == nullptr)
    return {};
  // The resource size is narrowed to int for the framework's record.
  return {resource->data, static_cast<int>(resource->size)};
}

bool LoadEditorFonts(iplug::igraphics::IGraphics& graphics)
{
  // Each font load runs on its own line, so the bold face is still tried when the regular face
  // fails.
  const bool regular = graphics.LoadFont(kFontRegular, kFontRegularFile);
  const bool bold = graphics.LoadFont(kFontBold, kFontBoldFile);
  return regular && bold;
}

iplug::igraphics::IBitmap LoadLogoBitmap(iplug::igraphics::IGraphics& graphics)
{
  return graphics.LoadBitmap(kLogoFile, 1, false, 0);
}

} // namespace mokan::gui
