#include "plugin/export_job.h"

#include "engine/export_mix.h"
#include "plugin/export_job_registry.h"
#include "plugin/export_texts.h"

#include <mutex>
#include <thread>

void QueueExportStatus(const std::shared_ptr<MOKAN::ExportUiState>& state, const char* text, int ticks)
{
  if (!state)
    return;
  std::lock_guard<std::mutex> lock(state->mutex);
  state->statusText = text != nullptr ? text : "";
  state->statusTicks = ticks;
}

namespace mokan {

void QueueExportError(const std::shared_ptr<MOKAN::ExportUiState>& state, const char* text)
{
  if (!state)
    return;
  std::lock_guard<std::mutex> lock(state->mutex);
  state->errorText = text != nullptr ? text : kExportFailedError;
}

void RunExportProgressJob(const std::shared_ptr<MOKAN::ExportUiState>& uiState,
                          const std::shared_ptr<ExportOperationState>& operation, std::chrono::milliseconds delay)
{
  std::this_thread::sleep_for(delay);
  // The write job marks itself done before it takes the mutex to store its
  // result, so a status stored here is always replaced by that result.
  std::lock_guard<std::mutex> lock(uiState->mutex);
  if (!operation->done.load() && uiState->exporting.load())
  {
    uiState->statusText = kExportingStatus;
    uiState->statusTicks = -1;
  }
}

namespace {

void MarkFinished(const std::shared_ptr<MOKAN::ExportUiState>& uiState,
                  const std::shared_ptr<ExportOperationState>& operation)
{
  operation->done.store(true);
  uiState->exporting.store(false);
}

// Mixes, converts and writes; returns the error text, or null on success.
const char* MixAndWrite(const ExportWriteJob& job)
{
  ExportRenderData mix;
  if (!job.hit || !job.riser || !RenderNormalExport(*job.riser, *job.hit, job.settings, mix))
    return kExportMixFailedError;

  const std::vector<uint8_t> bytes = ConvertToPcm24Bytes(mix.interleaved);
  mix.interleaved = {};
  const WavWriteResult result = job.writeFile(job.outputPath, bytes, mix.sampleRate);
  if (result.ok)
    return nullptr;
  return ExportWriteErrorTextForPath(job.outputPath, result.errorNumber);
}

} // namespace

void FinishExportWithError(const std::shared_ptr<MOKAN::ExportUiState>& uiState,
                           const std::shared_ptr<ExportOperationState>& operation, const char* error)
{
  MarkFinished(uiState, operation);
  QueueExportStatus(uiState, "", 0);
  QueueExportError(uiState, error);
}

void RunExportWriteJob(const ExportWriteJob& job)
{
  const char* error = nullptr;
  try
  {
    error = MixAndWrite(job);
  }
  catch (...)
  {
    // Out of memory for the mix or its bytes: nothing was written.
    error = kExportWriteError;
  }
  if (error != nullptr)
  {
    FinishExportWithError(job.uiState, job.operation, error);
    return;
  }
  MarkFinished(job.uiState, job.operation);
  QueueExportStatus(job.uiState, kExportSavedStatus, kExportSavedTicks);
}

bool StartExportProgressJob(std::shared_ptr<MOKAN::ExportUiState> uiState,
                            std::shared_ptr<ExportOperationState> operation)
{
  return StartExportJobThread([uiState = std::move(uiState), operation = std::move(operation)] {
    RunExportProgressJob(uiState, operation);
  });
}

bool StartExportWriteJob(ExportWriteJob job)
{
  // Kept for the failure report: the job itself is moved into the thread.
  const auto uiState = job.uiState;
  const auto operation = job.operation;
  if (StartExportJobThread([job = std::move(job)] { RunExportWriteJob(job); }))
    return true;
  FinishExportWithError(uiState, operation, kExportWriteError);
  return false;
}

} // namespace mokan
