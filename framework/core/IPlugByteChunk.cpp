/*
 * Appends raw bytes, length-prefixed strings and other chunks. Reads them back with bounds checks
 * that return -1 rather than read past the end.
 */
#include "framework/core/IPlugByteChunk.h"

#include <algorithm>
#include <string>

namespace iplug {

int IByteChunk::PutBytes(const void* data, int n)
{
  if (n > 0 && data != nullptr)
  {
    const auto* bytes = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), bytes, bytes + n);
  }
  return Size();
}

int IByteChunk::GetBytes(void* data, int n, int startPos) const
{
  // Fits rejects a negative startPos, a negative n and any range ending beyond Size.
  if (!Fits(startPos, n))
    return -1;
  // With n of 0, data is not touched and startPos is returned.
  if (n > 0)
    std::memcpy(data, mBytes.data() + startPos, static_cast<size_t>(n));
  return startPos + n;
}

int IByteChunk::PutStr(const char* text)
{
  // A null text writes a length of 0 and no bytes.
  const int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
  Put(&length);
  return PutBytes(text, length);
}

int IByteChunk::GetStr(WDL_String& text, int startPos) const
{
  int32_t length = 0;
  const int bytesPos = Get(&length, startPos);
  // For example, a length of 5 read at bytesPos 4 needs a chunk of at least 9 bytes.
  if (bytesPos < 0 || length < 0 || !Fits(bytesPos, length))
    return -1;
  const char* bytes = reinterpret_cast<const char*>(mBytes.data()) + bytesPos;
  // A zero byte inside cuts the text, but the returned position still skips the full stored
  // length, so the next field stays aligned.
  const size_t textLength = std::find(bytes, bytes + length, '\0') - bytes;
  text.Set(std::string(bytes, textLength).c_str());
  return bytesPos + length;
}

int IByteChunk::PutChunk(const IByteChunk& other)
{
  mBytes.insert(mBytes.end(), other.mBytes.begin(), other.mBytes.end());
  return Size();
}

int IByteChunk::Resize(int newSize)
{
  // A negative size empties the chunk.
  mBytes.resize(static_cast<size_t>(std::max(0, newSize)), 0);
  return Size();
}

} // namespace iplug
