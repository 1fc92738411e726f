// The plug-in's state chunk through a host's IBStream.
#pragma once

#include "framework/core/IPlugByteChunk.h"

#include "pluginterfaces/base/ibstream.h"

namespace iplug::vst3 {

// States above this size are refused rather than read into memory.
inline constexpr int kMaxStateBytes = 16 * 1024 * 1024;

// Reads the stream from its current position to its end into chunk. False
// on a read error or when the stream holds more than maxBytes.
bool ReadStream(Steinberg::IBStream* stream, IByteChunk& chunk, int maxBytes = kMaxStateBytes);

// Writes every byte of chunk; false when the stream takes fewer.
bool WriteStream(Steinberg::IBStream* stream, const IByteChunk& chunk);

} // namespace iplug::vst3
