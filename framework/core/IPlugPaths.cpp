/*
 * Finds the user's home folder from the HOME variable, and otherwise from the password entry of
 * the real user id.
 */
#include "framework/core/IPlugPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace iplug {

void UserHomePath(WDL_String& path)
{
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0')
  {
    path.Set(home);
    return;
  }
  // sysconf may report no limit (-1), so a 16384-byte buffer is used instead.
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (bufferSize <= 0)
    bufferSize = 16384;
  std::vector<char> buffer(static_cast<size_t>(bufferSize));
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr)
  {
    path.Set(result->pw_dir);
    return;
  }
  path.Set("");
}

} // namespace iplug
