/*
 * Implements the version string and the default state format: one double per parameter in index
 * order, with no count or marker. A reader must therefore have the same parameter count as the
 * writer.
 */
#include "framework/core/IPlugPluginBase.h"

#include <vector>

namespace iplug {

IPluginBase::IPluginBase(const Config& config, IEditorDelegate& params)
  : mConfig(config), mParams(params)
{
}

void IPluginBase::GetPluginVersionStr(WDL_String& version) const
{
  const int v = mConfig.vendorVersion;
  // The major number takes bits 16 and above, minor and patch one byte each: 0x00010203 gives
  // "1.2.3".
  version.SetFormatted(32, "%d.%d.%d", (v >> 16) & 0xFFFF, (v >> 8) & 0xFF, v & 0xFF);
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  for (int i = 0; i < mParams.NParams(); ++i)
  {
    const double value = mParams.GetParam(i)->Value();
    chunk.Put(&value);
  }
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  std::vector<double> values(static_cast<size_t>(mParams.NParams()));
  int pos = startPos;
  for (double& value : values)
  {
    pos = chunk.Get(&value, pos);
    if (pos < 0)
      return -1;
  }
  // Values are applied only after every read has succeeded; Set constrains each of them.
  for (int i = 0; i < mParams.NParams(); ++i)
    mParams.GetParam(i)->Set(values[static_cast<size_t>(i)]);
  return pos;
}

} // namespace iplug
