// What the sample load job carries from its request, and the texts of the
// sample line.
#pragma once

#include "engine/cancel_check.h"
#include "engine/types.h"

#include <functional>
#include <string>

namespace mokan {

// Reads the file a load job was asked for: mokan::LoadSample, which stops
// once cancelled answers true (a newer request, or the plug-in going away).
using SampleFileReader = std::function<SampleLoadResult(const std::string& path, const CancelCheck& cancelled)>;

// Made on the main thread by a load request; owned by its job.
struct SampleLoadRequest
{
  std::string path;
  double trimStartMs = 0.0;  // "Trim Start" when the request was made
  double trimEndMs = 0.0;    // "Trim End" when the request was made
  double hostRate = 0.0;     // the host's sample rate when the request was made
  int number = 0;            // the request's place in the order of load and clear requests
};

inline constexpr const char* kLoadingText = "Loading...";
inline constexpr const char* kNoSampleLoadedText = "No sample loaded";
inline constexpr const char* kUnsupportedFormatText = "Unsupported format";
// The load error when no thread can be started to read the file.
inline constexpr const char* kLoadNotStartedText = "The sample could not be loaded: no thread could be started to read it.";

// The sample line is cut to this many bytes, at a character boundary.
inline constexpr int kSampleLineMaxBytes = 256;

// "name (rate Hz, mono|stereo, seconds s)" for a loaded sample.
std::string FormatSampleLine(const SampleData& sample);
// "Missing: name" for a restored path whose file is not there.
std::string FormatMissingSampleLine(const std::string& path);

} // namespace mokan
