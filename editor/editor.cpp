#include "editor/editor.h"

#include "editor/layout.h"
#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/config.h"

namespace mokan {

iplug::igraphics::IGraphics* MakeEditorGraphics(iplug::igraphics::IGEditorDelegate& delegate)
{
  return iplug::igraphics::MakeGraphics(delegate, kEditorWidth, kEditorHeight, kEditorFps, 1.f);
}

void InstallEditor(iplug::igraphics::IGEditorDelegate& delegate)
{
  delegate.mMakeGraphicsFunc = [&delegate] { return MakeEditorGraphics(delegate); };
  delegate.mLayoutFunc = [](iplug::igraphics::IGraphics* graphics) {
    if (graphics)
      LayoutEditor(*graphics);
  };
}

} // namespace mokan
