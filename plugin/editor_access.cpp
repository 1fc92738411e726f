// What the plug-in core writes into an open editor at once (not through the
// idle handler): the sample line and the values of parameters it changed.
// Controls are found by tag on every use; no pointer to one is kept.
#include "plugin/MOKAN.h"

#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/control_tags.h"

bool MOKAN::EditorIsOpen() const
{
  return GetUI() != nullptr;
}

void MOKAN::SetSampleNameText(const char* text)
{
  iplug::igraphics::IGraphics* ui = GetUI();
  if (ui == nullptr)
    return;
  if (auto* control = dynamic_cast<iplug::igraphics::ITextControl*>(ui->GetControlWithTag(kCtrlTagSampleName)))
  {
    control->SetStr(text);
    control->SetDirty(false);
  }
}

void MOKAN::ShowParamValueInEditor(int paramIdx, double value)
{
  if (EditorIsOpen())
    SendParameterValueFromDelegate(paramIdx, value, false);
}
