/*
 * Builds the plug-in base's configuration for a MIDI-driven instrument with a resizable editor,
 * using the identity constants from config.h; the bundle and app-group IDs are set only when the
 * build defines them.
 */
#include "plugin/config.h"

namespace mokan {

iplug::Config MakePluginConfig(int nParams)
{
  iplug::Config config;
  config.nParams = nParams;
  config.nPresets = 1;
  // Inputs-outputs: no audio input and a stereo output.
  config.channelIOStr = "0-2";
  config.pluginName = kPluginName;
  config.productName = kPluginName;
  config.mfrName = kManufacturerName;
  config.description = "A riser from one sample: load a hit, play a MIDI note.";
  config.vendorVersion = kVersion;
  config.uniqueID = kPluginCode;
  config.mfrID = kManufacturerCode;
  config.latency = 0;
  config.plugDoesMidiIn = true;
  config.plugDoesMidiOut = false;
  config.plugDoesMPE = false;
  config.plugDoesChunks = true;
  config.plugType = iplug::kInstrument;
  config.plugHasUI = true;
  config.plugWidth = kEditorWidth;
  config.plugHeight = kEditorHeight;
  config.plugHostResize = true;
  // The host may resize from 800 by 620, the default height, up to 8192 each way.
  config.plugMinWidth = 800;
  config.plugMaxWidth = 8192;
  config.plugMinHeight = 620;
  config.plugMaxHeight = 8192;
#if defined(MOKAN_BUNDLE_ID)
  config.bundleID = MOKAN_BUNDLE_ID;
#endif
#if defined(MOKAN_APP_GROUP_ID)
  config.appGroupID = MOKAN_APP_GROUP_ID;
#endif
  return config;
}

} // namespace mokan
