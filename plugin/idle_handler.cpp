// The idle tick, run by the framework's 20 ms timer on the main thread with
// or without an editor. Without an editor it only hands work over: deferred
// hand-overs to the engine, freeing the risers and hits the audio thread let
// go of, the render watch, the controller values the audio thread queued and
// the trims the load job pulled back. With an editor it then brings the
// editor's texts, lights and buttons (idle_editor_updates.cpp) and its
// waveform, hit preview and release knob (idle_displays.cpp) up to date.
#include "plugin/MOKAN.h"

#include "framework/graphics/IGraphics.h"

#include <chrono>

namespace {

constexpr const char* kRenderingStatus = "Rendering...";
// A render must stay pending this long before "Rendering..." goes up, so
// quick re-stretches do not make the status line flicker.
constexpr std::chrono::milliseconds kRenderingDelay{200};

} // namespace

void MOKAN::OnIdle()
{
  // First, so that a trim change from the audio thread or a new host rate is
  // handed over, and counted as a pending render, within this tick.
  RunDeferredHandOvers();
  mReleases.ReleaseDue();

  const bool renderBusy = WatchPendingRender();
  EchoParamChangesToEditor();
  TakeTrimsFromLoadJob();
  if (mTrimsToShowInEditor.exchange(false))
  {
    // Trims a hand-over made offline on the audio thread pulled back.
    ShowParamValueInEditor(kParamTrimStart, GetParam(kParamTrimStart)->Value());
    ShowParamValueInEditor(kParamTrimEnd, GetParam(kParamTrimEnd)->Value());
  }

  // Without an editor, load errors, the clear request, export statuses and
  // errors wait in their holders for the first tick with one.
  iplug::igraphics::IGraphics* ui = GetUI();
  if (ui == nullptr)
    return;

  UpdateTempoText(*ui);
  UpdateMasterVolumeText(*ui);
  UpdateMidiLight(*ui);
  UpdateSampleLineAndLoadError(*ui);
  UpdateExportStatusAndError(*ui);
  UpdateButtons(*ui, renderBusy);
  UpdateDisplays(*ui);
}

bool MOKAN::WatchPendingRender()
{
  const bool busy = HasPendingRender();
  const std::chrono::steady_clock::time_point now = mIdleClock();

  if (busy)
  {
    if (!mRenderBusy)
    {
      mRenderBusy = true;
      mRenderBusySince = now;
    }
    // Once per pending render, and never over a running export's status; a
    // render still pending after the export is announced then.
    if (!mRenderingShown && now - mRenderBusySince >= kRenderingDelay && !mExportUiState->exporting.load())
    {
      mRenderingShown = true;
      mStatusText = kRenderingStatus;
      mStatusTicks = -1;
    }
  }
  else if (mRenderBusy)
  {
    mRenderBusy = false;
    if (mRenderingShown)
    {
      mRenderingShown = false;
      // A status that replaced it in the meantime stays.
      if (mStatusText == kRenderingStatus)
        mStatusText.clear();
    }
  }
  return busy;
}

void MOKAN::EchoParamChangesToEditor()
{
  // The audio thread has stored these values already; the editor only shows
  // them, so neither the host nor OnParamChange hears of them again.
  iplug::ParamTuple change;
  while (mParamChangesToUI.Pop(change))
    SendParameterValueFromDelegate(change.idx, change.value, false);
}

void MOKAN::TakeTrimsFromLoadJob()
{
  bool pending = false;
  double startMs = 0.0;
  double endMs = 0.0;
  {
    std::lock_guard<std::mutex> lock(mStatusMutex);
    pending = mTrimParamsPending;
    startMs = mPendingTrimStartMs;
    endMs = mPendingTrimEndMs;
    mTrimParamsPending = false;
    mPendingTrimStartMs = 0.0;
    mPendingTrimEndMs = 0.0;
  }
  if (!pending)
    return;

  // The engine already has these trims from the load job: the parameters
  // only follow it, without telling the host or starting a trim job.
  GetParam(kParamTrimStart)->Set(startMs);
  GetParam(kParamTrimEnd)->Set(endMs);
  ShowParamValueInEditor(kParamTrimStart, startMs);
  ShowParamValueInEditor(kParamTrimEnd, endMs);
}
