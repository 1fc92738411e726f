// Rubber Band's command-line tool (Debian package rubberband-cli), run on a
// file as the yardstick for our own stretch.
#pragma once

#include <optional>
#include <string>

namespace mokan::bench {

// The tool's full path when an executable "rubberband" is on PATH.
std::optional<std::string> FindRubberBandTool();

// Runs the tool's R3 engine on inPath, stretched by ratio, into outPath, with
// the short window when shortWindow is true, quietly and without its retry at
// a lower gain when the output clips (our stretch has none). Returns the
// wall-clock seconds the tool took, file reading and writing included, or
// nothing when it could not be started or failed.
std::optional<double> RunRubberBandTool(const std::string& tool, const std::string& inPath,
                                        const std::string& outPath, double ratio, bool shortWindow);

} // namespace mokan::bench
