// Waits for background threads that some part of the program counts itself:
// threads that may outlive the plug-in object that started them (an export
// holding only shared state, for instance) but never the code they run. The
// part that starts such threads adds its wait here; whoever is about to take
// the code away (the VST3 module's exit) runs the waits first.
#pragma once

#include <chrono>
#include <functional>

namespace iplug {

// Adds a wait. It gets the time left and returns true when nothing of its
// kind runs any more. Any thread.
void AddExitWait(std::function<bool(std::chrono::milliseconds)> wait);

// Runs every wait added so far, in the order added, each with what is left
// of timeout. Returns true when every wait succeeded. Any thread.
bool RunExitWaits(std::chrono::milliseconds timeout);

} // namespace iplug
