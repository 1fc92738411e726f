#pragma once
// Plugs the Linux platform into the graphics layer: editor windows (X11 + GLX + NanoVG), file
// dialogs through zenity and URLs through xdg-open. Resources come from the plug-in (its editor
// delegate's lookup).

#include "framework/graphics/IGraphicsStructs.h"

#include <string>

class WDL_String;

namespace iplug::igraphics {

// Installs every service into GetGraphicsServices(). Call once on the main thread before an
// editor opens; calling it again does no harm. Tests may replace single services afterwards.
void InstallPlatformServices();

// The default services, callable on their own.
//
// Opens the URL with xdg-open, started with an argument vector and not waited for. False for an
// empty URL, one that xdg-open would take as an option (a leading '-'), or when the opener cannot
// be started. program replaces xdg-open (tests).
bool OpenURLWithDesktop(const char* url, const std::string& program = "xdg-open");

// Runs the zenity file dialog for the editor window the user last worked in. The completion gets
// the chosen full path as the file name and its folder as the path, or two empty strings when
// the user cancelled. Without a completion the call waits for the dialog and writes the choice
// into fileName and path. program replaces zenity (tests).
void PromptForFileWithZenity(WDL_String& fileName, WDL_String& path, EFileAction action, const char* ext,
                             IFileDialogCompletionHandlerFunc completion, const std::string& program = "zenity");

} // namespace iplug::igraphics
