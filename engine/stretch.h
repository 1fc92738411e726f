// Time-stretch of a two-channel signal without a change of pitch.
#pragma once

#include "engine/cancel_check.h"
#include "engine/types.h"

#include <vector>

namespace mokan {

// Replaces outL/outR with the input stretched by ratio (output length / input
// length): exactly max(1, lround(n * ratio)) frames, output frame 0 at input
// frame 0. Empty outputs for unusable input (empty or unequal channels, a
// sample that is not a finite number, ratio <= 0) and when cancelled answers
// true, which the stretch asks before every block of 1024 input frames; exact
// copies when ratio is within 1e-6 of 1. Never throws.
void stretchBufferStereo(const std::vector<float>& inL, const std::vector<float>& inR, double ratio,
                         std::vector<float>& outL, std::vector<float>& outR, double sampleRate,
                         EStretchQuality quality, const CancelCheck& cancelled = {});

// The signature of stretchBufferStereo, for the engine's stretcher.
using StretchFunction = void (*)(const std::vector<float>& inL, const std::vector<float>& inR, double ratio,
                                 std::vector<float>& outL, std::vector<float>& outR, double sampleRate,
                                 EStretchQuality quality, const CancelCheck& cancelled);

} // namespace mokan
