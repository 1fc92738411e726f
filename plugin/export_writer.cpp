#include "plugin/export_writer.h"

#include "plugin/export_temporary_files.h"
#include "plugin/export_texts.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mokan {

int32_t ToPcm24(float value)
{
  if (!std::isfinite(value))
    return 0;
  const float scaled = std::clamp(value, -1.0f, 1.0f) * 8388607.0f;
  return static_cast<int32_t>(std::clamp<long>(std::lroundf(scaled), -8388608L, 8388607L));
}

std::vector<uint8_t> ConvertToPcm24Bytes(const std::vector<float>& values)
{
  std::vector<uint8_t> bytes(values.size() * 3);
  uint8_t* out = bytes.data();
  for (const float value : values)
  {
    const uint32_t bits = static_cast<uint32_t>(ToPcm24(value));
    *out++ = static_cast<uint8_t>(bits & 0xFF);
    *out++ = static_cast<uint8_t>((bits >> 8) & 0xFF);
    *out++ = static_cast<uint8_t>((bits >> 16) & 0xFF);
  }
  return bytes;
}

namespace {

struct TemporaryFile
{
  int fd = -1;
  std::string path;
  int errorNumber = 0; // errno of the failed creation
};

// A new file, created here and nowhere else, in the folder of target. Its
// name does not depend on the target's, so a long target name cannot make
// it too long.
TemporaryFile CreateTemporarySibling(const fs::path& target)
{
  static std::atomic<uint64_t> counter{0};
  const fs::path folder = target.parent_path();
  for (int attempt = 0; attempt < 64; ++attempt)
  {
    const std::string name = ExportTemporaryFileName(::getpid(), counter.fetch_add(1));
    const fs::path candidate = folder.empty() ? fs::path(name) : folder / name;
    errno = 0;
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
      return {fd, candidate.string(), 0};
    if (errno != EEXIST)
      return {-1, {}, errno};
  }
  return {-1, {}, EEXIST};
}

WavWriteResult Failure(int errorNumber)
{
  return {false, errorNumber};
}

// The file an export onto path writes: path itself, or, when path is a
// symbolic link, the file at the end of its chain of links (which need not
// exist yet), so that the link stays a link. A relative link is read from
// the link's own folder. Only the last component is followed: links among
// the folders on the way lead to the same folder either way. Empty, with
// errorNumber set, for a chain too long to be anything but a loop.
std::string ResolveExportTarget(const std::string& path, int& errorNumber)
{
  constexpr int kMaxLinks = 40; // the system's own limit for a path's links
  fs::path target(path);
  for (int links = 0; links <= kMaxLinks; ++links)
  {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec)))
      return target.string();
    const fs::path next = fs::read_symlink(target, ec);
    if (ec)
      return target.string(); // replaced meanwhile: the write goes to what is there now
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  errorNumber = ELOOP;
  return {};
}

} // namespace

WavWriteResult WriteStereoPcm24Wav(const std::string& linkOrPath, const std::vector<uint8_t>& pcm24Bytes,
                                   int sampleRate)
{
  if (linkOrPath.empty())
    return Failure(ENOENT);
  int resolveError = 0;
  const std::string path = ResolveExportTarget(linkOrPath, resolveError);
  if (path.empty())
    return Failure(resolveError);

  // What a write killed before its rename left in this folder goes now.
  RemoveStaleExportTemporaryFiles(fs::path(path).parent_path().string());

  // An existing file that may not be written is refused, as opening it for
  // writing would be; the rename below would otherwise replace it.
  errno = 0;
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
    return Failure(errno);

  TemporaryFile temp = CreateTemporarySibling(fs::path(path));
  if (temp.fd < 0)
    return Failure(temp.errorNumber);

  // From here on a failure removes the temporary file and nothing else.
  const auto fail = [&temp](int errorNumber) {
    ::unlink(temp.path.c_str());
    return Failure(errorNumber);
  };

  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  errno = 0;
  SNDFILE* file = sf_open_fd(temp.fd, SFM_WRITE, &info, SF_FALSE);
  if (file == nullptr)
  {
    const int openErrno = errno;
    ::close(temp.fd);
    return fail(openErrno);
  }

  // The bytes are already in the file's sample format, so libsndfile copies
  // them unchanged.
  const auto size = static_cast<sf_count_t>(pcm24Bytes.size());
  errno = 0;
  const sf_count_t written = size > 0 ? sf_write_raw(file, pcm24Bytes.data(), size) : 0;
  const int writeErrno = errno;

  // Closing writes the final sizes into the header; fsync and close of our
  // own descriptor report errors the kernel deferred.
  int closeErrno = 0;
  bool closeFailed = false;
  const auto noteClose = [&](bool failed) {
    if (failed && !closeFailed)
    {
      closeFailed = true;
      closeErrno = errno;
    }
  };
  errno = 0;
  noteClose(sf_close(file) != 0);
  errno = 0;
  noteClose(::fsync(temp.fd) != 0);
  errno = 0;
  noteClose(::close(temp.fd) != 0);

  if (written < size)
    return fail(writeErrno != 0 ? writeErrno : closeErrno);
  if (closeFailed)
    return fail(closeErrno);

  errno = 0;
  if (::rename(temp.path.c_str(), path.c_str()) != 0)
    return fail(errno);
  return {true, 0};
}

const char* ExportWriteErrorText(bool saveFolderExists, int errorNumber)
{
  if (!saveFolderExists)
    return kExportFolderGoneError;
  switch (errorNumber)
  {
  case EPERM:
  case EACCES:
    return kExportPermissionError;
  case ENOENT:
    return kExportFolderGoneError;
  case ENOSPC:
    return kExportDiskFullError;
  default:
    return kExportWriteError;
  }
}

const char* ExportWriteErrorTextForPath(const std::string& outputPath, int errorNumber)
{
  const fs::path folder = fs::path(outputPath).parent_path();
  std::error_code ec;
  const bool folderExists = !folder.empty() && fs::is_directory(folder, ec);
  return ExportWriteErrorText(folderExists, errorNumber);
}

} // namespace mokan
