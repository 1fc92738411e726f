// Test access for the state chunk and export tests: the members they read
// and set, and a save dialog that answers as the test says.
#pragma once

#include "framework/graphics/IGraphicsPlatform.h"
#include "plugin/MOKAN.h"

#include <functional>
#include <memory>
#include <string>

struct MOKANExportTestAccess
{
  static std::shared_ptr<MOKAN::ExportUiState> UiState(MOKAN& plug) { return plug.mExportUiState; }
  static void SetSampleState(MOKAN& plug, int state) { plug.mSampleState.store(state); }
  static int SampleState(MOKAN& plug) { return plug.mSampleState.load(); }
  static void SetLoadedPath(MOKAN& plug, const std::string& path) { plug.mLoadedSamplePath = path; }
  static const std::string& LoadedPath(MOKAN& plug) { return plug.mLoadedSamplePath; }
  static bool BeatTail(MOKAN& plug) { return plug.mBeatTailTransition; }
  static void SetBeatTail(MOKAN& plug, bool beatTail) { plug.mBeatTailTransition = beatTail; }
  static void SetRiserInUse(MOKAN& plug, std::shared_ptr<mokan::RiserData> riser) { plug.mRiser.store(std::move(riser)); }
  static void CompleteDialog(MOKAN& plug, const char* fileName, const char* folder)
  {
    plug.CompleteExportDialog(WDL_String(fileName), WDL_String(folder));
  }
};

namespace mokan_test {

// Replaces the process's file dialog while it lives. Each prompt is
// recorded; answer decides the chosen file name and folder (an empty name
// cancels) and may act as the user would while the dialog is open.
class TestSaveDialog
{
public:
  struct Prompt
  {
    std::string fileName;
    std::string folder;
    iplug::igraphics::EFileAction action;
    std::string extension;
  };
  using Answer = std::function<void(std::string& fileName, std::string& folder)>;

  explicit TestSaveDialog(Answer answer)
    : mSaved(iplug::igraphics::GetGraphicsServices().promptForFile)
  {
    iplug::igraphics::GetGraphicsServices().promptForFile =
        [this, answer = std::move(answer)](WDL_String& fileName, WDL_String& path, iplug::igraphics::EFileAction action,
                                           const char* ext, iplug::igraphics::IFileDialogCompletionHandlerFunc done) {
          ++prompts;
          last = {fileName.Get(), path.Get(), action, ext};
          std::string chosenName = fileName.Get();
          std::string chosenFolder = path.Get();
          answer(chosenName, chosenFolder);
          if (done)
            done(WDL_String(chosenName.c_str()), WDL_String(chosenFolder.c_str()));
        };
  }
  ~TestSaveDialog() { iplug::igraphics::GetGraphicsServices().promptForFile = mSaved; }
  TestSaveDialog(const TestSaveDialog&) = delete;
  TestSaveDialog& operator=(const TestSaveDialog&) = delete;

  int prompts = 0;
  Prompt last{};

private:
  std::function<void(WDL_String&, WDL_String&, iplug::igraphics::EFileAction, const char*,
                     iplug::igraphics::IFileDialogCompletionHandlerFunc)>
      mSaved;
};

} // namespace mokan_test
