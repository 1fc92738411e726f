/*
 * Builds the editor's graphics context and installs three callbacks on the plug-in: the graphics
 * factory, the resource lookup and the layout.
 */
#include "editor/editor.h"

#include "editor/editor_resources.h"
#include "editor/layout.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/MOKAN.h"
#include "plugin/config.h"

namespace mokan {

iplug::igraphics::IGraphics* MakeEditorGraphics(iplug::igraphics::IGEditorDelegate& delegate)
{
  return iplug::igraphics::MakeGraphics(delegate, kEditorWidth, kEditorHeight, kEditorFps, 1.f);
}

void InstallEditor(MOKAN& plug)
{
  // The lambdas keep plug by reference, which relies on the plug-in outliving every editor.
  plug.mMakeGraphicsFunc = [&plug] { return MakeEditorGraphics(plug); };
  plug.mLocateResourceFunc = gui::LocateEditorResource;
  plug.mLayoutFunc = [&plug](iplug::igraphics::IGraphics* graphics) {
    // With a null graphics context the layout is skipped.
    if (graphics)
      LayoutEditor(*graphics, plug);
  };
}

} // namespace mokan
