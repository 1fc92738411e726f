// The product's identity as handed to the plug-in base.
#pragma once

#include "framework/core/IPlugConfig.h"
#include "plugin/version.h"

namespace mokan {

inline constexpr const char* kPluginName = "MOKAN";
inline constexpr const char* kManufacturerName = "Pelmor";
inline constexpr int kVersion = iplug::MakeVersion(kVersionMajor, kVersionMinor, kVersionPatch);
inline constexpr int kPluginCode = iplug::FourCharCode("Tz4k");
inline constexpr int kManufacturerCode = iplug::FourCharCode("PlMr");
inline constexpr int kEditorWidth = 1024;
inline constexpr int kEditorHeight = 620;
inline constexpr int kEditorFps = 60;

// The configuration with nParams parameters.
iplug::Config MakePluginConfig(int nParams);

} // namespace mokan
