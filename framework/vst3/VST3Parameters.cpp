#include "framework/vst3/VST3Parameters.h"

#include "framework/core/WDL_String.h"
#include "framework/vst3/VST3Strings.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace iplug::vst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

ParamID ControllerParamID(int controller)
{
  for (int mapped : kMappedControllers)
    if (mapped == controller)
      return kControllerParamBase + static_cast<ParamID>(controller);
  return kNoParamId;
}

int ControllerSlot(ParamID id)
{
  for (size_t slot = 0; slot < kMappedControllers.size(); ++slot)
    if (id == kControllerParamBase + static_cast<ParamID>(kMappedControllers[slot]))
      return static_cast<int>(slot);
  return -1;
}

void FillParameterInfo(const IParam& param, int paramIdx, ParameterInfo& info)
{
  info = ParameterInfo{};
  info.id = static_cast<ParamID>(paramIdx);
  CopyUTF8ToUTF16(param.GetName(), info.title, 128);
  CopyUTF8ToUTF16(param.GetName(), info.shortTitle, 128);
  CopyUTF8ToUTF16(param.Type() == IParam::kTypeEnum ? "" : param.GetLabel(), info.units, 128);
  info.stepCount = 0;
  if (param.GetStepped() && param.GetStep() > 0.0)
    info.stepCount = static_cast<int32>(std::lround(param.GetRange() / param.GetStep()));
  info.defaultNormalizedValue = param.GetDefault(true);
  info.unitId = kRootUnitId;
  info.flags = ParameterInfo::kNoFlags;
  if (param.GetCanAutomate())
    info.flags |= ParameterInfo::kCanAutomate;
  if (param.Type() == IParam::kTypeEnum)
    info.flags |= ParameterInfo::kIsList;
}

void FillControllerParameterInfo(int slot, ParameterInfo& info)
{
  const int controller = kMappedControllers.at(static_cast<size_t>(slot));
  char title[32];
  std::snprintf(title, sizeof(title), "MIDI CC %d", controller);
  info = ParameterInfo{};
  info.id = kControllerParamBase + static_cast<ParamID>(controller);
  CopyUTF8ToUTF16(title, info.title, 128);
  CopyUTF8ToUTF16(title, info.shortTitle, 128);
  CopyUTF8ToUTF16("", info.units, 128);
  info.stepCount = 127;
  info.defaultNormalizedValue = 0.0;
  info.unitId = kRootUnitId;
  info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsHidden;
}

std::string ParameterValueText(const IParam& param, ParamValue normalized)
{
  WDL_String display;
  param.GetDisplay(normalized, true, display);
  return display.Get();
}

bool ParameterValueFromText(const IParam& param, const std::string& text, ParamValue& normalized)
{
  double value = 0.0;
  if (!param.StringToValue(text.c_str(), value))
    return false;
  normalized = param.ToNormalized(value);
  return true;
}

int ControllerValueFromNormalized(ParamValue normalized)
{
  if (!(normalized > 0.0))
    return 0;
  return static_cast<int>(std::lround(std::min(normalized, 1.0) * 127.0));
}

} // namespace iplug::vst3
