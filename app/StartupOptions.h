// The application's command-line options: "--no-io" (open no audio or MIDI device) and
// "--screenshot" followed by a path (no devices; save a picture of the window shortly after it
// opens, then quit).
#pragma once

#include "framework/core/WDL_String.h"

namespace mokan {

struct StartupOptions
{
  WDL_FastString screenshotPath; // non-empty: screenshot mode
  bool noIO = false;
};

// Reads argv[1..argc-1]: "--screenshot" with an argument after it takes that argument as the path
// (whatever it says, "--no-io" or an empty string included) and skips it; "--no-io" sets noIO;
// anything else, and a "--screenshot" with nothing after it, is ignored. Matching is exact; a
// later "--screenshot" replaces the path of an earlier one.
StartupOptions ParseStartupOptions(int argc, const char* const* argv);

} // namespace mokan
