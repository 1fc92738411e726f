/*
 * Implements how an IParam is set up, constrained, converted to and from 0..1, shown as text and
 * parsed from typed text. Both Init methods set the range, step and display data, then constrain
 * the default and store it as the current value. Every later store goes through Constrain, so the
 * stored value stays in range and on step.
 */
#include "framework/core/IPlugParameter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace iplug {

namespace {

// Decimals needed to show one step (0.01 -> 2, 0.1 -> 1, 1 -> 0), at most 6.
int PrecisionForStep(double step)
{
  int precision = 0;
  double scaled = std::fabs(step);
  // Multiplies by ten until the step is a whole number within a small relative tolerance, e.g.
  // 0.25 -> 2.5 -> 25 gives 2; a step such as 1/3 stops at 6.
  while (precision < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled))
  {
    scaled *= 10.0;
    ++precision;
  }
  return precision;
}

const char* SkipSpace(const char* text)
{
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
    ++text;
  return text;
}

std::string Trimmed(const char* text)
{
  const char* begin = SkipSpace(text);
  const char* end = begin + std::char_traits<char>::length(begin);
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
    --end;
  return std::string(begin, end);
}

} // namespace

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.GetMin() + normalized * param.GetRange();
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  const double range = param.GetRange();
  // A zero range (min equal to max) maps every value to 0 rather than dividing by zero.
  return range > 0.0 ? (value - param.GetMin()) / range : 0.0;
}

IParam::IParam()
  : mShape(std::make_unique<ShapeLinear>())
{
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape,
                        EParamUnit unit, DisplayFunc displayFunc)
{
  mType = kTypeDouble;
  mName = name != nullptr ? name : "";
  mLabel = label != nullptr ? label : "";
  mGroup = group != nullptr ? group : "";
  // Bounds given in reverse order are swapped rather than refused.
  mMin = std::min(minVal, maxVal);
  mMax = std::max(minVal, maxVal);
  // A step of zero or below becomes 0.001, which gives a display precision of 3.
  mStep = step > 0.0 ? step : 0.001;
  mFlags = flags;
  mUnit = unit;
  mShape = shape.Clone();
  mDisplayFunc = std::move(displayFunc);
  mDisplayTexts.clear();
  mDisplayPrecision = PrecisionForStep(mStep);
  mDefault = mMin; // fallback while constraining a NaN default
  mDefault = Constrain(defaultVal);
  // Init also overwrites any earlier current value with the default.
  Set(mDefault);
}

void IParam::InitEnum(const char* name, int defaultIdx, std::initializer_list<const char*> items,
                      int flags, const char* group)
{
  mType = kTypeEnum;
  mName = name != nullptr ? name : "";
  mLabel.clear();
  mGroup = group != nullptr ? group : "";
  mMin = 0.0;
  // An empty item list still gives the single value 0; three items give 0..2.
  mMax = static_cast<double>(std::max<int>(1, static_cast<int>(items.size())) - 1);
  mStep = 1.0;
  mFlags = flags | kFlagStepped;
  mUnit = kUnitCustom;
  mShape = std::make_unique<ShapeLinear>();
  mDisplayFunc = nullptr;
  mDisplayPrecision = 0;
  mDisplayTexts.clear();
  mDefault = mMin;
  // A null item becomes an empty text so later items keep their indices.
  for (const char* item : items)
    mDisplayTexts.emplace_back(item != nullptr ? item : "");
  // An out-of-range index is clamped, e.g. 5 with three items becomes 2.
  mDefault = Constrain(static_cast<double>(defaultIdx));
  Set(mDefault);
}

double IParam::Constrain(double value) const
{
  if (std::isnan(value))
    return mDefault;
  double constrained = std::clamp(value, mMin, mMax);
  if (GetStepped() && mStep > 0.0)
  {
    // Rounds from the minimum, not from zero: min 0.5, step 1, value 2.2 gives 0.5 + round(1.7) =
    // 2.5.
    constrained = mMin + std::round((constrained - mMin) / mStep) * mStep;
    // Rounding can pass the maximum when the range is not a whole number of steps: min 0, max 1,
    // step 0.4, value 1 rounds to 1.2 and is pulled back to 1.
    constrained = std::clamp(constrained, mMin, mMax);
  }
  return constrained;
}

double IParam::ToNormalized(double value) const
{
  return std::clamp(mShape->ValueToNormalized(Constrain(value), *this), 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const
{
  if (std::isnan(normalized))
    return mDefault;
  // The shape only ever sees normalised input within 0..1.
  return Constrain(mShape->NormalizedToValue(std::clamp(normalized, 0.0, 1.0), *this));
}

const char* IParam::GetDisplayText(int idx) const
{
  if (idx < 0 || idx >= NDisplayTexts())
    return nullptr;
  return mDisplayTexts[static_cast<size_t>(idx)].c_str();
}

void IParam::GetDisplay(WDL_String& display, bool withDisplayText) const
{
  GetDisplay(Value(), false, display, withDisplayText);
}

void IParam::GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText) const
{
  const double plain = normalized ? FromNormalized(value) : Constrain(value);
  if (withDisplayText && mType == kTypeEnum)
  {
    // Rounded to the nearest index; when no item exists there, it falls through to the number
    // format.
    const char* text = GetDisplayText(static_cast<int>(std::lround(plain)));
    if (text != nullptr)
    {
      display.Set(text);
      return;
    }
  }
  if (mDisplayFunc)
  {
    mDisplayFunc(plain, display);
    return;
  }
  // Turns -0.0 into 0.0 so zero never prints with a minus sign.
  display.SetFormatted(64, "%.*f", mDisplayPrecision, plain == 0.0 ? 0.0 : plain);
}

void IParam::GetDisplayWithLabel(WDL_String& display, bool withDisplayText) const
{
  GetDisplay(display, withDisplayText);
  // The label is left off when an enumeration's item text is shown.
  if (!mLabel.empty() && !(withDisplayText && mType == kTypeEnum))
  {
    display.Append(" ");
    display.Append(mLabel.c_str());
  }
}

bool IParam::StringToValue(const char* text, double& value) const
{
  if (text == nullptr)
    return false;
  const std::string trimmed = Trimmed(text);
  if (mType == kTypeEnum)
  {
    // Exact, case-sensitive match on the trimmed text; with duplicate items the first index wins.
    for (size_t i = 0; i < mDisplayTexts.size(); ++i)
    {
      if (mDisplayTexts[i] == trimmed)
      {
        value = static_cast<double>(i);
        return true;
      }
    }
    return false;
  }
  if (trimmed.empty())
    return false;
  char* end = nullptr;
  const double parsed = std::strtod(trimmed.c_str(), &end);
  // Rejects text with no leading number, and also infinities, NaN and overflowed values that
  // strtod accepts.
  if (end == trimmed.c_str() || !std::isfinite(parsed))
    return false;
  const std::string rest = Trimmed(end);
  // Trailing text must equal the label, ignoring ASCII case: with label "dB", "-6 db" is accepted
  // and "-6 Hz" is refused.
  if (!rest.empty() && (mLabel.empty() || strcasecmp(rest.c_str(), mLabel.c_str()) != 0))
    return false;
  value = Constrain(parsed);
  return true;
}

} // namespace iplug
