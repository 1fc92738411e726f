#include "framework/vst3/VST3Stream.h"

namespace iplug::vst3 {

using namespace Steinberg;

bool ReadStream(IBStream* stream, IByteChunk& chunk, int maxBytes)
{
  chunk.Clear();
  if (stream == nullptr)
    return false;
  unsigned char buffer[4096];
  for (;;)
  {
    int32 numRead = 0;
    const tresult result = stream->read(buffer, static_cast<int32>(sizeof(buffer)), &numRead);
    if (numRead > 0)
    {
      if (static_cast<int64>(chunk.Size()) + numRead > maxBytes)
        return false;
      chunk.PutBytes(buffer, numRead);
    }
    // Streams differ in how they report their end: no bytes, or a result
    // other than kResultOk. Either ends the state.
    if (result != kResultOk || numRead <= 0)
      return true;
  }
}

bool WriteStream(IBStream* stream, const IByteChunk& chunk)
{
  if (stream == nullptr)
    return false;
  int32 written = 0;
  if (chunk.Size() == 0)
    return true;
  if (stream->write(const_cast<uint8_t*>(chunk.GetData()), chunk.Size(), &written) != kResultOk)
    return false;
  return written == chunk.Size();
}

} // namespace iplug::vst3
