// What the idle tick writes into an open editor: the tempo and master volume
// texts, the MIDI light, the sample line and load errors, the status line
// and export errors, and the state of the preview and export buttons. Each
// control is found by tag on every tick and written only on a change.
#include "plugin/MOKAN.h"

#include "framework/core/WDL_String.h"
#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/control_tags.h"
#include "plugin/control_writes.h"

#include <cmath>
#include <string>
#include <utility>

using iplug::igraphics::IControl;
using iplug::igraphics::IGraphics;
using iplug::igraphics::ITextControl;

namespace {

constexpr const char* kSampleLoadErrorTitle = "Sample Load Error";
constexpr const char* kExportErrorTitle = "Export Error";
constexpr const char* kUnknownTempoText = "BPM: \u2014";
// Idle ticks (160 ms) the MIDI light stays lit after a message.
constexpr int kMidiLightTicks = 8;

} // namespace

void MOKAN::UpdateTempoText(IGraphics& ui)
{
  const double bpm = mHostBpm.load();
  if (std::fabs(bpm - mDisplayedBpm) <= 0.01)
    return;
  mDisplayedBpm = bpm;

  WDL_String text;
  if (bpm > 0.0)
    text.SetFormatted(32, "BPM: %.1f", bpm);
  else
    text.Set(kUnknownTempoText);
  if (ITextControl* control = mokan::FindTextControl(ui, kCtrlTagBpm))
    mokan::WriteText(*control, text.Get());
}

void MOKAN::UpdateMasterVolumeText(IGraphics& ui)
{
  WDL_String text;
  text.SetFormatted(16, "%.0f%%", GetParam(kParamMasterVolume)->Value());
  mokan::WriteTextIfDifferent(ui, kCtrlTagMasterVolumeValue, text.Get());
}

void MOKAN::UpdateMidiLight(IGraphics& ui)
{
  const int count = mMidiActivityCount.load();
  if (count != mShownMidiActivityCount)
  {
    mShownMidiActivityCount = count;
    mMidiLedTicks = kMidiLightTicks;
  }
  if (IControl* light = ui.GetControlWithTag(kCtrlTagMidiIndicator))
    mokan::WriteValueIfDifferent(*light, mMidiLedTicks > 0 ? 1.0 : 0.0, 0.0);
  if (mMidiLedTicks > 0)
    --mMidiLedTicks;
}

void MOKAN::UpdateSampleLineAndLoadError(IGraphics& ui)
{
  std::string line;
  std::string error;
  bool clearSample = false;
  {
    std::lock_guard<std::mutex> lock(mStatusMutex);
    line = mSampleStatusText;
    error = std::move(mPendingLoadError);
    mPendingLoadError.clear();
    clearSample = mClearSampleOnError;
    mClearSampleOnError = false;
  }

  if (clearSample)
    ClearLoadedSampleState();

  // An empty line never clears what the editor shows.
  if (!line.empty() && line != mShownSampleStatusText)
  {
    if (ITextControl* control = mokan::FindTextControl(ui, kCtrlTagSampleName))
    {
      mokan::WriteText(*control, line.c_str());
      mShownSampleStatusText = line;
    }
  }

  // Moved out of its holder above, so each error is shown once.
  if (!error.empty())
    ui.ShowMessageBox(error.c_str(), kSampleLoadErrorTitle, iplug::igraphics::kMB_OK);
}

void MOKAN::UpdateExportStatusAndError(IGraphics& ui)
{
  std::string status;
  std::string error;
  int ticks = -2;
  {
    std::lock_guard<std::mutex> lock(mExportUiState->mutex);
    status = std::move(mExportUiState->statusText);
    mExportUiState->statusText.clear();
    error = std::move(mExportUiState->errorText);
    mExportUiState->errorText.clear();
    ticks = mExportUiState->statusTicks;
    mExportUiState->statusTicks = -2; // nothing new until the export jobs post again
  }

  if (ticks != -2)
  {
    mStatusText = std::move(status);
    mStatusTicks = ticks;
  }

  // Compared on every tick, so "Rendering..." and its removal arrive here too.
  mokan::WriteTextIfDifferent(ui, kCtrlTagStatus, mStatusText.c_str());
  // A status of N ticks is shown on N ticks; 0 and -1 keep it until replaced.
  if (mStatusTicks > 0 && --mStatusTicks == 0)
    mStatusText.clear();

  if (!error.empty())
    ui.ShowMessageBox(error.c_str(), kExportErrorTitle, iplug::igraphics::kMB_OK);
}

void MOKAN::UpdateButtons(IGraphics& ui, bool renderBusy)
{
  const bool playing = mRiserPos.load() >= 0 || mHitPos.load() >= 0;
  const bool ready = HasReadyPreviewExportData();
  const bool exporting = mExportUiState->exporting.load();

  struct ButtonState
  {
    int tag;
    bool disabled;
    double value;
  };
  const ButtonState buttons[] = {
      {kCtrlTagPreviewPlay, !ready, playing ? 1.0 : 0.0},
      {kCtrlTagPreviewStop, !playing, 0.0},
      {kCtrlTagExportButton, renderBusy || exporting || !ready, exporting ? 1.0 : 0.0},
  };
  for (const ButtonState& button : buttons)
  {
    if (IControl* control = ui.GetControlWithTag(button.tag))
    {
      mokan::WriteDisabledIfDifferent(*control, button.disabled);
      mokan::WriteValueIfDifferent(*control, button.value, 1e-6);
    }
  }
}
