// The editor check's look at MOKAN's controls and its file drop.
#pragma once

#include "check_report.h"
#include "juce_host.h"

#include <functional>

// Xlib's types without its macros, which clash with the project's names.
struct _XDisplay;

namespace vst3host {

// With the editor embedded in the host's window at 1024 x 620 and nothing
// loaded: finds each of the 36 tagged controls by what it shows at its place,
// then drops a WAV file on the window by XDND and waits until it is loaded
// and its riser shows. runUntil runs the host's message loop until its
// condition holds, within a generous bound, and says whether it did.
void CheckEditorControlsAndDrop(CheckReport& report, _XDisplay* display, unsigned long pluginWindow, LoadedPlugin& plugin,
                                const std::function<bool(const std::function<bool()>&)>& runUntil);

} // namespace vst3host
