// Reading WAV and AIFF sample files into a SampleData, and the checks the
// editor uses before it asks for a load.
#pragma once

#include "engine/cancel_check.h"
#include "engine/types.h"

#include <string>

namespace mokan {

// Reads an uncompressed WAV (RIFF, RIFX, RF64, Wave64) or AIFF file of at
// most 30 seconds. On failure the result carries the text shown to the user.
// Only regular files are read, so nothing can hold the load in an open or a
// read for ever (a pipe, a device, a socket). Rates outside 1 kHz..768 kHz
// and float samples beyond +24 dBFS refuse the file; memory never exceeds what
// 30 seconds at the file's rate need. Never throws.
SampleLoadResult LoadSample(const std::string& path);

// The same, asking cancelled before each piece of about a megabyte it reads;
// a cancelled load fails with a text nobody is meant to see.
SampleLoadResult LoadSample(const std::string& path, const CancelCheck& cancelled);

// True when the path ends in ".wav", ".aif" or ".aiff", in any letter case.
bool IsSupportedAudioFile(const std::string& path);

// The part of the path after its last '/' or '\'; empty when the path ends in one.
std::string ExtractFileName(const std::string& path);

// A quick check of a dropped or chosen file, cheap enough for the UI thread:
// its name, that an existing path is a regular file, and that the file
// starts like a WAV or AIFF container (its first twelve bytes). Everything
// else (encoding, rate, length, a damaged header) is left to LoadSample on
// the load job, as is a path that does not exist, which the load then names.
// Never opens the file with the audio library, whose open of a hostile header
// can take a noticeable time. Returns an empty text when the file may be
// loaded. Never throws.
std::string GetAudioFileLoadError(const std::string& path);

} // namespace mokan
