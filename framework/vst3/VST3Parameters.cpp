/*
 * Maps plug-in parameters and the two mapped MIDI controllers to VST3 parameter IDs and info. It
 * also converts host normalised values to plain values and text, snapping a value that a
 * single-precision host rounded back onto the held value or the display grid.
 */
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
  // Controller 1 gives 0x10000 + 1 and controller 11 gives 0x10000 + 11; any other controller,
  // such as 7, gives kNoParamId.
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
  // A range of 4 with step 1 gives 4 steps, that is five values; a step of 0 leaves the parameter
  // continuous.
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
  // 127 steps give the 128 values 0..127 of a controller.
  info.stepCount = 127;
  info.defaultNormalizedValue = 0.0;
  info.unitId = kRootUnitId;
  info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsHidden;
}

namespace {

// How far a normalised value may lie from another and still be the same
// value rounded to float: one float step at its size.
double FloatTolerance(double normalized)
{
  // fabs makes negative inputs measure like positive ones. For 0.6 the gap to the next float is
  // about 6e-8, and for 1.0 it is about 1.2e-7.
  const float rounded = static_cast<float>(std::fabs(normalized));
  const float next = std::nextafter(rounded, 2.0f);
  return static_cast<double>(next) - static_cast<double>(rounded);
}

bool StandsFor(const IParam& param, double plain, double normalized, double tolerance)
{
  return std::fabs(param.ToNormalized(plain) - normalized) <= tolerance;
}

} // namespace

double PlainFromHostNormalized(const IParam& param, ParamValue normalized)
{
  // NaN and infinity skip the snapping and go straight to the parameter's own conversion.
  if (!std::isfinite(normalized))
    return param.FromNormalized(normalized);
  const double tolerance = FloatTolerance(normalized);
  const double current = param.Value();
  // The held value is tested first, so a value the host echoes back never moves the parameter.
  if (StandsFor(param, current, normalized, tolerance))
    return current;

  // Example: range 0..100, precision 0, and the host sends 0.6f, about 0.600000024. Plain is about
  // 60.0000024 and rounds to 60, whose normalised 0.6 lies within the tolerance, so 60 is
  // returned.
  const double plain = param.FromNormalized(normalized);
  static constexpr double kPowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
  const int precision = std::clamp(param.GetDisplayPrecision(), 0, 6);
  const double scale = kPowersOfTen[precision];
  // Divided rather than multiplied by the step, so that 603 / 10 gives the
  // double nearest to 60.3.
  double onGrid = param.Constrain(std::round(plain * scale) / scale);
  // round(-0.3) gives -0, which compares equal to 0 and is replaced by +0.
  if (onGrid == 0.0)
    onGrid = 0.0; // not -0
  if (StandsFor(param, onGrid, normalized, tolerance))
    return onGrid;
  return plain;
}

std::string ParameterValueText(const IParam& param, ParamValue normalized)
{
  WDL_String display;
  // The text shows the same snapped value the plug-in reads.
  param.GetDisplay(PlainFromHostNormalized(param, normalized), false, display);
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
  // NaN and negative values give 0, 0.5 gives lround(63.5) = 64, and anything above 1 gives 127.
  if (!(normalized > 0.0))
    return 0;
  return static_cast<int>(std::lround(std::min(normalized, 1.0) * 127.0));
}

} // namespace iplug::vst3
