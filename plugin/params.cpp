/*
 * Gives each of the thirteen parameters its name, default, range, step, unit and automation flag;
 * continuous ones share one helper, choices are enums whose value is the index of their text.
 */
#include "plugin/params.h"

#include "framework/core/IPlugEditorDelegate.h"

namespace mokan {

namespace {

using iplug::IParam;

// A continuous parameter as the plug-in makes them: empty group, linear shape.
void InitContinuous(IParam& param, const char* name, double defaultVal, double minVal, double maxVal,
                    double step, const char* label, int flags, iplug::EParamUnit unit)
{
  param.InitDouble(name, defaultVal, minVal, maxVal, step, label, flags, "", IParam::ShapeLinear(), unit);
}

} // namespace

void InitPluginParameters(iplug::IEditorDelegate& delegate)
{
  constexpr int kAutomatable = 0;
  // Given only to the trims and the release, whose changes the plug-in hands to the engine itself
  // (param_commits.cpp).
  constexpr int kNotAutomatable = IParam::kFlagCannotAutomate;
  constexpr auto kCustom = iplug::kUnitCustom;
  constexpr auto kMs = iplug::kUnitMilliseconds;

  // The player divides this by 100, so 100 % is a master gain of 1.0.
  InitContinuous(*delegate.GetParam(kParamMasterVolume), "Master Volume", 100., 0., 100., 0.01, "%", kAutomatable, kCustom);
  // Range 0 to 30 Hz matches the mod-wheel mapping in HandleMidiMsg: controller value 127 gives
  // 127/127*30 = 30 Hz, 64 about 15.1.
  InitContinuous(*delegate.GetParam(kParamStutterRate), "Stutter Rate", 0., 0., 30., 0.1, "Hz", kAutomatable, kCustom);
  InitContinuous(*delegate.GetParam(kParamStutterDepth), "Stutter Depth", 0.5, 0., 1., 0.01, "", kAutomatable, kCustom);
  InitContinuous(*delegate.GetParam(kParamLush), "Lush", 40., 0., 100., 0.1, "%", kAutomatable, kCustom);
  // Default index 4 selects "4"; the player clamps the index and looks its beats up in
  // kRiserLengthValues.
  delegate.GetParam(kParamRiserLength)->InitEnum("Riser Length", 4, {"1/4", "1/2", "1", "2", "4", "8", "16"}, 0, "");
  InitContinuous(*delegate.GetParam(kParamFadeIn), "Fade In", 60., 0., 100., 0.1, "%", kAutomatable, kCustom);
  InitContinuous(*delegate.GetParam(kParamRiserVolume), "Riser Volume", 0., -60., 6., 0.1, "dB", kAutomatable, kCustom);
  InitContinuous(*delegate.GetParam(kParamHitVolume), "Hit Volume", 0., -60., 6., 0.1, "dB", kAutomatable, kCustom);
  delegate.GetParam(kParamDebugStage)->InitEnum("Debug Stage", 0, {"Normal", "Reverbed", "Reversed", "Riser Only"}, 0, "");
  delegate.GetParam(kParamStretchQuality)->InitEnum("Stretch Quality", 0, {"High", "Low"}, 0, "");
  InitContinuous(*delegate.GetParam(kParamTrimStart), "Trim Start", 0., 0., 30000., 1., "ms", kNotAutomatable, kMs);
  InitContinuous(*delegate.GetParam(kParamTrimEnd), "Trim End", 0., 0., 30000., 1., "ms", kNotAutomatable, kMs);
  InitContinuous(*delegate.GetParam(kParamRiserRelease), "Riser Release", 50., 0., 500., 1., "ms", kNotAutomatable, kMs);
}

} // namespace mokan
