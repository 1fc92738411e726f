/*
 * Builds and parses the names of an export's temporary files, and deletes those whose writer is
 * gone. The sweep relies on ExportTemporaryFileOwner accepting exactly what
 * ExportTemporaryFileName produces. It then probes whether the owner still runs. Before unlinking,
 * it checks through the open folder's descriptor that the entry is a regular file owned by this
 * user.
 */
#include "plugin/export_temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <string_view>

namespace mokan {

namespace {

constexpr std::string_view kPrefix = ".mokan-export-";
constexpr std::string_view kSuffix = ".tmp";

// A decimal number without sign or leading zeros that fits max.
std::optional<uint64_t> ParseDecimal(std::string_view digits, uint64_t max)
{
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0'))
    return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits)
  {
    if (c < '0' || c > '9')
      return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Overflow is checked before multiplying: with max 32767 and value 3276, digit 8 gives
    // (32767-8)/10 = 3275, which is below 3276, so it is rejected; digit 7 gives 3276, which
    // passes, and the result is 32767.
    if (value > (max - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// True while process pid exists, whoever owns it.
bool ProcessRuns(pid_t pid)
{
  // Signal 0 only probes the process. EPERM means it exists under another owner, so its file is
  // kept.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Closes a folder stream when it goes.
struct FolderCloser
{
  void operator()(DIR* folder) const { ::closedir(folder); }
};

} // namespace

std::string ExportTemporaryFileName(pid_t pid, uint64_t counter)
{
  return std::string(kPrefix) + std::to_string(pid) + "-" + std::to_string(counter) + std::string(kSuffix);
}

std::optional<pid_t> ExportTemporaryFileOwner(const std::string& name)
{
  std::string_view rest(name);
  // At least one character must lie between prefix and suffix, so ".mokan-export-.tmp" is rejected
  // before slicing.
  if (rest.size() <= kPrefix.size() + kSuffix.size() || rest.substr(0, kPrefix.size()) != kPrefix ||
      rest.substr(rest.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  rest = rest.substr(kPrefix.size(), rest.size() - kPrefix.size() - kSuffix.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos)
    return std::nullopt;
  const std::optional<uint64_t> pid =
      ParseDecimal(rest.substr(0, dash), static_cast<uint64_t>(std::numeric_limits<pid_t>::max()));
  // A pid of 0 is refused because kill with 0 would probe the caller's own process group rather
  // than one process.
  if (!pid || *pid == 0 || !ParseDecimal(rest.substr(dash + 1), std::numeric_limits<uint64_t>::max()))
    return std::nullopt;
  return static_cast<pid_t>(*pid);
}

void RemoveStaleExportTemporaryFiles(const std::string& folder)
{
  const std::string path = folder.empty() ? std::string(".") : folder;
  const std::unique_ptr<DIR, FolderCloser> stream(::opendir(path.c_str()));
  if (!stream)
    return;
  const int folderFd = ::dirfd(stream.get());
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(stream.get()))
  {
    const std::string name = entry->d_name;
    const std::optional<pid_t> owner = ExportTemporaryFileOwner(name);
    if (!owner || ProcessRuns(*owner))
      continue;
    // AT_SYMLINK_NOFOLLOW examines the entry itself, so a link named like a temporary file is
    // skipped instead of judging its target.
    struct stat status{};
    if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != user)
      continue;
    ::unlinkat(folderFd, name.c_str(), 0);
  }
}

} // namespace mokan
