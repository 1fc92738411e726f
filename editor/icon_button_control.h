// The editor's small button with a play, stop or export glyph in one accent
// colour. A click runs its action function, as with any button; the value
// (1 while playing or exporting) draws it pressed and a disabled button is
// dimmed by the button itself.
#pragma once

#include "framework/graphics/IButtonControls.h"

class IconButtonControl : public iplug::igraphics::IButtonControlBase
{
public:
  enum EIcon
  {
    kIconPlay = 0,
    kIconStop = 1,
    kIconExport = 2
  };

  IconButtonControl(const iplug::igraphics::IRECT& bounds, EIcon icon, const iplug::igraphics::IColor& color,
                    iplug::igraphics::IActionFunction actionFunc);
  ~IconButtonControl() override = default;

  void Draw(iplug::igraphics::IGraphics& g) override;

  EIcon GetIcon() const { return mIcon; }

private:
  void DrawGlyph(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& inner,
                 const iplug::igraphics::IColor& color) const;

  EIcon mIcon;
  iplug::igraphics::IColor mColor;
};
