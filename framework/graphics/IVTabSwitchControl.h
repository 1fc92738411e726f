#pragma once

// The stock tab switch: the widget split into equal tabs, one per option; a click selects the
// tab under the pointer (and sends its index through the bound parameter).

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"

#include <string>
#include <vector>

namespace iplug::igraphics {

class IVTabSwitchControl : public IControl, public IVectorBase
{
public:
  IVTabSwitchControl(const IRECT& bounds, int paramIdx = kNoParameter,
                     const std::vector<const char*>& options = {}, const char* label = "",
                     const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Rectangle,
                     EDirection direction = EDirection::Horizontal);

  void Draw(IGraphics& g) override;
  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;

  int NStates() const { return static_cast<int>(mOptions.size()); }
  const char* GetOption(int idx) const;
  // Index of the selected tab from the value.
  int GetSelectedIdx() const;
  // Index of the tab at a point, or -1.
  int GetTabAt(float x, float y) const;
  IRECT GetTabRECT(int idx) const;
  int GetHoverIdx() const { return mHoverIdx; }

private:
  double IndexToValue(int idx) const;

  std::vector<std::string> mOptions;
  EVShape mShape;
  EDirection mDirection;
  int mHoverIdx = -1;
};

} // namespace iplug::igraphics
