/*
 * A bitmap control that works as a link. It takes its tooltip from HomepageTooltip at
 * construction, and a press asks the graphics context to open HomepageUrl. Hovering shows a hand
 * cursor and leaving restores the arrow.
 */
#include "editor/homepage_logo_control.h"

#include "editor/links.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;
using mokan::HomepageTooltip;
using mokan::HomepageUrl;

HomepageLogoControl::HomepageLogoControl(const IRECT& bounds, const IBitmap& bitmap)
  : IBitmapControl(bounds, bitmap, iplug::kNoParameter, EBlend::Default)
{
  SetTooltip(HomepageTooltip());
}

void HomepageLogoControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (IGraphics* ui = GetUI())
    ui->OpenURL(HomepageUrl(), nullptr, nullptr, nullptr);
}

void HomepageLogoControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (IGraphics* ui = GetUI())
    ui->SetMouseCursor(ECursor::HAND);
  // The cursor is set first, and then the base class handler still runs, so its own hover and
  // mouse-out handling is kept.
  IBitmapControl::OnMouseOver(x, y, mod);
}

void HomepageLogoControl::OnMouseOut()
{
  if (IGraphics* ui = GetUI())
    ui->SetMouseCursor(ECursor::ARROW);
  IBitmapControl::OnMouseOut();
}
