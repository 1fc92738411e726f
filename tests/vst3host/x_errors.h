// X errors of the whole process. JUCE installs no X error handler in a
// console program, and Xlib's default one ends the process; this one keeps
// it alive and lets a check count what went wrong.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace vst3host {

struct XErrorRecord
{
  Display* display;
  int errorCode;
  int requestCode;
  unsigned long resource;
};

// Installs the recording handler (once) and calls XInitThreads; call before JUCE starts.
void InstallXErrorRecorder();
// Errors recorded so far.
std::vector<XErrorRecord> RecordedXErrors();
std::string Describe(const XErrorRecord& error);

} // namespace vst3host

namespace vst3host {

// A connection to the X display held until the process ends, so the server
// does not reset itself (and refuse connections meanwhile) when the last
// other client disconnects; the first call waits out a reset left by the
// previous program. Null when no display can be opened.
Display* HoldXConnection();

// Makes the window-manager atoms that JUCE only looks up (and, when they are
// missing, uses as None) exist on the X server. Without a window manager, as
// under Xvfb, JUCE's own property calls would otherwise fail with BadAtom.
// Call before JUCE starts; the connection stays open until the process ends.
void InternWindowManagerAtoms();

} // namespace vst3host
