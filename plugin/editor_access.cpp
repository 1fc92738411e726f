// What the plug-in core writes into an open editor at once (not through the
// idle handler): the sample line and the values of parameters it changed;
// and what a new editor's layout asks of it. Controls are found by tag on
// every use; no pointer to one is kept.
#include "plugin/MOKAN.h"

#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/control_tags.h"
#include "plugin/sample_load_job.h"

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

void MOKAN::ForgetShownDisplays()
{
  mShownRiser.reset();
  mShownHit.reset();
  mShownSource.reset();
  mShownHitStart = -1;
  mShownHitEnd = -1;
  mDisplayedBpm = -1.0;
}

std::string MOKAN::SampleLineForNewEditor() const
{
  if (mLoadedSamplePath.empty())
    return {};
  const int state = mSampleState.load();
  // The hit in use: a newly loaded sample shows here only once the audio
  // thread has taken it up with its riser.
  const std::shared_ptr<mokan::SampleData> hit = mPlaybackSample.load();
  switch (state)
  {
  case kSampleLoading:
    return mokan::kLoadingText;
  case kSampleMissing:
    return mokan::FormatMissingSampleLine(mLoadedSamplePath);
  case kSampleLoaded:
    if (mokan::IsValidSample(hit.get()))
      return mokan::FormatSampleLine(*hit);
    return {};
  default:
    return {};
  }
}
