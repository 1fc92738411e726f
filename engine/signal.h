// Sample-level helpers around the reverb and the stretch: silence trim,
// linear fades and linear-interpolation resampling. Each channel is its own
// vector; two-channel functions change both in place. Fade gains are computed
// in float as (float)i / (float)m.
#pragma once

#include <vector>

namespace mokan {

// Cuts both channels after the last frame whose level reaches threshold, keeping
// keepFrames frames after it; a signal that never reaches it keeps one frame.
// Channels of different lengths are first zero-extended to the longer one.
void trimTrailingSilenceStereo(std::vector<float>& left, std::vector<float>& right, float threshold,
                               int keepFrames);

// Fades the last min(fadeFrames, length) samples with gains 1, 1 - 1/m, ..., 1/m.
void applyTailFadeOutStereo(std::vector<float>& left, std::vector<float>& right, int fadeFrames);

// Fades [startFrame, endFrame) from full level to exactly 0 at its last sample.
void applyLinearFadeOutRangeStereo(std::vector<float>& left, std::vector<float>& right, int startFrame,
                                   int endFrame);

// Fades both ends of [startFrame, endFrame) from and to exactly 0 over at most
// fadeFrames frames each (never more than half the region).
void applyRegionEdgeFadeStereo(std::vector<float>& left, std::vector<float>& right, int startFrame,
                               int endFrame, int fadeFrames);

// Linear-interpolation resampling; a copy when the rates are unusable or within 0.5 Hz.
std::vector<float> resampleLinear(const std::vector<float>& input, double fromRate, double toRate);

} // namespace mokan

// Fades the first min(fadeFrames, length) samples in from exactly 0.
void applyLinearFadeInStereo(std::vector<float>& left, std::vector<float>& right, int fadeFrames);
