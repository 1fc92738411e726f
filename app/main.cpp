// The MOKAN standalone application: reads the options, makes the host and its plug-in, opens the
// devices and the main window, and on the way out waits for exports still writing their files.
#include "app/StartupOptions.h"
#include "framework/app/AppMainWindow.h"
#include "framework/app/IPlugAPPHost.h"
#include "framework/platform/PlatformServices.h"
#include "plugin/export_job_registry.h"

#include <chrono>
#include <cstdio>

namespace {

// An export still running when the window closes gets this long to finish its file.
constexpr std::chrono::seconds kExportWaitAtQuit{30};

} // namespace

int main(int argc, char** argv)
{
  const mokan::StartupOptions options = mokan::ParseStartupOptions(argc, argv);

  iplug::igraphics::InstallPlatformServices();
  iplug::InstallCloseOnSignals();

  iplug::IPlugAPPHost* host = iplug::IPlugAPPHost::Create();
  if (options.screenshotPath.GetLength() > 0)
  {
    host->mScreenshotPath.Set(options.screenshotPath.Get());
    host->mNoIO = true;
  }
  else if (options.noIO)
  {
    host->mNoIO = true;
  }
  host->Init();
  host->TryToChangeAudio();

  // The window's destruction deletes the host; if the window never opened, it is still here.
  const int exitCode = host->RunMainWindow();
  delete iplug::IPlugAPPHost::Instance();

  if (!mokan::WaitForExportJobs(kExportWaitAtQuit))
  {
    std::fprintf(stderr, "MOKAN: an export did not finish in time; its unfinished file is left as a temporary file\n");
    return exitCode != 0 ? exitCode : 1;
  }
  return exitCode;
}
