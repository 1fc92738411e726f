/*
 * Tests iplug::IParam on a continuous millisecond parameter, a 7-item enumeration, and dB and Hz
 * parameters. It covers how Set constrains values, how values map to and from the 0 to 1
 * normalized range, how values are shown as text and how typed text is read back. Continuous
 * values are clamped to their range but kept between steps, while enumeration values are rounded
 * to an item index.
 */
#include "framework/core/IPlugParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using iplug::IParam;

namespace {

void InitTrim(IParam& param)
{
  // 0 to 30000 ms with default 0, step 1, a linear shape and no automation.
  param.InitDouble("Trim Start", 0.0, 0.0, 30000.0, 1.0, "ms", IParam::kFlagCannotAutomate, "",
                   IParam::ShapeLinear(), iplug::kUnitMilliseconds);
}

void InitLength(IParam& param)
{
  // Seven items make the range 0 to 6; the default index 4 is the item "4".
  param.InitEnum("Riser Length", 4, {"1/4", "1/2", "1", "2", "4", "8", "16"});
}

} // namespace

TEST(Parameter, ContinuousValueIsClampedButNotRoundedToItsStep)
{
  IParam trim;
  InitTrim(trim);
  EXPECT_EQ(trim.Value(), 0.0);
  trim.Set(10.3);
  EXPECT_DOUBLE_EQ(trim.Value(), 10.3) << "the step is display granularity only";
  trim.Set(-5.0);
  EXPECT_EQ(trim.Value(), 0.0);
  trim.Set(40000.0);
  EXPECT_EQ(trim.Value(), 30000.0);
  // Infinity is clamped like any large value, to the maximum.
  trim.Set(std::numeric_limits<double>::infinity());
  EXPECT_EQ(trim.Value(), 30000.0);
  trim.Set(std::nan(""));
  EXPECT_EQ(trim.Value(), 0.0) << "a NaN becomes the default";
  EXPECT_FALSE(trim.GetCanAutomate());
  EXPECT_FALSE(trim.GetStepped());
  EXPECT_EQ(trim.Unit(), iplug::kUnitMilliseconds);
}

TEST(Parameter, EnumerationRoundsToTheNearestItemWithinItsRange)
{
  IParam length;
  InitLength(length);
  EXPECT_EQ(length.Value(), 4.0);
  EXPECT_TRUE(length.GetStepped());
  EXPECT_EQ(length.GetMin(), 0.0);
  EXPECT_EQ(length.GetMax(), 6.0);

  const struct
  {
    double in;
    double out;
  } cases[] = {{9.0, 6.0}, {0.4, 0.0}, {2.5, 3.0}, {-1.0, 0.0}, {5.6, 6.0}};
  for (const auto& c : cases)
  {
    length.Set(c.in);
    EXPECT_EQ(length.Value(), c.out) << c.in;
  }
  EXPECT_STREQ(length.GetDisplayText(0), "1/4");
  // Index 7 is one past the last item, so there is no text.
  EXPECT_EQ(length.GetDisplayText(7), nullptr);
  EXPECT_EQ(length.NDisplayTexts(), 7);
}

TEST(Parameter, NormalisationIsLinearOverTheRangeAndClipped)
{
  IParam volume;
  volume.InitDouble("Riser Volume", 0.0, -60.0, 6.0, 0.1, "dB");
  EXPECT_DOUBLE_EQ(volume.ToNormalized(-60.0), 0.0);
  EXPECT_DOUBLE_EQ(volume.ToNormalized(6.0), 1.0);
  // The range is 66 dB wide, and -27 is 33 dB above -60, half of 66.
  EXPECT_DOUBLE_EQ(volume.ToNormalized(-27.0), 0.5);
  EXPECT_DOUBLE_EQ(volume.ToNormalized(100.0), 1.0) << "constrained before the shape";
  EXPECT_DOUBLE_EQ(volume.FromNormalized(0.5), -27.0);
  EXPECT_DOUBLE_EQ(volume.FromNormalized(-3.0), -60.0);
  // The default of 0 dB is 60 dB above the minimum: 60 / 66.
  EXPECT_DOUBLE_EQ(volume.GetDefault(true), 60.0 / 66.0);

  volume.SetNormalized(0.25);
  // 0.25 * 66 = 16.5 dB above -60 gives -43.5.
  EXPECT_DOUBLE_EQ(volume.Value(), -43.5);
  EXPECT_DOUBLE_EQ(volume.GetNormalized(), 0.25);

  IParam length;
  InitLength(length);
  EXPECT_DOUBLE_EQ(length.FromNormalized(0.5), 3.0);
  EXPECT_DOUBLE_EQ(length.FromNormalized(0.55), 3.0) << "3.3 rounds to item 3";
  EXPECT_DOUBLE_EQ(length.ToNormalized(2.0), 2.0 / 6.0);
}

TEST(Parameter, DisplayTextUsesTheItemOrTheStepsPrecision)
{
  IParam rate;
  rate.InitDouble("Stutter Rate", 0.0, 0.0, 30.0, 0.1, "Hz");
  rate.Set(12.345);
  WDL_String text;
  rate.GetDisplay(text);
  // The step of 0.1 gives one decimal, so 12.345 shows as 12.3.
  EXPECT_STREQ(text.Get(), "12.3");
  rate.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "12.3 Hz");

  IParam length;
  InitLength(length);
  length.GetDisplay(text);
  EXPECT_STREQ(text.Get(), "4");
  // A value of 0 selects item 0, whose text is "1/4".
  length.GetDisplay(0.0, true, text);
  EXPECT_STREQ(text.Get(), "1/4");
}

TEST(Parameter, TypedTextIsReadOnlyWhenItMakesSense)
{
  IParam trim;
  InitTrim(trim);
  double value = -1.0;
  EXPECT_TRUE(trim.StringToValue(" 250 ", value));
  EXPECT_EQ(value, 250.0);
  // A trailing unit matching the parameter's label is accepted, while "12 Hz" below is not.
  EXPECT_TRUE(trim.StringToValue("12.5 ms", value));
  EXPECT_EQ(value, 12.5);
  EXPECT_TRUE(trim.StringToValue("99999", value));
  EXPECT_EQ(value, 30000.0) << "numbers are constrained";

  value = -1.0;
  for (const char* bad : {"", "abc", "12 Hz", "nan", "inf"})
    EXPECT_FALSE(trim.StringToValue(bad, value)) << bad;
  EXPECT_EQ(value, -1.0);

  IParam length;
  InitLength(length);
  // "1/2" is item 1, so the value read is its index.
  EXPECT_TRUE(length.StringToValue("1/2", value));
  EXPECT_EQ(value, 1.0);
  EXPECT_FALSE(length.StringToValue("3", value)) << "an enumeration accepts only its item texts";
  EXPECT_FALSE(length.StringToValue("0.5", value));
}
