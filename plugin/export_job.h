// The two jobs of one export and the status record they report into. The
// jobs hold only shared records and values, never the plug-in object, so an
// export may end after the plug-in is gone.
#pragma once

#include "engine/types.h"
#include "plugin/MOKAN.h"
#include "plugin/export_writer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sets the status text (empty for a null text) and its ticks, under the
// record's mutex. Any thread.
void QueueExportStatus(const std::shared_ptr<MOKAN::ExportUiState>& state, const char* text, int ticks);

namespace mokan {

// Sets the error text ("Export failed." for a null text), under the record's
// mutex. Leaves the status alone. Any thread.
void QueueExportError(const std::shared_ptr<MOKAN::ExportUiState>& state, const char* text);

// Shared by the two jobs of one export.
struct ExportOperationState
{
  std::atomic<bool> done{false}; // the write job has finished, either way
};

// How long an export runs before "Exporting..." is shown.
inline constexpr std::chrono::milliseconds kExportProgressDelay{500};

using ExportFileWriter =
    std::function<WavWriteResult(const std::string& path, const std::vector<uint8_t>& pcm24Bytes, int sampleRate)>;

// Everything the write job needs, by value or by shared pointer.
struct ExportWriteJob
{
  std::shared_ptr<MOKAN::ExportUiState> uiState;
  std::shared_ptr<ExportOperationState> operation;
  std::string outputPath;
  std::shared_ptr<SampleData> hit; // the trimmed hit copy
  std::shared_ptr<RiserData> riser;
  ExportRenderConfig settings;
  ExportFileWriter writeFile = WriteStereoPcm24Wav;
};

// Waits delay, then shows "Exporting..." until replaced when the write job
// has not finished and an export is still marked as running.
void RunExportProgressJob(const std::shared_ptr<MOKAN::ExportUiState>& uiState,
                          const std::shared_ptr<ExportOperationState>& operation,
                          std::chrono::milliseconds delay = kExportProgressDelay);

// Mixes, converts and writes, then marks the export finished and reports
// "Export saved" or clears the status and reports an error.
void RunExportWriteJob(const ExportWriteJob& job);

// Marks the export finished without a file and reports error: what happens
// when the write job cannot run at all.
void FinishExportWithError(const std::shared_ptr<MOKAN::ExportUiState>& uiState,
                           const std::shared_ptr<ExportOperationState>& operation, const char* error);

// Each job on its own detached, counted thread (see export_job_registry.h).
// False when the thread could not be started. A write job that cannot start
// finishes the export with "Export failed: unable to write the WAV file.".
bool StartExportProgressJob(std::shared_ptr<MOKAN::ExportUiState> uiState,
                            std::shared_ptr<ExportOperationState> operation);
bool StartExportWriteJob(ExportWriteJob job);

} // namespace mokan
