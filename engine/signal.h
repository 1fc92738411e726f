// Sample-level helpers around the reverb and the stretch: silence trim,
// linear fades and linear-interpolation resampling. Each channel is its own
// vector; two-channel functions change both in place. Fade gains are computed
// in float as (float)i / (float)m.
#pragma once

#include "engine/cancel_check.h"

#include <cstddef>
#include <vector>

namespace mokan {

// Cuts both channels after the last frame whose level (the larger of |left| and
// |right|) reaches threshold, keeping keepFrames frames after it as far as the
// signal goes; a signal that never reaches it keeps its first frame. Channels of
// different lengths are first zero-extended to the longer one. A negative
// keepFrames keeps nothing after the loud frame.
void trimTrailingSilenceStereo(std::vector<float>& left, std::vector<float>& right, float threshold,
                               int keepFrames);
// The same, asking cancelled between pieces of its search; false, with the
// channels zero-extended but not cut, once it answers true.
bool trimTrailingSilenceStereo(std::vector<float>& left, std::vector<float>& right, float threshold,
                               int keepFrames, const CancelCheck& cancelled);

// Fades the last m = min(fadeFrames, length) samples of each channel with gains
// 1, 1 - 1/m, ..., 1/m: one step short of silence, so m = 1 changes nothing.
void applyTailFadeOutStereo(std::vector<float>& left, std::vector<float>& right, int fadeFrames);

// Fades [startFrame, endFrame), clipped to each channel, from full level to
// exactly 0 at its last sample; a range of one frame becomes 0. Samples after
// the range are left alone.
void applyLinearFadeOutRangeStereo(std::vector<float>& left, std::vector<float>& right, int startFrame,
                                   int endFrame);

// Fades both ends of [startFrame, endFrame), clipped to each channel, from and
// to exactly 0 over at most fadeFrames frames each, never more than half the
// region. A region of one frame is left alone; with a one-frame fade its first
// and last samples become 0.
void applyRegionEdgeFadeStereo(std::vector<float>& left, std::vector<float>& right, int startFrame,
                               int endFrame, int fadeFrames);

// The value applyRegionEdgeFadeStereo leaves at position index of a region of
// regionFrames frames that held sample, bit for bit, so that a player can
// fade a region's edges as it reads them instead of changing the signal.
// Positions outside the region keep their sample.
float regionEdgeFadedSample(float sample, int index, int regionFrames, int fadeFrames);

// True when every sample of both channels is a finite number.
bool allFiniteStereo(const std::vector<float>& left, const std::vector<float>& right);
// The same, asking cancelled between pieces; false too once it answers true.
bool allFiniteStereo(const std::vector<float>& left, const std::vector<float>& right, const CancelCheck& cancelled);

// Linear-interpolation resampling from fromRate to toRate. The result has
// n / (fromRate / toRate) samples, rounded half away from zero and at least 1;
// the last input sample is held at the end. A copy of input when it is empty,
// when a rate is not a finite positive number, or when the rates differ by
// less than 0.5 Hz. Empty when the result would be longer than an int frame
// count can hold.
std::vector<float> resampleLinear(const std::vector<float>& input, double fromRate, double toRate);
// The same for the count samples at input, the output made a piece at a time
// with a question between two pieces whether it is still wanted; empty once
// cancelled answers true.
std::vector<float> resampleLinear(const float* input, std::size_t count, double fromRate, double toRate,
                                  const CancelCheck& cancelled);

} // namespace mokan

// Fades the first m = min(fadeFrames, length) samples of each channel in from
// exactly 0 to full level at sample m - 1; with m = 1 the first sample becomes 0.
void applyLinearFadeInStereo(std::vector<float>& left, std::vector<float>& right, int fadeFrames);
