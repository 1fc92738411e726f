// The host's checks. Each returns an exit code (check_report.h).
#pragma once

#include <string>

namespace vst3host {

// Raw module: exports, factory and class information, instance interfaces.
int RunFactoryCheck(const std::string& bundlePath);
// Through JUCE: identity, buses, the parameters with names, ranges,
// defaults, steps, automation flags and texts, and the MIDI mapping.
int RunParametersCheck(const std::string& bundlePath);
// Through JUCE: state saved from one instance restores into another, twice.
int RunStateCheck(const std::string& bundlePath);
// Through JUCE: a state naming a WAV file loads it and renders a riser; a
// note plays riser and hit, the hit at riserFrames - crossfadeHalfFrames.
int RunPlayCheck(const std::string& bundlePath, bool offline);
// Through JUCE: a one-beat riser of 3 s of decaying noise at 120 BPM plays
// only finite output, in several fresh instances.
int RunNoiseHitCheck(const std::string& bundlePath);
// Through JUCE, no editor: set up at 44.1 kHz, a session naming a 48 kHz hit
// restored, prepared at 48 kHz: the hit plays at its pitch and length and
// its place; automating "Trim Start" changes it while the host only processes.
int RunRateChangeCheck(const std::string& bundlePath);
// Through JUCE, no editor: a preset file loaded the host's way plays its
// sample with its trims.
int RunPresetCheck(const std::string& bundlePath);
// Through JUCE, offline: a restored session rendered at once equals the
// settled render of it, three times in a row (a 0.25 s sample at 4 beats, or
// with longSample a 30 s one at 16 beats).
int RunOfflineAtOnceCheck(const std::string& bundlePath, bool longSample);
// Through JUCE, offline: "Lush" changed in the processing data between two
// notes; the second note plays the riser rendered at the new value.
int RunOfflineLushCheck(const std::string& bundlePath);
// Through JUCE, on an X display: every restored value reads back exactly,
// and opening the editor brings no notice of changed values.
int RunRestoreReadbackCheck(const std::string& bundlePath);
// Through JUCE, on an X display: a measurement (no check) of the process's
// CPU time with the editor closed, shown, hidden by the host and shown again.
int RunEditorCpuMeasure(const std::string& bundlePath, double seconds);
// Through JUCE: controllers 1 and 11 set "Stutter Rate" and "Stutter Depth".
int RunControllersCheck(const std::string& bundlePath);
// Through JUCE, on an X display: the editor opens, resizes within its
// limits, closes and opens again, with no X error.
int RunEditorCheck(const std::string& bundlePath);
// Through JUCE, on an X display (the test module): the idle hook ticks on
// the run loop of the editor's frame and stops with the editor.
int RunIdleCheck(const std::string& bundlePath);
// Raw module, in a process with threads of its own: loading, using and
// unloading it several times leaves no thread and no mapping behind.
int RunReloadCheck(const std::string& bundlePath, int cycles);
// Raw module (the test module), in a process with threads of its own: a
// module job and an export thread still running when the module is left are
// waited for at module exit.
int RunModuleJobsCheck(const std::string& bundlePath, const std::string& markerPath);

} // namespace vst3host
