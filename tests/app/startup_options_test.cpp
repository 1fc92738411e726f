// The command line of the application: "--no-io" and "--screenshot <path>".
#include "app/StartupOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StartupOptions, TableOfCommandLines)
{
  const struct
  {
    std::vector<const char*> args; // after the program name
    const char* screenshotPath;
    bool noIO;
  } cases[] = {
      {{}, "", false},
      {{"--no-io"}, "", true},
      {{"--screenshot", "out.png"}, "out.png", false},
      {{"--no-io", "--screenshot", "out.png"}, "out.png", true},
      {{"--screenshot", "out.png", "--no-io"}, "out.png", true},
      // The argument after "--screenshot" is the path, whatever it says.
      {{"--screenshot", "--no-io"}, "--no-io", false},
      {{"--screenshot", "--screenshot", "x.png"}, "--screenshot", false},
      // An empty path is taken (and consumed) but starts no screenshot mode.
      {{"--screenshot", "", "--no-io"}, "", true},
      // "--screenshot" last is ignored.
      {{"--screenshot"}, "", false},
      {{"--no-io", "--screenshot"}, "", true},
      // A later "--screenshot" wins.
      {{"--screenshot", "a.png", "--screenshot", "b.png"}, "b.png", false},
      // Exact, case-sensitive matching; anything else is ignored.
      {{"--NO-IO", "--Screenshot", "x.png", "-no-io", "--no-io=1", "--screenshot=x.png", "no-io"}, "", false},
      {{"extra", "--no-io", "more"}, "", true},
      {{"--screenshot", "/tmp/a b/c.png"}, "/tmp/a b/c.png", false},
  };
  for (const auto& c : cases)
  {
    std::vector<const char*> argv = {"MOKAN"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const mokan::StartupOptions options = mokan::ParseStartupOptions(static_cast<int>(argv.size()), argv.data());
    std::string line;
    for (const char* a : c.args)
      line += std::string("'") + a + "' ";
    EXPECT_STREQ(options.screenshotPath.Get(), c.screenshotPath) << line;
    EXPECT_EQ(options.noIO, c.noIO) << line;
  }
}

} // namespace
