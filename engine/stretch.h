// Time-stretch of a two-channel signal without a change of pitch.
#pragma once

#include "engine/types.h"

#include <vector>

namespace mokan {

// Replaces outL/outR with the input stretched by ratio (output length / input
// length): exactly max(1, lround(n * ratio)) frames, output frame 0 at input
// frame 0. Empty outputs for unusable input (empty or unequal channels, ratio
// <= 0); exact copies when ratio is within 1e-6 of 1. Never throws.
void stretchBufferStereo(const std::vector<float>& inL, const std::vector<float>& inR, double ratio,
                         std::vector<float>& outL, std::vector<float>& outR, double sampleRate,
                         EStretchQuality quality);

} // namespace mokan
