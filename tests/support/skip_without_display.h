// Window tests need an X server with GLX; without DISPLAY they are skipped, never passed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define MOKAN_SKIP_WITHOUT_DISPLAY()                                                                     \
  do                                                                                                     \
  {                                                                                                      \
    const char* display = std::getenv("DISPLAY");                                                        \
    if (display == nullptr || display[0] == '\0')                                                        \
      GTEST_SKIP() << "no X display: DISPLAY is not set (run under xvfb-run)";                           \
  } while (false)
