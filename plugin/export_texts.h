// The texts the export shows: statuses in the status line and errors in an
// "Export Error" box.
#pragma once

namespace mokan {

inline constexpr const char* kExportingStatus = "Exporting...";
inline constexpr const char* kExportSavedStatus = "Export saved";
// Idle ticks (20 ms each) that "Export saved" stays up.
inline constexpr int kExportSavedTicks = 120;

inline constexpr const char* kExportFailedError = "Export failed.";
inline constexpr const char* kExportRenderPendingError =
    "Export is unavailable until the current offline render completes.";
inline constexpr const char* kExportNotReadyError = "Export failed: the riser preview is not ready yet.";
inline constexpr const char* kExportMixFailedError = "Export failed: could not assemble the current riser + hit render.";
inline constexpr const char* kExportFolderGoneError = "Export failed: the selected save location no longer exists.";
inline constexpr const char* kExportPermissionError = "Export failed: permission denied for the selected save location.";
inline constexpr const char* kExportDiskFullError = "Export failed: the destination disk is full.";
inline constexpr const char* kExportWriteError = "Export failed: unable to write the WAV file.";

} // namespace mokan
