/*
 * Turns the loaded sample's path and the home folder into the save dialog's proposals, and turns
 * the dialog's answer into the path that is written. Only DefaultExportFolder looks at the disk;
 * the other functions work on the path text alone.
 */
#include "plugin/export_path.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace mokan {

std::string DefaultExportFileName(const std::string& loadedSamplePath)
{
  if (loadedSamplePath.empty())
    return "mokan.wav";
  // A path ending in a separator has no file name, so its stem is empty: "/samples/" gives "", and
  // the fallback name is used.
  std::string stem = fs::path(loadedSamplePath).stem().string();
  if (stem.empty())
    stem = "mokan";
  return stem + "_mokan.wav";
}

std::string DefaultExportFolder(const std::string& homeFolder)
{
  if (homeFolder.empty())
    return {};
  const fs::path home(homeFolder);
  const fs::path documents = home / "Documents";
  // The error_code overload turns a missing or unreadable Documents folder into a fallback to home
  // instead of an exception.
  std::error_code ec;
  if (fs::is_directory(documents, ec))
    return documents.lexically_normal().string();
  return home.lexically_normal().string();
}

std::string JoinExportChoice(const std::string& fileName, const std::string& folder)
{
  const fs::path chosen(fileName);
  if (chosen.has_root_directory() || folder.empty())
    return chosen.string();
  return (fs::path(folder) / chosen).string();
}

} // namespace mokan

std::string NormalizeExportFilePath(const std::string& path)
{
  if (path.empty())
    return {};
  fs::path normalized(path);
  const std::string extension = normalized.extension().string();
  if (extension != ".wav" && extension != ".WAV")
    normalized.replace_extension(".wav");
  // Normalizing removes "." and ".." steps, so "out/../kick.aiff" becomes "kick.wav".
  return normalized.lexically_normal().string();
}
