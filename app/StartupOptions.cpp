/*
 * Walks the command line once, from the first argument after the program name, and fills a
 * StartupOptions that starts at its defaults.
 */
#include "app/StartupOptions.h"

#include <cstring>

namespace mokan {

StartupOptions ParseStartupOptions(int argc, const char* const* argv)
{
  StartupOptions options;
  int i = 1;
  while (i < argc)
  {
    // A null entry is read as an empty string, so strcmp is never handed a null pointer.
    const char* argument = argv[i] ? argv[i] : "";
    if (std::strcmp(argument, "--screenshot") == 0 && i + 1 < argc)
    {
      options.screenshotPath.Set(argv[i + 1]);
      i += 2;
    }
    else
    {
      if (std::strcmp(argument, "--no-io") == 0)
        options.noIO = true;
      i += 1;
    }
  }
  return options;
}

} // namespace mokan
