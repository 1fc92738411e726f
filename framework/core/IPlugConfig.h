// The identity and abilities a plug-in hands to its base constructor, and the
// record a host passes when it creates a plug-in.
#pragma once

#include "framework/core/IPlugConstants.h"

#include <string>

namespace iplug {

struct Config
{
  int nParams = 0;
  int nPresets = 0;
  std::string channelIOStr = "0-2"; // "inputs-outputs"
  std::string pluginName;
  std::string productName;
  std::string mfrName;
  std::string description;          // one line on what the plug-in does (the application's About box)
  int vendorVersion = 0;            // major << 16 | minor << 8 | patch
  int uniqueID = 0;                 // four characters, big-endian
  int mfrID = 0;                    // four characters, big-endian
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = false;
  int plugType = kEffect;
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  bool plugHostResize = false;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  std::string bundleID;
  std::string appGroupID;
};

// Per-instance data from whoever creates the plug-in: the standalone host
// passes itself, a plug-in host passes nothing.
struct InstanceInfo
{
  void* pHost = nullptr;
};

// Four characters as a 32-bit big-endian code ('Tz4k' -> 0x547A346B).
constexpr int FourCharCode(const char (&code)[5])
{
  return static_cast<int>((static_cast<unsigned>(static_cast<unsigned char>(code[0])) << 24) |
                          (static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 16) |
                          (static_cast<unsigned>(static_cast<unsigned char>(code[2])) << 8) |
                          static_cast<unsigned>(static_cast<unsigned char>(code[3])));
}

// major.minor.patch as stored in Config::vendorVersion.
constexpr int MakeVersion(int major, int minor, int patch)
{
  return (major << 16) | ((minor & 0xFF) << 8) | (patch & 0xFF);
}

} // namespace iplug
