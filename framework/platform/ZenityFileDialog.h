#pragma once
// File dialogs through zenity, a separate program: a plug-in runs inside a host whose toolkit we do
// not know, so no toolkit is loaded into the process. The dialog runs while the window goes on
// drawing and ticking; its result arrives through Poll on the main loop.

#include "framework/graphics/IGraphicsStructs.h"
#include "framework/platform/ChildProcess.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iplug::igraphics {

struct FileDialogRequest
{
  EFileAction action = EFileAction::Open;
  std::string fileName;   // proposed file name (save dialogs)
  std::string folder;     // folder the dialog starts in; empty: the working folder
  std::string extensions; // space-separated, without dots ("wav aif aiff"); empty: every file
  unsigned long parentWindow = 0; // X window the dialog belongs to, 0 for none
  std::string program = "zenity";
};

// "*.[wW][aA][vV]" for "wav": GTK's filter patterns are case-sensitive, so every letter gets both cases.
std::string CaseInsensitivePattern(std::string_view extension);

// The extensions of a space-separated list that are safe to put into a filter (letters and digits).
std::vector<std::string> SplitExtensions(std::string_view extensions);

// The arguments of the zenity file selection for a request. Save dialogs do not ask zenity to
// confirm overwriting: the name the user types may still get its extension (ApplySaveExtension),
// and it is that final name which is checked.
std::vector<std::string> FileSelectionArguments(const FileDialogRequest& request);

// The arguments of the question asked before an existing file is replaced.
std::vector<std::string> OverwriteQuestionArguments(const std::string& path, const FileDialogRequest& request);

// The name a save dialog's choice is written under: with the extension list's first extension
// written exactly (as given, or all upper case) it stays; any other extension is replaced by the
// first one, and a name without an extension gets it appended ("take" -> "take.wav",
// "take.aiff" -> "take.wav", "take.Wav" -> "take.wav", "take.WAV" stays). Without extensions the
// path is returned unchanged.
std::string ApplySaveExtension(const std::string& path, std::string_view extensions);

// One run of the dialog: the file selection and, for a save over an existing file, the question
// whether to replace it (answering no opens the selection again).
class ZenityFileDialog
{
public:
  // done receives the chosen full path, or an empty string when the user cancelled or zenity
  // could not run.
  ZenityFileDialog(FileDialogRequest request, std::function<void(const std::string& path)> done);

  // Starts zenity; false (after calling done with an empty path) when it cannot be started.
  bool Start();
  // Advances the dialog without blocking; true once done has been called.
  bool Poll();
  bool Finished() const { return mFinished; }

private:
  bool StartSelection();
  void Finish(const std::string& path);
  void OnSelectionEnded();
  void OnQuestionEnded();

  FileDialogRequest mRequest;
  std::function<void(const std::string&)> mDone;
  std::unique_ptr<ChildProcess> mChild;
  bool mAskingOverwrite = false;
  std::string mCandidate;
  bool mFinished = false;
};

// The file name and folder of a chosen path as the graphics layer's completion gets them: the
// full path as the file name and its folder as the path.
void SplitChosenPath(const std::string& fullPath, WDL_String& fileName, WDL_String& folder);

} // namespace iplug::igraphics
