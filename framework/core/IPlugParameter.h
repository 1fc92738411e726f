// One automatable value of a plug-in. The value is atomic so the audio thread,
// the main thread and the host may read and store it without a lock.
#pragma once

#include "framework/core/IPlugConstants.h"
#include "framework/core/WDL_String.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace iplug {

// Unit codes reported to hosts.
enum EParamUnit
{
  kUnitPercentage = 0,
  kUnitSeconds = 1,
  kUnitMilliseconds = 2,
  kUnitSamples = 3,
  kUnitDB = 4,
  kUnitLinearGain = 5,
  kUnitPan = 6,
  kUnitPhase = 7,
  kUnitDegrees = 8,
  kUnitMeters = 9,
  kUnitRate = 10,
  kUnitRatio = 11,
  kUnitFrequency = 12,
  kUnitOctaves = 13,
  kUnitCents = 14,
  kUnitAbsCents = 15,
  kUnitSemitones = 16,
  kUnitMIDINote = 17,
  kUnitMIDICtrlNum = 18,
  kUnitBPM = 19,
  kUnitBeats = 20,
  kUnitCustom = 21
};

class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1 << 0, // the host may not automate this parameter
    kFlagStepped = 1 << 1,        // values are rounded to the step
  };

  // Maps between a value and its normalised 0..1 position.
  struct Shape
  {
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  struct ShapeLinear : Shape
  {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // Writes the display text of a value; replaces the default number format.
  using DisplayFunc = std::function<void(double value, WDL_String& display)>;

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);

  // An enumeration: values 0..n-1, step 1, stepped; the items are the display texts.
  void InitEnum(const char* name, int defaultIdx, std::initializer_list<const char*> items,
                int flags = 0, const char* group = "");

  // Current value (atomic load).
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  int Int() const { return static_cast<int>(Value()); }
  bool Bool() const { return Value() >= 0.5; }

  // Stores Constrain(value) (atomic store). Informs nobody.
  void Set(double value) { mValue.store(Constrain(value), std::memory_order_relaxed); }
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }
  double GetNormalized() const { return ToNormalized(Value()); }

  // Clamps to the range and, for a stepped parameter, rounds to the nearest
  // step from the minimum. A NaN becomes the default value.
  double Constrain(double value) const;
  // clip(shape(Constrain(value)), 0, 1).
  double ToNormalized(double value) const;
  // Constrain(inverse shape(clip(normalized, 0, 1))).
  double FromNormalized(double normalized) const;

  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  // Decimal places shown for a value: enough to show one step.
  int GetDisplayPrecision() const { return mDisplayPrecision; }

  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // Text of item idx, or null when there is none.
  const char* GetDisplayText(int idx) const;

  // Display text of the current value, or of a given value (normalised or not):
  // the item text of an enumeration, else the number with the step's precision.
  void GetDisplay(WDL_String& display, bool withDisplayText = true) const;
  void GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText = true) const;
  // The display text followed by a space and the label, when there is a label.
  void GetDisplayWithLabel(WDL_String& display, bool withDisplayText = true) const;

  // Parses text typed by a user. An enumeration accepts only its item texts;
  // a number may carry a trailing label. Returns false and leaves value
  // unchanged when the text cannot be read; a number read is constrained.
  bool StringToValue(const char* text, double& value) const;

private:
  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mFlags = 0;
  int mDisplayPrecision = 0;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  std::vector<std::string> mDisplayTexts;
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunc;
};

} // namespace iplug
