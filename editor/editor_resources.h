// The editor's fonts and its one bitmap, registered with a graphics context
// under the names every text record and the logo control use. The files are
// embedded in the binary and found by name through the lookup the plug-in
// installs on its editor delegate.
#pragma once

#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/graphics/IGraphicsStructs.h"

namespace mokan::gui {

inline constexpr const char* kFontRegular = "Roboto-Regular";
inline constexpr const char* kFontBold = "Roboto-Bold";
inline constexpr const char* kFontRegularFile = "Roboto-Regular.ttf";
inline constexpr const char* kFontBoldFile = "Roboto-Bold.ttf";
inline constexpr const char* kLogoFile = "logo.png";

// The embedded file of that name (fonts, "logo.png"); empty when there is none.
iplug::igraphics::IResourceData LocateEditorResource(const char* fileName);

// Registers "Roboto-Regular" and "Roboto-Bold". True when both faces are
// available; text whose face is missing falls back to the first face loaded.
bool LoadEditorFonts(iplug::igraphics::IGraphics& graphics);

// The logo as a bitmap of one frame; an empty bitmap (which draws nothing)
// when the picture cannot be found or decoded.
iplug::igraphics::IBitmap LoadLogoBitmap(iplug::igraphics::IGraphics& graphics);

} // namespace mokan::gui
