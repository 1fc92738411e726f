// Restores arbitrary bytes as the plug-in's saved state. The first byte
// chooses how many bytes of a host's own header precede the state (0 to 3);
// the rest is the chunk. Every call must return without a fault, and a
// rejected chunk must leave the state exactly as it was.
#include "framework/core/IPlugByteChunk.h"
#include "plugin/MOKAN.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char* what)
{
  if (!condition)
  {
    std::fprintf(stderr, "fuzz_unserialize_state: %s\n", what);
    std::abort();
  }
}

// What a rejected restore must not change: the saved state holds the path,
// the transition flag and every parameter value.
iplug::IByteChunk Saved(const MOKAN& plug)
{
  iplug::IByteChunk chunk;
  plug.SerializeState(chunk);
  return chunk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0 || size > (1u << 20))
    return 0;
  const int startPos = data[0] % 4;
  iplug::IByteChunk chunk;
  chunk.PutBytes(data + 1, static_cast<int>(size - 1));

  MOKAN plug{iplug::InstanceInfo{}};
  const iplug::IByteChunk before = Saved(plug);
  const int result = plug.UnserializeState(chunk, startPos);
  if (result < 0)
  {
    Require(Saved(plug).IsEqual(before), "a rejected chunk changed the state");
  }
  else
  {
    Require(result >= startPos + 8, "an accepted state ends before its header");
    for (int i = 0; i < plug.NParams(); ++i)
    {
      const iplug::IParam* param = plug.GetParam(i);
      Require(param->Value() >= param->GetMin() && param->Value() <= param->GetMax(),
              "a restored value lies outside its parameter's range");
    }
  }
  return 0;
}
