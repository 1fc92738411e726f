// The services the platform installs into the graphics layer: windows, URL opening and the file
// dialog without an editor window.
#include "framework/core/WDL_String.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/platform/ChildProcess.h"
#include "framework/platform/PlatformServices.h"
#include "tests/platform/fake_zenity.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace iplug::igraphics {
namespace {

// A stand-in for xdg-open that writes its arguments into a file, one per line.
std::string FakeOpener(const mokan::test::TempDir& folder)
{
  // The script writes to a temporary file and renames it, so the test never reads a half-written
  // result.
  const std::string program = folder.file("xdg-open");
  std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/opened.tmp\"\n"
                            "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n";
  chmod(program.c_str(), 0755);
  return program;
}

TEST(PlatformServices, InstallsWindowsDialogsAndUrlOpening)
{
  InstallPlatformServices();
  IGraphicsServices& services = GetGraphicsServices();
  // Each service is tested as a bool, so each must have been set by the install.
  EXPECT_TRUE(services.makeWindow);
  EXPECT_TRUE(services.promptForFile);
  EXPECT_TRUE(services.openURL);
}

TEST(OpenURL, TheUrlReachesTheOpenerVerbatimAndTheOpenerIsReaped)
{
  mokan::test::TempDir folder;
  const std::string program = FakeOpener(folder);
  const std::string marker = folder.file("pwned");
  // Shell command substitution and a separator are embedded, so if the URL went through a shell
  // the marker file would appear.
  const std::string url = "https://example.com/donate?a=1&b=$(touch " + marker + ");touch " + marker;

  ASSERT_TRUE(OpenURLWithDesktop(url.c_str(), program));
  // Polls for up to 500 * 10 ms = 5 s until no detached child remains and the result file exists,
  // reaping each round so the exited opener is collected.
  for (int i = 0; i < 500 && (NDetachedChildren() > 0 || !std::filesystem::exists(folder.file("opened"))); ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ReapDetachedChildren();
  }
  std::ifstream opened(folder.file("opened"));
  std::string argument, extra;
  std::getline(opened, argument);
  EXPECT_EQ(argument, url);
  // The whole URL must arrive as a single argument.
  EXPECT_FALSE(std::getline(opened, extra)) << "one argument only";
  EXPECT_FALSE(std::filesystem::exists(marker));

  EXPECT_EQ(NDetachedChildren(), 0);
  int status = 0;
  // -1 with ECHILD means the process has no children left, running or exited.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "no exited opener left behind";
  EXPECT_EQ(errno, ECHILD);
}

TEST(OpenURL, UrlsThatCannotBeOpenedSafelyAreRefused)
{
  mokan::test::TempDir folder;
  const std::string program = FakeOpener(folder);
  EXPECT_FALSE(OpenURLWithDesktop(nullptr, program));
  EXPECT_FALSE(OpenURLWithDesktop("", program));
  // A URL starting with '-' is refused because the opener would read it as an option.
  EXPECT_FALSE(OpenURLWithDesktop("--help", program)) << "would be read as an option";
  // A missing opener fails at once and leaves no child behind.
  EXPECT_FALSE(OpenURLWithDesktop("https://example.com", folder.file("no-such-opener")));
  EXPECT_EQ(NDetachedChildren(), 0);
}

TEST(PromptForFile, WithoutAnEditorWindowTheDialogIsWaitedFor)
{
  mokan::test::FakeZenity zenity({"0 /x/Kick.wav"});
  WDL_String name, path("/x");
  int completions = 0;
  std::string completedName;
  // Without an editor window the call waits for zenity, so the completion has already run once
  // when it returns; the chosen file goes into name and path stays as given.
  PromptForFileWithZenity(name, path, EFileAction::Open, "wav aif aiff",
                          [&](const WDL_String& fileName, const WDL_String&) {
                            ++completions;
                            completedName = fileName.Get();
                          },
                          zenity.Program());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completedName, "/x/Kick.wav");
  EXPECT_STREQ(name.Get(), "/x/Kick.wav");
  EXPECT_STREQ(path.Get(), "/x");
}

} // namespace
} // namespace iplug::igraphics
