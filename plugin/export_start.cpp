// The export's main-thread steps: the export button, the save dialog's
// answer, and the queries that tell whether an export can start. The file
// itself is written by the jobs of export_job.h.
#include "plugin/MOKAN.h"

#include "engine/playback_copies.h"
#include "engine/signal.h"
#include "framework/core/IPlugPaths.h"
#include "plugin/export_job.h"
#include "plugin/export_path.h"
#include "plugin/decibels.h"
#include "plugin/export_texts.h"

#include "framework/graphics/IGraphics.h"

bool MOKAN::HasReadyPreviewExportData() const
{
  return mokan::IsValidSample(mPlaybackSample.load().get()) && mokan::IsValidRiser(mRiser.load().get());
}

bool MOKAN::HasPendingRender() const
{
  return mProcessor.hasPendingRender();
}

void MOKAN::QueueExportStatus(const char* text, int ticks)
{
  ::QueueExportStatus(mExportUiState, text, ticks);
}

void MOKAN::QueueExportError(const char* text)
{
  mokan::QueueExportError(mExportUiState, text);
}

void MOKAN::StartExportFromUI()
{
  iplug::igraphics::IGraphics* ui = GetUI();
  if (ui == nullptr || !mExportUiState || mExportUiState->exporting.load() || HasPendingRender())
    return;

  WDL_String fileName(mokan::DefaultExportFileName(mLoadedSamplePath).c_str());
  WDL_String home;
  iplug::UserHomePath(home);
  WDL_String folder(mokan::DefaultExportFolder(home.Get()).c_str());
  ui->PromptForFile(fileName, folder, iplug::igraphics::EFileAction::Save, "wav",
                    [this](const WDL_String& chosenName, const WDL_String& chosenFolder) {
                      CompleteExportDialog(chosenName, chosenFolder);
                    });
}

void MOKAN::CompleteExportDialog(const WDL_String& fileName, const WDL_String& folder)
{
  if (fileName.GetLength() == 0)
    return; // cancelled
  if (HasPendingRender())
  {
    QueueExportError(mokan::kExportRenderPendingError);
    return;
  }

  const std::string chosenPath = mokan::JoinExportChoice(fileName.Get(), folder.Get());

  // The hit and the region the player committed with that very hit.
  const std::shared_ptr<mokan::SampleData> hit = mPlaybackSample.load();
  const std::shared_ptr<mokan::RiserData> riser = mRiser.load();
  int edgeFadeFrames = 0;
  const mokan::TrimRangeFrames range = GetCommittedTrimRangeForSample(hit, edgeFadeFrames);
  if (mSampleState.load() != kSampleLoaded || !mokan::IsValidSample(hit.get()) ||
      range.endFrame <= range.startFrame || !mokan::IsValidRiser(riser.get()))
  {
    QueueExportError(mokan::kExportNotReadyError);
    return;
  }

  // "Master Volume" is a playback control; the export leaves it out.
  mokan::ExportRenderConfig settings;
  settings.fadeInFraction = static_cast<float>(GetParam(kParamFadeIn)->Value() / 100.0);
  settings.riserGain = mokan::DecibelsToGain(GetParam(kParamRiserVolume)->Value());
  settings.hitGain = mokan::DecibelsToGain(GetParam(kParamHitVolume)->Value());
  settings.masterGain = 1.0f;

  mokan::ExportWriteJob job;
  job.uiState = mExportUiState;
  job.operation = std::make_shared<mokan::ExportOperationState>();
  job.outputPath = NormalizeExportFilePath(chosenPath);
  job.riser = riser;
  job.settings = settings;

  mExportUiState->exporting.store(true);
  QueueExportStatus("", 0);
  // Without its progress job an export only misses "Exporting...".
  mokan::StartExportProgressJob(mExportUiState, job.operation);

  // The hit as it plays, its region's edges faded by the player, and faded
  // once more by the trimmed copy.
  job.hit = BuildTrimmedSampleCopy(hit, range);
  if (job.hit != nullptr)
    mokan::applyRegionEdgeFadeStereo(job.hit->left, job.hit->right, 0, range.endFrame - range.startFrame,
                                     edgeFadeFrames);
  mokan::StartExportWriteJob(std::move(job));
}
