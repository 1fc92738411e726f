// Reading WAV and AIFF sample files into a SampleData, and the checks the
// editor uses before it asks for a load.
#pragma once

#include "engine/types.h"

#include <string>

namespace mokan {

// Reads an uncompressed WAV (RIFF, RIFX, RF64, Wave64) or AIFF file of at
// most 30 seconds. On failure the result carries the text shown to the user.
// Never throws.
SampleLoadResult LoadSample(const std::string& path);

// True when the path ends in ".wav", ".aif" or ".aiff", in any letter case.
bool IsSupportedAudioFile(const std::string& path);

// The part of the path after its last '/' or '\'; empty when the path ends in one.
std::string ExtractFileName(const std::string& path);

// A quick check of a dropped or chosen file: its name and, when it is a
// regular file, whether it opens and holds an accepted encoding. Reads no
// audio. Returns an empty text when the file may be loaded. Never throws.
std::string GetAudioFileLoadError(const std::string& path);

} // namespace mokan
