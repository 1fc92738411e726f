/*
 * Writes into editor controls found by tag, skipping any write that would change nothing, so
 * repeated calls with the same state cause no redraw.
 */
#include "plugin/control_writes.h"

#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

#include <cmath>
#include <cstring>

namespace mokan {

using iplug::igraphics::IControl;
using iplug::igraphics::IGraphics;
using iplug::igraphics::ITextControl;

ITextControl* FindTextControl(IGraphics& ui, int tag)
{
  // Null both when no control has the tag and when the control under it is not a text control.
  return dynamic_cast<ITextControl*>(ui.GetControlWithTag(tag));
}

void WriteText(ITextControl& control, const char* text)
{
  control.SetStr(text);
  control.SetDirty(false);
}

bool WriteTextIfDifferent(ITextControl& control, const char* text)
{
  // Both strings must be non-null.
  if (std::strcmp(control.GetStr(), text) == 0)
    return false;
  WriteText(control, text);
  return true;
}

void WriteTextIfDifferent(IGraphics& ui, int tag, const char* text)
{
  if (ITextControl* control = FindTextControl(ui, tag))
    WriteTextIfDifferent(*control, text);
}

void WriteValueIfDifferent(IControl& control, double value, double tolerance)
{
  // With tolerance 0.001, a shown 0.5 and a new 0.5004 differ by 0.0004, so nothing is written.
  if (std::fabs(control.GetValue() - value) <= tolerance)
    return;
  control.SetValue(value);
  control.SetDirty(false);
}

void WriteDisabledIfDifferent(IControl& control, bool disabled)
{
  if (control.IsDisabled() != disabled)
    control.SetDisabled(disabled); // redraws by itself
}

} // namespace mokan
