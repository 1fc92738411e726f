// What the host checks MOKAN.vst3 against: the plug-in's own identity
// constants and parameter definitions, and the VST3 facts every build must
// show (they are written out here, not taken from the wrapper).
#pragma once

#include "framework/core/IPlugEditorDelegate.h"
#include "plugin/config.h"
#include "plugin/params.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vst3host {

inline constexpr const char* kExpectedCategory = "Audio Module Class";
inline constexpr const char* kExpectedSubCategories = "Instrument|Synth";
inline constexpr const char* kExpectedSDKVersion = "VST 3.8.0";
inline constexpr int kExpectedClassFlags = 2;
inline constexpr int kExpectedCardinality = 0x7FFFFFFF;
inline constexpr int kExpectedFactoryFlags = 16;
inline constexpr int kExpectedParameterCount = 13;

#ifndef MOKAN_VST3_URL
#define MOKAN_VST3_URL ""
#endif
#ifndef MOKAN_VST3_EMAIL
#define MOKAN_VST3_EMAIL ""
#endif
inline constexpr const char* kExpectedURL = MOKAN_VST3_URL;
inline constexpr const char* kExpectedEmail = MOKAN_VST3_EMAIL;

// The class ID: the words 0xF2AEE70D, 0x00DE4F4E, the maker's code and the
// plug-in's code, each stored big-endian (the rule off Windows).
inline std::array<uint8_t, 16> ExpectedClassID()
{
  const uint32_t words[4] = {0xF2AEE70Du, 0x00DE4F4Eu, static_cast<uint32_t>(mokan::kManufacturerCode),
                             static_cast<uint32_t>(mokan::kPluginCode)};
  std::array<uint8_t, 16> bytes{};
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b)
      bytes[static_cast<size_t>(w * 4 + b)] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
  return bytes;
}

// The plug-in's parameters as it defines them.
inline std::unique_ptr<iplug::IEditorDelegate> ExpectedParameters()
{
  auto params = std::make_unique<iplug::IEditorDelegate>(kNumParams);
  mokan::InitPluginParameters(*params);
  return params;
}

} // namespace vst3host
