/*
 * Loads and saves AppSettings as ini text with an [audio] and a [midi] section. ReadSettingsFile
 * checks the path with stat, then lets inih call OnIniValue once per key, filling a scratch copy
 * that is kept only if the parse succeeds. WriteSettingsFile renders the text with SettingsText,
 * creates folders with MakeFolders, and replaces the file by renaming a temporary file over it.
 */
#include "framework/app/AppSettings.h"

#include "framework/core/IPlugPaths.h"

#include <ini.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace iplug {
namespace {

// Takes the error code as an argument so that a saved errno, such as WriteSettingsFile's failure,
// can be reported.
std::string ErrnoText(const char* what, const std::string& path, int error)
{
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Accepts only a whole base-10 number within [min, max]: "48000Hz" stops strtol at 'H', and
// overflow sets errno; value is left untouched on failure.
bool ParseInt(const char* text, int min, int max, int& value)
{
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < min || parsed > max)
    return false;
  value = static_cast<int>(parsed);
  return true;
}

// A number that fails ParseInt resets its field to the default rather than keeping an earlier
// line's value, so "samplerate=44100" followed by "samplerate=x" ends at 48000.
int OnIniValue(void* user, const char* section, const char* name, const char* value)
{
  AppSettings& settings = *static_cast<AppSettings*>(user);
  const AppSettings defaults;
  auto is = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
  if (is(section, "audio"))
  {
    if (is(name, "driver"))
      settings.audioDriver = value;
    else if (is(name, "outdev"))
      settings.outputDevice = value;
    else if (is(name, "samplerate") && !ParseInt(value, kMinSettingsSampleRate, kMaxSettingsSampleRate, settings.sampleRate))
      settings.sampleRate = defaults.sampleRate;
    else if (is(name, "buffersize") && !ParseInt(value, kMinSettingsBufferSize, kMaxSettingsBufferSize, settings.bufferSize))
      settings.bufferSize = defaults.bufferSize;
  }
  else if (is(section, "midi"))
  {
    if (is(name, "driver"))
      settings.midiDriver = value;
    else if (is(name, "indev"))
      settings.midiInput = value;
    else if (is(name, "inchan") && !ParseInt(value, 0, 16, settings.midiChannel))
      settings.midiChannel = defaults.midiChannel;
  }
  return 1; // unknown sections and keys are skipped, not errors
}

// One value per line: line breaks in a device name would start a new line of the file.
std::string OneLine(const std::string& value)
{
  std::string line = value;
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '\0')
      c = ' ';
  return line;
}

// Writes every field, even empty ones, under the keys that OnIniValue reads back.
std::string SettingsText(const AppSettings& s)
{
  std::string text;
  text += "[audio]\n";
  text += "driver=" + OneLine(s.audioDriver) + "\n";
  text += "outdev=" + OneLine(s.outputDevice) + "\n";
  text += "samplerate=" + std::to_string(s.sampleRate) + "\n";
  text += "buffersize=" + std::to_string(s.bufferSize) + "\n";
  text += "\n[midi]\n";
  text += "driver=" + OneLine(s.midiDriver) + "\n";
  text += "indev=" + OneLine(s.midiInput) + "\n";
  text += "inchan=" + std::to_string(s.midiChannel) + "\n";
  return text;
}

// Creates each prefix in turn and accepts EEXIST: "/home/u/app" tries /home, then /home/u, then
// the whole path on the npos pass that returns true. Starting the search at 1 skips the leading
// slash.
bool MakeFolders(const std::string& folder, std::string* error)
{
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
  {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
    {
      if (error)
        *error = ErrnoText("cannot create", part, errno);
      return false;
    }
    if (slash == std::string::npos)
      return true;
  }
}

} // namespace

// XDG_CONFIG_HOME counts only when it is absolute; trailing slashes are trimmed, so "/cfg/" gives
// "/cfg/<appName>/settings.ini".
std::string SettingsFilePath(const std::string& appName)
{
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/')
    folder = config;
  else
  {
    WDL_String home;
    UserHomePath(home);
    if (home.GetLength() == 0)
      return {};
    folder = std::string(home.Get()) + "/.config";
  }
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder + "/" + appName + "/settings.ini";
}

ESettingsRead ReadSettingsFile(const std::string& path, AppSettings& settings, std::string* error)
{
  // Reset first so that every failing return leaves the defaults.
  settings = AppSettings();
  struct stat info = {};
  // stat separates a missing file (kMissing, with no error text) from other failures.
  if (stat(path.c_str(), &info) != 0)
  {
    if (errno == ENOENT)
      return ESettingsRead::kMissing;
    if (error)
      *error = ErrnoText("cannot read", path, errno);
    return ESettingsRead::kDamaged;
  }
  if (!S_ISREG(info.st_mode))
  {
    if (error)
      *error = "cannot read " + path + ": not a regular file";
    return ESettingsRead::kDamaged;
  }
  if (info.st_size > kMaxSettingsFileBytes)
  {
    if (error)
      *error = path + ": not a settings file (larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes)";
    return ESettingsRead::kDamaged;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
  if (!file)
  {
    if (error)
      *error = ErrnoText("cannot read", path, errno);
    return ESettingsRead::kDamaged;
  }
  AppSettings parsed;
  const int result = ini_parse_file(file.get(), &OnIniValue, &parsed);
  if (result != 0 || std::ferror(file.get()))
  {
    if (error)
      *error = result > 0 ? path + ": not a settings file (line " + std::to_string(result) + ")" : "cannot read " + path;
    return ESettingsRead::kDamaged;
  }
  settings = parsed;
  return ESettingsRead::kRead;
}

bool WriteSettingsFile(const std::string& path, const AppSettings& settings, std::string* error)
{
  // "settings.ini" alone is refused; "/settings.ini" passes an empty folder, which MakeFolders
  // accepts.
  const size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos)
  {
    if (error)
      *error = "no folder for the settings file";
    return false;
  }
  if (!MakeFolders(path.substr(0, slash), error))
    return false;

  std::string temporary = path + ".XXXXXX";
  // mkostemp fills in XXXXXX with a unique suffix and creates the file exclusively with mode 0600,
  // which is why fchmod follows.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
  {
    if (error)
      *error = ErrnoText("cannot write", path, errno);
    return false;
  }
  const std::string text = SettingsText(settings);
  size_t written = 0;
  int failure = 0;
  // A short write continues from written, EINTR retries, and a zero-byte write counts as ENOSPC.
  while (written < text.size())
  {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
    {
      failure = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<size_t>(n);
  }
  if (failure == 0 && fchmod(fd, 0644) != 0)
    failure = errno;
  // fsync comes before rename so the new name never points at data not yet on disk; only the first
  // failure is kept.
  if (failure == 0 && fsync(fd) != 0)
    failure = errno;
  if (close(fd) != 0 && failure == 0)
    failure = errno;
  if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0)
    failure = errno;
  if (failure != 0)
  {
    // Only the temporary file is removed; path is untouched because rename is the last step.
    unlink(temporary.c_str());
    if (error)
      *error = ErrnoText("cannot write", path, failure);
    return false;
  }
  return true;
}

} // namespace iplug
