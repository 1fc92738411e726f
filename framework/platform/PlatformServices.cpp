/*
 * Installs the Linux window, file dialog and URL services into the graphics layer's service table,
 * and implements the last two. A file prompt returns at once when a dialog owner window and a
 * completion exist; otherwise it polls a zenity dialog until it finishes and then splits the
 * chosen path. Opening a URL rejects empty or option-like URLs before starting the opener
 * detached.
 */
#include "framework/platform/PlatformServices.h"

#include "framework/core/WDL_String.h"
#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/platform/ChildProcess.h"
#include "framework/platform/X11PlatformWindow.h"
#include "framework/platform/ZenityFileDialog.h"

#include <cstdint>
#include <cstdio>
#include <thread>

namespace iplug::igraphics {
namespace {

std::unique_ptr<IPlatformWindow> MakeWindow(IGraphics& graphics, void* parent)
{
  std::string error;
  // The host's parent pointer holds an X window id; it goes through uintptr_t to become the
  // integer id.
  auto window =
      X11PlatformWindow::Create(graphics, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent)), &error);
  // On failure null is returned, after a message on stderr that names the editor by its window
  // title.
  if (!window)
    std::fprintf(stderr, "%s: cannot open the editor window: %s\n", graphics.GetDelegate()->GetWindowTitle().c_str(),
                 error.c_str());
  return window;
}

} // namespace

void InstallPlatformServices()
{
  IGraphicsServices& services = GetGraphicsServices();
  services.makeWindow = MakeWindow;
  services.promptForFile = [](WDL_String& fileName, WDL_String& path, EFileAction action, const char* ext,
                              IFileDialogCompletionHandlerFunc completion) {
    PromptForFileWithZenity(fileName, path, action, ext, std::move(completion));
  };
  services.openURL = [](const char* url) { return OpenURLWithDesktop(url); };
}

bool OpenURLWithDesktop(const char* url, const std::string& program)
{
  // A leading '-' would be read by the opener as an option; the URL is passed as its own argument,
  // never through a shell.
  if (url == nullptr || url[0] == '\0' || url[0] == '-')
    return false;
  return StartDetached({program, url});
}

void PromptForFileWithZenity(WDL_String& fileName, WDL_String& path, EFileAction action, const char* ext,
                             IFileDialogCompletionHandlerFunc completion, const std::string& program)
{
  FileDialogRequest request;
  request.action = action;
  request.fileName = fileName.Get();
  request.folder = path.Get();
  request.extensions = ext ? ext : "";
  request.program = program;

  X11PlatformWindow* owner = X11PlatformWindow::DialogOwner();
  // The owner then delivers the choice later through the callback, which splits it before calling
  // the completion.
  if (owner && completion)
  {
    owner->StartFileDialog(std::move(request), [completion](const std::string& chosen) {
      WDL_String chosenName, chosenFolder;
      SplitChosenPath(chosen, chosenName, chosenFolder);
      completion(chosenName, chosenFolder);
    });
    return;
  }

  // No window to run the dialog alongside, or a caller that wants the answer at once: wait for it.
  std::string chosen;
  ZenityFileDialog dialog(std::move(request), [&chosen](const std::string& result) { chosen = result; });
  // If Start fails, chosen stays empty and is split like any other result; while the dialog runs,
  // the calling thread sleeps in 20 ms steps.
  if (dialog.Start())
    while (!dialog.Poll())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SplitChosenPath(chosen, fileName, path);
  if (completion)
    completion(fileName, path);
}

} // namespace iplug::igraphics
