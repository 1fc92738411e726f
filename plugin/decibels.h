// Decibels of the volume parameters to linear gains, as the player, the
// export and the editor's waveform apply them.
#pragma once

#include <cmath>

namespace mokan {

// 10^(dB / 20), worked in single precision.
inline float DecibelsToGain(double decibels) { return std::pow(10.0f, static_cast<float>(decibels) / 20.0f); }

} // namespace mokan
