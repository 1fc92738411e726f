/*
 * Writes the head of the saved state (version, path, transition flag) and reads a whole chunk
 * back, checking every length against the chunk size in 64-bit arithmetic before any read. The
 * reader fills a local SavedState and moves it into the caller's only after every check passes, so
 * a rejected chunk leaves the caller's state unchanged.
 */
#include "plugin/state_chunk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace mokan {

void AppendStateChunkHead(iplug::IByteChunk& chunk, const std::string& samplePath, bool beatTailTransition)
{
  const int32_t version = kStateChunkVersion;
  chunk.Put(&version);
  // strlen stops at the first zero byte, so the length written and the bytes written always match
  // even for a path holding a zero.
  const auto pathLength = static_cast<int32_t>(std::strlen(samplePath.c_str()));
  chunk.Put(&pathLength);
  chunk.PutBytes(samplePath.data(), pathLength);
  const int32_t flag = beatTailTransition ? 1 : 0;
  chunk.Put(&flag);
}

namespace {

// Positions are worked out in 64 bits, so no length field can wrap them.
int32_t ReadInt32(const iplug::IByteChunk& chunk, int64_t pos)
{
  int32_t value = 0;
  chunk.Get(&value, static_cast<int>(pos));
  return value;
}

double ReadDouble(const iplug::IByteChunk& chunk, int64_t pos)
{
  double value = 0.0;
  chunk.Get(&value, static_cast<int>(pos));
  return value;
}

} // namespace

int ReadStateChunk(const iplug::IByteChunk& chunk, int startPos, SavedState& state)
{
  const int64_t size = chunk.Size();
  const int64_t start = startPos;
  if (start < 0 || start + 4 > size)
    return -1;

  const int32_t version = ReadInt32(chunk, start);
  if (version != kStateChunkVersion && version != kStateChunkVersion1)
    return -1;

  if (start + 8 > size)
    return -1;
  const int32_t pathLength = ReadInt32(chunk, start + 4);
  if (pathLength < 0)
    return -1;
  const int64_t pathEnd = start + 8 + pathLength;

  SavedState read;
  read.version = version;
  // A version 1 path that runs past the end leaves the path empty; version 2 rejects it below.
  if (pathEnd <= size)
  {
    const char* bytes = reinterpret_cast<const char*>(chunk.GetData()) + start + 8;
    read.samplePath.assign(bytes, std::find(bytes, bytes + pathLength, '\0'));
  }

  int64_t end = pathEnd;
  if (version == kStateChunkVersion)
  {
    if (pathEnd + 4 > size)
      return -1;
    read.beatTailTransition = ReadInt32(chunk, pathEnd) != 0;
    end = pathEnd + 4 + int64_t{8} * kStateChunkVersion2Values;
    if (end > size)
      return -1;
    for (int i = 0; i < kStateChunkVersion2Values; ++i)
      read.values.push_back(ReadDouble(chunk, pathEnd + 4 + int64_t{8} * i));
  }
  else
  {
    read.beatTailTransition = true;
    // For example, 100 bytes after the path give min(12, 12) = 12 values, and 20 bytes give 2
    // values with the last 4 bytes ignored.
    const int64_t count = pathEnd < size ? std::min<int64_t>(kStateChunkVersion1MaxValues, (size - pathEnd) / 8) : 0;
    for (int64_t i = 0; i < count; ++i)
      read.values.push_back(ReadDouble(chunk, pathEnd + 8 * i));
    end = pathEnd + 8 * count;
  }

  // Checked before the cast, so the returned position never wraps.
  if (end > std::numeric_limits<int>::max())
    return -1;
  if (!std::all_of(read.values.begin(), read.values.end(), [](double v) { return std::isfinite(v); }))
    return -1;

  state = std::move(read);
  return static_cast<int>(end);
}

} // namespace mokan
