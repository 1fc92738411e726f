// Text between the framework (UTF-8) and VST3 (UTF-16 in fixed arrays).
#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <string>

namespace iplug::vst3 {

// Writes text into dest, which holds capacity UTF-16 units, and always ends
// it with a zero. Text that does not fit is cut before a whole character.
// Invalid UTF-8 bytes become U+FFFD.
void CopyUTF8ToUTF16(const char* text, Steinberg::char16* dest, int capacity);

// The UTF-8 form of a zero-terminated UTF-16 string (at most maxUnits units
// are read). Unpaired surrogates become U+FFFD.
std::string UTF16ToUTF8(const Steinberg::char16* text, int maxUnits);

// Copies ASCII/UTF-8 bytes into a fixed char array, always zero-terminated.
void CopyString(const char* text, char* dest, int capacity);

} // namespace iplug::vst3
