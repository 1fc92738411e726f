/*
 * Checks that the plug-in hands its identity, channel layout, editor size limits and thirteen
 * parameters to the framework base as declared. The identity test reads everything through a
 * base-class pointer, so only what the plug-in passes or overrides can show there. The parameter
 * tests walk two tables, one row per continuous or enumerated parameter. They compare each
 * declared field with what a freshly built instance reports.
 */
#include "framework/core/IPlugParameter.h"
#include "plugin/MOKAN.h"
#include "plugin/version.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using iplug::IParam;

TEST(PluginIdentity, ConfigurationHandedToTheBase)
{
  // Held as a unique_ptr to Plugin so every query goes through the base interface, as a host's
  // would.
  std::unique_ptr<iplug::Plugin> plug = std::make_unique<MOKAN>(iplug::InstanceInfo{});
  const iplug::Config& config = plug->GetConfig();
  EXPECT_EQ(config.nParams, 13);
  EXPECT_EQ(config.nPresets, 1);
  EXPECT_EQ(config.channelIOStr, "0-2");
  EXPECT_STREQ(plug->GetPluginName(), "MOKAN");
  EXPECT_STREQ(plug->GetProductName(), "MOKAN");
  EXPECT_STREQ(plug->GetMfrName(), "Pelmor");
  // The version of the project, as the build wrote it.
  EXPECT_EQ(plug->GetPluginVersion(),
            (mokan::kVersionMajor << 16) | (mokan::kVersionMinor << 8) | mokan::kVersionPatch);
  // The string form must match the project's version string too. The number above shifts major by
  // 16 and minor by 8, so 1.2.3 gives 0x010203.
  WDL_String version;
  plug->GetPluginVersionStr(version);
  EXPECT_STREQ(version.Get(), mokan::kVersionString);
  EXPECT_EQ(plug->GetUniqueID(), 0x547A346B) << "'Tz4k'";
  EXPECT_EQ(plug->GetMfrID(), 0x506C4D72) << "'PlMr'";
  EXPECT_EQ(plug->GetLatency(), 0);
  EXPECT_TRUE(plug->DoesMIDIIn());
  EXPECT_FALSE(plug->DoesMIDIOut());
  EXPECT_FALSE(plug->DoesMPE());
  EXPECT_TRUE(plug->DoesStateChunks());
  EXPECT_EQ(plug->GetPluginType(), 1);
  EXPECT_TRUE(plug->HasUI());
  // The default editor is 1024 by 620. The minimum height equals that default, while the width can
  // shrink to 800.
  EXPECT_EQ(config.plugWidth, 1024);
  EXPECT_EQ(config.plugHeight, 620);
  EXPECT_TRUE(config.plugHostResize);
  EXPECT_EQ(config.plugMinWidth, 800);
  EXPECT_EQ(config.plugMaxWidth, 8192);
  EXPECT_EQ(config.plugMinHeight, 620);
  EXPECT_EQ(config.plugMaxHeight, 8192);
  // From the "0-2" channel string: no input channels and two outputs.
  EXPECT_EQ(plug->MaxNChannels(iplug::kInput), 0);
  EXPECT_EQ(plug->MaxNChannels(iplug::kOutput), 2);
}

TEST(PluginIdentity, AcceptsEveryEditorSizeAHostProposes)
{
  // Unlike the base class, which accepts only 0 by 0, this plug-in accepts every proposed size,
  // even 5 by 9000.
  MOKAN plug{iplug::InstanceInfo{}};
  EXPECT_TRUE(plug.OnHostRequestingSupportedViewConfiguration(0, 0));
  EXPECT_TRUE(plug.OnHostRequestingSupportedViewConfiguration(1024, 620));
  EXPECT_TRUE(plug.OnHostRequestingSupportedViewConfiguration(5, 9000));
}

namespace {

// One row per continuous parameter: the expected name, default, range, step, label,
// cannot-automate bit and unit. The bit (0 or 1) is compared with the flags masked to that bit.
struct ContinuousParam
{
  int idx;
  const char* name;
  double def;
  double min;
  double max;
  double step;
  const char* label;
  int flags;
  iplug::EParamUnit unit;
};

// def is the index of the default item in items.
struct EnumParam
{
  int idx;
  const char* name;
  int def;
  std::vector<std::string> items;
};

} // namespace

TEST(PluginParameters, ContinuousParametersAsDeclared)
{
  // Ten continuous rows; with the three enumerations of the next test, that gives the 13
  // parameters asserted below.
  const ContinuousParam table[] = {
    {kParamMasterVolume, "Master Volume", 100, 0, 100, 0.01, "%", 0, iplug::kUnitCustom},
    {kParamStutterRate, "Stutter Rate", 0, 0, 30, 0.1, "Hz", 0, iplug::kUnitCustom},
    {kParamStutterDepth, "Stutter Depth", 0.5, 0, 1, 0.01, "", 0, iplug::kUnitCustom},
    {kParamLush, "Lush", 40, 0, 100, 0.1, "%", 0, iplug::kUnitCustom},
    {kParamFadeIn, "Fade In", 60, 0, 100, 0.1, "%", 0, iplug::kUnitCustom},
    {kParamRiserVolume, "Riser Volume", 0, -60, 6, 0.1, "dB", 0, iplug::kUnitCustom},
    {kParamHitVolume, "Hit Volume", 0, -60, 6, 0.1, "dB", 0, iplug::kUnitCustom},
    {kParamTrimStart, "Trim Start", 0, 0, 30000, 1, "ms", 1, iplug::kUnitMilliseconds},
    {kParamTrimEnd, "Trim End", 0, 0, 30000, 1, "ms", 1, iplug::kUnitMilliseconds},
    {kParamRiserRelease, "Riser Release", 50, 0, 500, 1, "ms", 1, iplug::kUnitMilliseconds},
  };
  MOKAN plug{iplug::InstanceInfo{}};
  // Both the count the plug-in reports and the constant itself must be 13.
  ASSERT_EQ(plug.NParams(), kNumParams);
  ASSERT_EQ(kNumParams, 13);
  for (const ContinuousParam& p : table)
  {
    // Tags each failure with the row's name.
    SCOPED_TRACE(p.name);
    const IParam* param = plug.GetParam(p.idx);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->Type(), IParam::kTypeDouble);
    EXPECT_STREQ(param->GetName(), p.name);
    // A new instance must already hold each default, not only declare it.
    EXPECT_EQ(param->Value(), p.def) << "fresh object holds the default";
    EXPECT_EQ(param->GetDefault(), p.def);
    EXPECT_EQ(param->GetMin(), p.min);
    EXPECT_EQ(param->GetMax(), p.max);
    EXPECT_EQ(param->GetStep(), p.step);
    EXPECT_STREQ(param->GetLabel(), p.label);
    // Trim Start, Trim End and Riser Release are the only rows expecting the cannot-automate bit.
    EXPECT_EQ(param->GetFlags() & IParam::kFlagCannotAutomate, p.flags);
    EXPECT_EQ(param->Unit(), p.unit);
    // No parameter belongs to a group.
    EXPECT_STREQ(param->GetGroup(), "");
  }
}

TEST(PluginParameters, EnumerationsAsDeclared)
{
  // Defaults are item indices: Riser Length's 4 selects "4".
  const EnumParam table[] = {
    {kParamRiserLength, "Riser Length", 4, {"1/4", "1/2", "1", "2", "4", "8", "16"}},
    {kParamDebugStage, "Debug Stage", 0, {"Normal", "Reverbed", "Reversed", "Riser Only"}},
    {kParamStretchQuality, "Stretch Quality", 0, {"High", "Low"}},
  };
  MOKAN plug{iplug::InstanceInfo{}};
  for (const EnumParam& p : table)
  {
    SCOPED_TRACE(p.name);
    const IParam* param = plug.GetParam(p.idx);
    EXPECT_EQ(param->Type(), IParam::kTypeEnum);
    EXPECT_STREQ(param->GetName(), p.name);
    EXPECT_EQ(param->Value(), p.def);
    // Every enumeration can be automated, unlike the millisecond rows above.
    EXPECT_TRUE(param->GetCanAutomate());
    // The counts must match before the texts are compared item by item.
    ASSERT_EQ(param->NDisplayTexts(), static_cast<int>(p.items.size()));
    for (size_t i = 0; i < p.items.size(); ++i)
      EXPECT_EQ(p.items[i], param->GetDisplayText(static_cast<int>(i)));
  }
  // The default index 4 must select 4.0 in the riser-length value table, in line with its display
  // text "4".
  EXPECT_EQ(mokan::kRiserLengthValues[static_cast<size_t>(plug.GetParam(kParamRiserLength)->Int())], 4.0);
}
