// What the trim job carries from its hand-over to the engine.
#pragma once

#include "engine/types.h"

#include <memory>

namespace mokan {

// Made on the main thread when sample and trims are handed to the engine;
// the job builds the host-rate hit for exactly these values.
struct TrimRequest
{
  std::shared_ptr<SampleData> source; // the loaded sample; shared with the job
  double trimStartMs = 0.0;           // as handed to the engine
  double trimEndMs = 0.0;
  double hostRate = 0.0;              // the host's sample rate at the hand-over
  int version = 0;                    // the engine's sample version of the hand-over
};

// The edge fades of a hit region, in milliseconds.
inline constexpr double kHitEdgeFadeMs = 5.0;

// The 5 ms edge fade of a hit at sampleRate, in frames.
int HitEdgeFadeFrames(double sampleRate);

} // namespace mokan
