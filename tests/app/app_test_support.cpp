/*
 * Test helpers around the standalone application. AppHarness points XDG_CONFIG_HOME at a temporary
 * folder and writes any settings there before it creates the host and main window, and PumpUntil
 * turns that window's loop for the test. The free functions write a test hit, read files and PNGs,
 * check a picture against fixed editor pixels, and run the program as a child process, polled by
 * WaitForChild, with its standard error captured to a file.
 */
#include "tests/app/app_test_support.h"

#include "framework/graphics/IGraphics.h"
#include "framework/platform/PlatformServices.h"
#include "tests/support/test_audio_files.h"

#include <sndfile.h>
#include <stb/stb_image.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace mokan::test {

AppHarness::AppHarness(const AppOptions& options)
{
  const std::string configHome = mFolder.file("config");
  mSettingsPath = configHome + "/MOKAN/settings.ini";
  // Set before the host exists, so settings.ini is looked for under the temporary folder.
  mConfigHome = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", configHome.c_str());
  if (!options.settingsText.empty())
  {
    std::filesystem::create_directories(configHome + "/MOKAN");
    std::ofstream(mSettingsPath) << options.settingsText;
  }

  iplug::igraphics::InstallPlatformServices();
  iplug::IPlugAPPHost* host = iplug::IPlugAPPHost::Create();
  host->mNoIO = options.noIO;
  host->Init();
  host->TryToChangeAudio();
  mWindow = std::make_unique<iplug::AppMainWindow>(&iplug::IPlugAPPHost::MainDlgProc);
  mWindow->Send(WM_INITDIALOG, 0, 0);
}

AppHarness::~AppHarness()
{
  if (!mWindow->IsDestroyed())
    DestroyWindow(mWindow->Handle());
  delete iplug::IPlugAPPHost::Instance(); // when the window never opened
  mWindow.reset();
}

bool AppHarness::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  // done() is checked before each turn, so a condition that is already true returns at once; the
  // timeout is checked only between turns, so a call can end up to one turn late.
  while (!done())
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    mWindow->DispatchPosted();
    mWindow->RunOnce(10);
  }
  return true;
}

void AppHarness::PressKey(const iplug::igraphics::IKeyPress& key)
{
  // A fatal assertion returns from PressKey, so no key is sent when there is no editor.
  ASSERT_NE(Editor(), nullptr);
  Editor()->OnKeyDown(key);
}

std::string WriteHitFile(const std::string& path)
{
  const int rate = 44100;
  // A quarter second is 11025 frames; the envelope exp(-8t) leaves about 0.8 x 0.135 = 0.11 at the
  // end.
  std::vector<float> tone(static_cast<size_t>(rate / 4));
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<float>(0.8 * std::sin(2.0 * M_PI * 220.0 * i / rate) * std::exp(-8.0 * i / rate));
  EXPECT_TRUE(WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {tone}, rate));
  return path;
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty range, and so an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<Picture> LoadPng(const std::string& path)
{
  Picture picture;
  // Four channels are requested whatever the file holds, so rgba is always width x height x 4
  // bytes; channelsInFile keeps the count the file had.
  unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &picture.channelsInFile, 4);
  if (!data)
    return std::nullopt;
  picture.rgba.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 4);
  stbi_image_free(data);
  return picture;
}

bool WaitForChild(pid_t pid, std::chrono::milliseconds timeout, int* status)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  int ignored = 0;
  // A do/while, so the child is polled at least once even with a zero timeout.
  do
  {
    if (waitpid(pid, status ? status : &ignored, WNOHANG) == pid)
      return true;
    std::this_thread::sleep_for(10ms); // polling the child's end, bounded by timeout
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

const std::vector<ExpectedPixel>& EditorPixels()
{
  // Points of the empty editor that no text, control or state covers.
  static const std::vector<ExpectedPixel> pixels = {
      {350, 5, 14, 21, 14, "header, kColorHeaderBg"},
      {7, 150, 6, 10, 6, "waveform card's edge, kColorWaveformBg"},
      {30, 540, 34, 45, 66, "riser card, kColorDarkGrey"},
      {613, 400, 10, 16, 10, "window background between the cards, kColorDark"},
      {640, 540, 34, 45, 66, "hit card, kColorDarkGrey"},
      {350, 600, 14, 21, 14, "footer, kColorHeaderBg"},
  };
  return pixels;
}

void ExpectEditorPicture(const Picture& picture)
{
  // Size is checked first with fatal assertions: At has no bounds check, so the pixel reads below
  // must not run on a smaller picture.
  ASSERT_EQ(picture.width, 1024);
  ASSERT_EQ(picture.height, 620);
  EXPECT_EQ(picture.channelsInFile, 4) << "an RGBA PNG";
  for (const ExpectedPixel& p : EditorPixels())
  {
    const unsigned char* pixel = picture.At(p.x, p.y);
    EXPECT_EQ(pixel[0], p.r) << p.what;
    EXPECT_EQ(pixel[1], p.g) << p.what;
    EXPECT_EQ(pixel[2], p.b) << p.what;
  }
  size_t opaque = 0;
  for (size_t i = 3; i < picture.rgba.size(); i += 4)
    opaque += picture.rgba[i] == 255 ? 1 : 0;
  EXPECT_EQ(opaque, picture.rgba.size() / 4) << "every pixel has alpha 255";
}

bool MatchesEditorPicture(const Picture& picture)
{
  // The same checks as ExpectEditorPicture, but it returns false at the first mismatch instead of
  // recording failures; size comes first for the same bounds reason.
  if (picture.width != 1024 || picture.height != 620 || picture.channelsInFile != 4)
    return false;
  for (const ExpectedPixel& p : EditorPixels())
  {
    const unsigned char* pixel = picture.At(p.x, p.y);
    if (pixel[0] != p.r || pixel[1] != p.g || pixel[2] != p.b)
      return false;
  }
  for (size_t i = 3; i < picture.rgba.size(); i += 4)
    if (picture.rgba[i] != 255)
      return false;
  return true;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds timeout)
{
  ProgramRun run;
  TempDir logFolder;
  const std::string errorLog = logFolder.file("stderr.txt");

  std::vector<std::string> argv = {MOKAN_APP_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argPointers;
  // These pointers point into argv's strings, which stay alive until the spawn.
  for (std::string& a : argv)
    argPointers.push_back(a.data());
  argPointers.push_back(nullptr);

  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
  {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Parent entries whose name env overrides are dropped before env's pairs are appended, so an
    // overridden name is not passed twice.
    if (!env.count(name))
      environment.push_back(entry);
  }
  for (const auto& [name, value] : env)
    environment.push_back(name + "=" + value);
  std::vector<char*> envPointers;
  for (std::string& e : environment)
    envPointers.push_back(e.data());
  envPointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input reads from /dev/null and standard error goes to the log file; standard output
  // is inherited.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn returns the defaults: exitCode -1, no error text and elapsed 0.
  if (spawned != 0)
    return run;

  int status = 0;
  const bool ended = WaitForChild(pid, timeout, &status);
  run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (!ended)
  {
    // SIGKILL, then a blocking waitpid to reap the child; exitCode stays -1, as it also does for a
    // child ended by a signal.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  else if (WIFEXITED(status))
    run.exitCode = WEXITSTATUS(status);
  // Read while logFolder still exists, since it is removed at the end of this function.
  run.standardError = ReadFile(errorLog);
  return run;
}

} // namespace mokan::test
