// The plug-in's parameters: their indices and how they are made.
#pragma once

namespace iplug {
class IEditorDelegate;
}

enum EParams
{
  kParamMasterVolume = 0,
  kParamStutterRate,
  kParamStutterDepth,
  kParamLush,
  kParamRiserLength,
  kParamFadeIn,
  kParamRiserVolume,
  kParamHitVolume,
  kParamDebugStage,
  kParamStretchQuality,
  kParamTrimStart,
  kParamTrimEnd,
  kParamRiserRelease,
  kNumParams
};

namespace mokan {

// Makes the parameters of delegate, which must hold kNumParams, in index order.
void InitPluginParameters(iplug::IEditorDelegate& delegate);

} // namespace mokan
