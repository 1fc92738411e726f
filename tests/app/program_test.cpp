// The MOKAN program itself, started as a child process under the test's X server: screenshot mode,
// and every kind of settings file it may find.
#include "tests/app/app_test_support.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace mokan::test;

// The program finds its settings under this temporary config folder, and it looks for a JACK
// server under a name that no server uses.
std::map<std::string, std::string> Environment(const TempDir& folder)
{
  // A settings folder of its own, and no JACK server to find.
  return {{"XDG_CONFIG_HOME", folder.file("config")}, {"JACK_DEFAULT_SERVER", "mokan-test-none"}};
}

TEST(Program, ScreenshotModeWritesTheWindowPictureAndExitsZero)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  TempDir folder;
  const std::string path = folder.file("out.png");
  // Screenshot mode must work both with devices and with --no-io.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--screenshot", path},
                                               std::vector<std::string>{"--no-io", "--screenshot", path}})
  {
    // Removing the picture keeps a file left from the first run from passing the second.
    fs::remove(path);
    const ProgramRun run = RunProgram(args, Environment(folder));
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_GE(run.elapsed, std::chrono::milliseconds(500)) << "the picture is taken 500 ms after the window opens";
    const auto picture = LoadPng(path);
    ASSERT_TRUE(picture.has_value());
    ExpectEditorPicture(*picture);
  }
}

TEST(Program, ScreenshotIntoAMissingFolderWritesNothingAndExitsNonZero)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  TempDir folder;
  const std::string path = folder.file("missing/out.png");
  const ProgramRun run = RunProgram({"--screenshot", path}, Environment(folder));
  EXPECT_NE(run.exitCode, 0);
  // RunProgram reports -1 for a run it had to kill, as the message of the pipe test reads.
  EXPECT_NE(run.exitCode, -1) << "it ends by itself";
  EXPECT_NE(run.standardError.find("could not save the window picture"), std::string::npos) << run.standardError;
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(folder.file("missing")));
}

// A pipe as the picture path: the picture is refused at once with the option's message and exit
// code, and the pipe stays a pipe.
TEST(Program, APipeAsThePicturePathIsRefusedAtOnce)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  TempDir folder;
  const std::string pipe = folder.file("out.png");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader appears, so the 30 s limit turns a hang into
  // a result of -1 instead of a stuck test.
  const ProgramRun run = RunProgram({"--screenshot", pipe}, Environment(folder), std::chrono::seconds(30));
  EXPECT_EQ(run.exitCode, 1) << "-1: it hung and was killed after " << run.elapsed.count() << " ms";
  EXPECT_NE(run.standardError.find("could not save the window picture to " + pipe), std::string::npos)
      << run.standardError;
  struct stat info = {};
  ASSERT_EQ(stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(Program, WithoutAnXServerItSaysSoAndEnds)
{
  TempDir folder;
  auto env = Environment(folder);
  // An empty DISPLAY leaves the program no X server to open.
  env["DISPLAY"] = "";
  const ProgramRun run = RunProgram({"--screenshot", folder.file("out.png")}, env);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.standardError.find("cannot open the main window"), std::string::npos) << run.standardError;
  EXPECT_FALSE(fs::exists(folder.file("out.png")));
}

TEST(Program, StartsWhateverTheSettingsFileHolds)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  std::string garbage(8192, '\0');
  // A fixed seed makes the garbage the same in every run.
  std::mt19937 random(4101);
  for (char& c : garbage)
    c = static_cast<char>(random());
  const struct
  {
    const char* what;
    std::string content;
    bool readOnly;
    bool folderInstead;
    bool complains; // a line on standard error
    // Only the last case sets this; the others keep the default of 0.
    long long zeros = 0; // a file of that many zero bytes (sparse, so cheap to make)
  } cases[] = {
      {"missing", "", false, false, false},
      {"empty", "", false, false, false},
      {"binary garbage", garbage, false, false, true},
      {"huge line", "[audio]\noutdev=" + std::string(1 << 20, 'x') + "\n", false, false, true},
      {"read-only", "[audio]\nbuffersize=256\n", true, false, false},
      {"a folder", "", false, true, true},
      {"2 GiB of zeros", "", false, false, true, 2LL << 30},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    TempDir folder;
    const std::string settings = folder.file("config/MOKAN/settings.ini");
    fs::create_directories(fs::path(settings).parent_path());
    if (c.folderInstead)
      fs::create_directories(settings);
    else if (c.zeros > 0)
    {
      // resize_file extends the empty file without writing any data, so 2 GiB costs almost no disk
      // space.
      std::ofstream(settings).close();
      fs::resize_file(settings, static_cast<std::uintmax_t>(c.zeros));
    }
    else if (std::string(c.what) != "missing")
      std::ofstream(settings, std::ios::binary) << c.content;
    if (c.readOnly)
    {
      // Both the file and its folder are made read-only, so the program cannot rewrite or replace
      // the settings.
      chmod(settings.c_str(), 0444);
      chmod(fs::path(settings).parent_path().c_str(), 0555);
    }
    const std::string picture = folder.file("out.png");
    const ProgramRun run = RunProgram({"--screenshot", picture}, Environment(folder));
    if (c.readOnly)
      chmod(fs::path(settings).parent_path().c_str(), 0755);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(fs::exists(picture));
    // A case counts as complaining exactly when standard error mentions "settings".
    EXPECT_EQ(run.standardError.find("settings") != std::string::npos, c.complains) << run.standardError;
    if (std::string(c.what) == "missing")
    {
      // Only the missing case checks this, because the program creates the file when none is
      // found.
      EXPECT_TRUE(fs::is_regular_file(settings)) << "a missing settings file is written";
    }
  }
}

} // namespace
