/*
 * Builds the factory and class records a VST3 host reads, each from the plug-in's Config. The
 * class ID is two fixed words followed by the maker and plug-in codes. MakeClassInfoW converts the
 * ASCII record made by MakeClassInfo2, so the two forms carry the same ID, flags and texts.
 */
#include "framework/vst3/VST3ClassInfo.h"

#include "framework/vst3/VST3Strings.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstdio>
#include <cstring>

#ifndef MOKAN_VST3_URL
// Used when the build defines no address, as is the e-mail below.
#define MOKAN_VST3_URL ""
#endif
#ifndef MOKAN_VST3_EMAIL
#define MOKAN_VST3_EMAIL ""
#endif

namespace iplug::vst3 {

using namespace Steinberg;

FUID MakeClassID(const Config& config)
{
  return FUID(kClassIdWord1, kClassIdWord2, static_cast<uint32>(config.mfrID), static_cast<uint32>(config.uniqueID));
}

const char* SubCategoriesFor(const Config& config)
{
  return config.plugType == kInstrument ? Vst::PlugType::kInstrumentSynth : Vst::PlugType::kFx;
}

std::string VersionString(const Config& config)
{
  char text[32];
  // The top 16 bits give the major number, the next 8 the minor and the low 8 the patch:
  // 0x00010203 gives "1.2.3".
  std::snprintf(text, sizeof(text), "%d.%d.%d", (config.vendorVersion >> 16) & 0xFFFF,
                (config.vendorVersion >> 8) & 0xFF, config.vendorVersion & 0xFF);
  return text;
}

PFactoryInfo MakeFactoryInfo(const Config& config)
{
  return PFactoryInfo(config.mfrName.c_str(), MOKAN_VST3_URL, MOKAN_VST3_EMAIL, PFactoryInfo::kUnicode);
}

PClassInfo MakeClassInfo(const Config& config)
{
  return PClassInfo(MakeClassID(config).toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass,
                    config.pluginName.c_str());
}

PClassInfo2 MakeClassInfo2(const Config& config)
{
  // An empty vendor: the factory's vendor applies.
  return PClassInfo2(MakeClassID(config).toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass,
                     config.pluginName.c_str(), Vst::kSimpleModeSupported, SubCategoriesFor(config), "",
                     VersionString(config).c_str(), kSDKVersionString);
}

PClassInfoW MakeClassInfoW(const Config& config)
{
  const PClassInfo2 ascii = MakeClassInfo2(config);
  PClassInfoW info;
  // The ID is copied as raw bytes, so both forms report the same class.
  std::memcpy(info.cid, ascii.cid, sizeof(TUID));
  info.cardinality = ascii.cardinality;
  CopyString(ascii.category, info.category, PClassInfo::kCategorySize);
  // The name, vendor and version texts are converted from UTF-8 to UTF-16 within each field's
  // size, while the category and sub-categories stay 8-bit strings. The name comes straight from
  // Config rather than from the ASCII record.
  CopyUTF8ToUTF16(config.pluginName.c_str(), info.name, PClassInfo::kNameSize);
  info.classFlags = ascii.classFlags;
  CopyString(ascii.subCategories, info.subCategories, PClassInfoW::kSubCategoriesSize);
  CopyUTF8ToUTF16(ascii.vendor, info.vendor, PClassInfoW::kVendorSize);
  CopyUTF8ToUTF16(ascii.version, info.version, PClassInfoW::kVersionSize);
  CopyUTF8ToUTF16(ascii.sdkVersion, info.sdkVersion, PClassInfoW::kVersionSize);
  return info;
}

} // namespace iplug::vst3
