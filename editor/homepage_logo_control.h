// The logo in the editor's corner, a link to the maker's web site: a click
// opens the site in the browser, and the pointer becomes a hand over it.
#pragma once

#include "framework/graphics/IBasicControls.h"

class HomepageLogoControl : public iplug::igraphics::IBitmapControl
{
public:
  HomepageLogoControl(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IBitmap& bitmap);
  ~HomepageLogoControl() override = default;

  // Opens the maker's web site; nothing else changes.
  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  // The pointing hand, set again on every move over the logo.
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  // Back to the arrow.
  void OnMouseOut() override;
};
