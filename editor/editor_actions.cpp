/*
 * Builds the callbacks that the editor's controls run, each holding the plug-in's address. Loading
 * from a file takes two steps: the action opens the dialog and passes it the completion from
 * MakeLoadCompletion, which joins the name to the folder through ChosenFilePath before it loads.
 * Drops from the window and from the waveform both go through LoadDroppedFile. That function
 * checks the file type, then either loads the file or reports the loader's error text.
 */
#include "editor/editor_actions.h"

#include "editor/links.h"
#include "engine/sample_loader.h"
#include "framework/core/WDL_String.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/MOKAN.h"

#include <filesystem>

namespace mokan {

using namespace iplug::igraphics;

namespace {

constexpr const char* kLoadExtensions = "wav aif aiff";
constexpr int32_t kPreviewNote = 60;
constexpr int32_t kPreviewVelocity = 100;

// Pushes one record; a full queue drops it without notice. The click
// animates in both cases.
IActionFunction PreviewAction(MOKAN& plug, PreviewCommand command)
{
  // The command is copied into the lambda, so each button press pushes the same record.
  return [plug = &plug, command](IControl* caller) {
    plug->PushPreviewCommand(command);
    DefaultClickActionFunc(caller);
  };
}

} // namespace

void LoadDroppedFile(MOKAN& plug, const char* path)
{
  // A null or empty path returns before the file is checked.
  if (path == nullptr || path[0] == '\0')
    return;
  if (IsSupportedAudioFile(path))
  {
    plug.LoadSampleFromFile(path, false);
    return;
  }
  // An empty error text reaches the plug-in as null rather than as an empty string.
  const std::string error = GetAudioFileLoadError(path);
  plug.ShowUnsupportedFormatError(error.empty() ? nullptr : error.c_str());
}

std::string ChosenFilePath(const char* fileName, const char* folder)
{
  // A null name becomes an empty path. An empty folder is never joined.
  std::filesystem::path path(fileName != nullptr ? fileName : "");
  // Worked example: name "c.wav" with folder "/a/b" gives "/a/b/c.wav". Name "/x/c.wav" has a root
  // directory, so it stays as it is whatever the folder.
  if (!path.has_root_directory() && folder != nullptr && folder[0] != '\0')
    path = std::filesystem::path(folder) / path;
  // lexically_normal works on the text alone. It never touches the file system, so symbolic links
  // are not resolved.
  return path.lexically_normal().string();
}

IActionFunction MakePlayAction(MOKAN& plug)
{
  return PreviewAction(plug, PreviewCommand{kPreviewStart, kPreviewNote, kPreviewVelocity});
}

IActionFunction MakeStopAction(MOKAN& plug)
{
  return PreviewAction(plug, PreviewCommand{kPreviewStop, kPreviewNote, 0});
}

IActionFunction MakeLoadAction(MOKAN& plug)
{
  return [plug = &plug](IControl* caller) {
    // With no caller, or a caller that has no UI, the click does nothing.
    IGraphics* ui = caller != nullptr ? caller->GetUI() : nullptr;
    if (ui == nullptr)
      return;
    // Both strings start empty. The chosen file reaches the completion, not these locals.
    WDL_String fileName;
    WDL_String folder;
    ui->PromptForFile(fileName, folder, EFileAction::Open, kLoadExtensions, MakeLoadCompletion(*plug));
  };
}

IFileDialogCompletionHandlerFunc MakeLoadCompletion(MOKAN& plug)
{
  return [plug = &plug](const WDL_String& fileName, const WDL_String& folder) {
    if (fileName.GetLength() == 0) // cancelled
      return;
    // The extension is not tested here: the dialog offers only WAV and AIFF
    // files, and the load job reports anything else it is given.
    plug->LoadSampleFromFile(ChosenFilePath(fileName.Get(), folder.Get()).c_str(), false);
  };
}

IActionFunction MakeExportAction(MOKAN& plug)
{
  return [plug = &plug](IControl* caller) {
    plug->StartExportFromUI();
    DefaultClickActionFunc(caller);
  };
}

IActionFunction MakeDonateAction()
{
  return [](IControl* caller) {
    // No browser is opened when the caller has no UI.
    if (IGraphics* ui = caller != nullptr ? caller->GetUI() : nullptr)
      ui->OpenURL(SupportPageUrl(), nullptr, nullptr, nullptr);
  };
}

std::function<void(const char*)> MakeWaveformDropFunction(MOKAN& plug)
{
  return [plug = &plug](const char* path) { LoadDroppedFile(*plug, path); };
}

std::function<void(double)> MakeReleaseCommitFunction(MOKAN& plug)
{
  return [plug = &plug](double releaseMs) { plug->CommitRiserRelease(releaseMs); };
}

std::function<void(double, double)> MakeHitPreviewCommitFunction(MOKAN& plug)
{
  return [plug = &plug](double startMs, double endMs) { plug->CommitTrimParameters(startMs, endMs); };
}

} // namespace mokan
