// The layout of the plug-in's saved state inside the framework's chunk:
// version 2 (written) and version 1 (still read). Integers are 32-bit and
// values doubles, all little-endian:
//
//   version 2: version, n, n path bytes, transition flag, 13 values
//   version 1: version, n, n path bytes, up to 12 values
//
// The path is the loaded sample's; only the path is saved, never the audio.
#pragma once

#include "framework/core/IPlugByteChunk.h"

#include <string>
#include <vector>

namespace mokan {

inline constexpr int kStateChunkVersion = 2;
inline constexpr int kStateChunkVersion1 = 1;
// Parameter values in each version.
inline constexpr int kStateChunkVersion2Values = 13;
inline constexpr int kStateChunkVersion1MaxValues = 12;

// What a state chunk holds, read but not yet applied.
struct SavedState
{
  int version = 0;
  std::string samplePath; // cut at its first zero byte; empty when none
  bool beatTailTransition = false;
  std::vector<double> values; // the parameter values present, from index 0
};

// Appends the version, the path (up to its first zero byte) and the
// transition flag; the parameter values follow, written by the caller.
void AppendStateChunkHead(iplug::IByteChunk& chunk, const std::string& samplePath, bool beatTailTransition);

// Reads the state chunk that begins at startPos into state. Returns the
// position just after the last byte read, or -1 when the chunk is rejected:
// a negative start, an unknown version, a length field that does not fit or
// is negative, a version 2 chunk without its flag or all 13 values, any value
// that is not a finite number, or an end position beyond what an int holds.
// A version 1 chunk may carry fewer than 12 values (none at all when its path
// runs past the end; the path end is then returned).
int ReadStateChunk(const iplug::IByteChunk& chunk, int startPos, SavedState& state);

} // namespace mokan
