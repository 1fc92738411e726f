// The hidden files an export writes before it renames them over their
// target: ".mokan-export-PID-N.tmp" in the target's folder, PID the writing
// process and N a counter of that process. A process killed during a write
// leaves its file behind; the next export into the same folder removes it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace mokan {

// The name of the counter-th temporary file of process pid.
std::string ExportTemporaryFileName(pid_t pid, uint64_t counter);

// The process whose temporary file name is: set only for a name of exactly
// the pattern above (a positive process number and a counter, both in
// decimal digits without leading zeros).
std::optional<pid_t> ExportTemporaryFileOwner(const std::string& name);

// Removes from folder (the current folder when empty) every regular file of
// this user whose name is a temporary file name of a process that no longer
// runs. Nothing else is touched: not other names, not a link or another kind
// of entry of that name, not another user's file, not the file of a process
// that runs (this one included). Errors are ignored; never throws.
void RemoveStaleExportTemporaryFiles(const std::string& folder);

} // namespace mokan
