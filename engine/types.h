// Plain value types shared by the riser engine, the plug-in core and the editor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mokan {

// One sample: loaded from a file, or derived from one (a host-rate playback
// copy or a trimmed slice). Never changed once handed out through a
// shared_ptr; every change builds a new object.
struct SampleData
{
  std::vector<float> left;
  std::vector<float> right;      // same length as left; a mono file fills both
  double sampleRate = 0.0;       // Hz
  int numChannels = 0;           // channel count of the file, capped at 2
  std::string filePath;
  std::string fileName;          // filePath after its last '/' or '\'
};

// A sample is usable for rendering, copying, playing and exporting only when
// it has frames and a positive rate.
inline bool IsValidSample(const SampleData* sample)
{
  return sample != nullptr && !sample->left.empty() && sample->sampleRate > 0.0;
}

struct SampleLoadResult
{
  bool success = false;
  std::string errorMessage;
  SampleData sample;
};

// How the riser ends after its body.
enum ETransitionMode : int32_t
{
  kTransitionFixedRelease = 0, // extended by the release time and faded to zero
  kTransitionBeatTail = 1      // extended by a fraction of a beat, end faded out
};

enum EStretchQuality : int32_t
{
  kStretchQualityHigh = 0,
  kStretchQualityLow = 1
};

// Riser lengths in beats, indexed by the "Riser Length" parameter.
inline constexpr std::array<double, 7> kRiserLengthValues{0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0};

// One rendered riser, published once complete and never changed afterwards.
struct RiserData
{
  std::vector<float> left;
  std::vector<float> right;
  double sampleRate = 0.0;
  int riserFrames = 0;         // body length: riser length in beats at the tempo
  int crossfadeHalfFrames = 0; // the hit starts this many frames before the body ends
  int releaseFrames = 0;       // requested release in frames
  int tailFrames = 0;          // how far the riser extends beyond its body
  int transitionMode = kTransitionFixedRelease;
  int sampleVersion = 0;
};

// A riser is playable, showable and exportable only when it has frames and a
// positive rate.
inline bool IsValidRiser(const RiserData* riser)
{
  return riser != nullptr && !riser->left.empty() && riser->sampleRate > 0.0;
}

// Frame range inside one sample; endFrame is exclusive. {0, 0} means no range.
struct TrimRangeFrames
{
  int startFrame = 0;
  int endFrame = 0;
};

struct ExportRenderConfig
{
  float fadeInFraction = 0.0f; // riser fade-in length as a fraction of riserFrames
  float riserGain = 1.0f;
  float hitGain = 1.0f;
  float masterGain = 1.0f;     // clamped to 0..1 by the mix
};

struct ExportRenderData
{
  std::vector<float> interleaved; // L, R, L, R, ...; 2 * numFrames values
  int sampleRate = 0;
  int numFrames = 0;
};

// The one trim rule: "Trim Start" is cut from the start and "Trim End" from
// the end of a sample of numFrames frames, and the hit keeps at least
// max(1, ceil(minRegionMs * sampleRate / 1000)) frames. When both cuts do not
// fit, the start cut gives way; the end cut keeps priority.
TrimRangeFrames ComputeTrimRangeFrames(int numFrames, double sampleRate, double trimStartMs,
                                       double trimEndMs, double minRegionMs);

// The minimum region every caller passes to ComputeTrimRangeFrames.
inline constexpr double kMinTrimRegionMs = 10.0;

} // namespace mokan
