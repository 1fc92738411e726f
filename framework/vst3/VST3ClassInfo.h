// What the VST3 factory tells a host about the module and its one class:
// the class ID, the category and sub-categories, the flags and the version
// texts, all derived from the plug-in's configuration.
#pragma once

#include "framework/core/IPlugConfig.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <string>

namespace iplug::vst3 {

// The SDK version this wrapper reports in its class information.
inline constexpr const char* kSDKVersionString = "VST 3.8.0";

// The first two of the four words every class ID of this framework is built
// from; the maker's code and the plug-in's code follow.
inline constexpr Steinberg::uint32 kClassIdWord1 = 0xF2AEE70D;
inline constexpr Steinberg::uint32 kClassIdWord2 = 0x00DE4F4E;

// The class ID: the four 32-bit words laid out by the platform's rule
// (big-endian words here; the COM order on Windows).
Steinberg::FUID MakeClassID(const Config& config);

// "Instrument|Synth" for an instrument, "Fx" otherwise.
const char* SubCategoriesFor(const Config& config);

// "major.minor.patch" of Config::vendorVersion.
std::string VersionString(const Config& config);

// The factory's own information: vendor, web address and e-mail address
// (the last two are build settings), Unicode strings.
Steinberg::PFactoryInfo MakeFactoryInfo(const Config& config);

// The class information in its three forms.
Steinberg::PClassInfo MakeClassInfo(const Config& config);
Steinberg::PClassInfo2 MakeClassInfo2(const Config& config);
Steinberg::PClassInfoW MakeClassInfoW(const Config& config);

} // namespace iplug::vst3
