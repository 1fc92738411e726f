// The standalone application in a test: its host, plug-in and main window made in the test
// process with a settings folder of their own, and the window's loop turned by the test until a
// condition holds (bounded). Also the MOKAN program started as a child process.
#pragma once

#include "framework/app/AppMainWindow.h"
#include "framework/app/IPlugAPPHost.h"
#include "plugin/MOKAN.h"
#include "tests/support/scoped_env.h"
#include "tests/support/skip_without_display.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mokan::test {

using namespace std::chrono_literals;

struct AppOptions
{
  bool noIO = true;
  // Written as settings.ini before the host starts, unless empty.
  std::string settingsText;
};

// The application as main() makes it: Create, the options, Init, TryToChangeAudio, and the main
// window after WM_INITDIALOG. Destroying the harness destroys the window (if the test has not)
// and with it the host.
class AppHarness
{
public:
  explicit AppHarness(const AppOptions& options = {});
  ~AppHarness();

  iplug::IPlugAPPHost* Host() const { return iplug::IPlugAPPHost::Instance(); }
  MOKAN& Plug() const { return *static_cast<MOKAN*>(Host()->GetPlug()); }
  HWND Window() { return mWindow->Handle(); }
  iplug::AppMainWindow& MainWindow() { return *mWindow; }
  iplug::igraphics::IGraphics* Editor() const { return mWindow->Editor(); }
  const std::string& SettingsPath() const { return mSettingsPath; }
  TempDir& Folder() { return mFolder; }

  // Turns the loop (posted messages, X events, timers) until done() or the timeout.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s);
  // A key press as the window would deliver it.
  void PressKey(const iplug::igraphics::IKeyPress& key);

private:
  TempDir mFolder;
  std::string mSettingsPath;
  std::unique_ptr<ScopedEnv> mConfigHome;
  std::unique_ptr<iplug::AppMainWindow> mWindow;
};

// A mono WAV file of a short decaying tone: a hit to load.
std::string WriteHitFile(const std::string& path);

// Reads the whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A PNG file decoded to RGBA.
struct Picture
{
  int width = 0;
  int height = 0;
  int channelsInFile = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
std::optional<Picture> LoadPng(const std::string& path);

// Pixels of the editor at known points, as a picture of the window must show them. Extend the
// table in app_test_support.cpp when the editor's controls land.
struct ExpectedPixel
{
  int x;
  int y;
  unsigned char r, g, b;
  const char* what;
};
const std::vector<ExpectedPixel>& EditorPixels();
// A 1024 x 620 RGBA picture of the editor: the table's pixels, and alpha 255 everywhere.
void ExpectEditorPicture(const Picture& picture);
bool MatchesEditorPicture(const Picture& picture);

// The MOKAN program run as a child process with extra environment variables; waits for it at most
// timeout (then kills it). exitCode is -1 when it was killed or did not end.
struct ProgramRun
{
  int exitCode = -1;
  std::string standardError;
  std::chrono::milliseconds elapsed{0};
};
// Waits at most timeout for the child pid to end; true with its wait status in *status when it did.
bool WaitForChild(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr);

ProgramRun RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds timeout = 60s);

} // namespace mokan::test
