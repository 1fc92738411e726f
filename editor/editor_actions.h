// What the editor's buttons, its drop areas and its two committing controls
// do: function objects that the layout hands to the controls. Each holds a
// plain pointer to the plug-in object, which outlives every editor, and runs
// on the main thread.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"

#include <functional>
#include <string>

class MOKAN;

namespace mokan {

// The drop rule of the window and of the waveform: a null or empty path does
// nothing; a WAV or AIFF file (by its extension, in any letter case) is
// loaded with fresh trims; any other file is reported as unsupported with
// the loader's text for it, which clears the loaded sample.
void LoadDroppedFile(MOKAN& plug, const char* path);

// The file a dialog answered with: a name without a root directory is taken
// inside folder (when there is one), and the path comes back in its
// lexically normal form ("/a/b/../c.wav" is "/a/c.wav").
std::string ChosenFilePath(const char* fileName, const char* folder);

// The preview buttons: each pushes one play (note 60, velocity 100) or stop
// record for the audio thread, dropped when the queue is full, and then
// animates the click either way.
iplug::igraphics::IActionFunction MakePlayAction(MOKAN& plug);
iplug::igraphics::IActionFunction MakeStopAction(MOKAN& plug);
// "LOAD SAMPLE": opens the file dialog on WAV and AIFF files; the completion
// loads the chosen file with fresh trims, a cancelled dialog does nothing.
iplug::igraphics::IActionFunction MakeLoadAction(MOKAN& plug);
iplug::igraphics::IFileDialogCompletionHandlerFunc MakeLoadCompletion(MOKAN& plug);
// The export button: starts an export (which opens the save dialog), then
// animates the click.
iplug::igraphics::IActionFunction MakeExportAction(MOKAN& plug);
// "DONATE": opens the maker's support page in the browser.
iplug::igraphics::IActionFunction MakeDonateAction();

// A file dropped on the waveform: the drop rule.
std::function<void(const char*)> MakeWaveformDropFunction(MOKAN& plug);
// The release knob's commit, in ms as the knob gives it.
std::function<void(double)> MakeReleaseCommitFunction(MOKAN& plug);
// The hit preview's commit: the start trim and the end trim (the amount cut
// from the end of the sample), in ms as the preview gives them.
std::function<void(double, double)> MakeHitPreviewCommitFunction(MOKAN& plug);

} // namespace mokan
