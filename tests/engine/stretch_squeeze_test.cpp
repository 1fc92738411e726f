// Buffers squeezed hard in one pass: the reversed reverb of a hit (the hit
// plus its 5 s of tail) made into a riser of one beat at a fast tempo.
#include "engine/stretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

// A 110 Hz tone over noise at a steady level, different on each channel.
void ToneOverNoise(int frames, std::vector<float>& left, std::vector<float>& right)
{
  left.resize(static_cast<size_t>(frames));
  right.resize(static_cast<size_t>(frames));
  uint32_t seed = 1;
  for (int i = 0; i < frames; ++i)
  {
    seed = seed * 1664525u + 1013904223u;
    const float hiss = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    const float tone = static_cast<float>(std::sin(2.0 * M_PI * 110.0 * i / kRate));
    left[static_cast<size_t>(i)] = 0.3f * tone + 0.15f * hiss;
    right[static_cast<size_t>(i)] = 0.3f * tone - 0.15f * hiss;
  }
}

// With the High quality, Rubber Band 3.1.2's R3 engine squeezing in one pass
// by a ratio between about 0.063 and 0.08 (12.5x to 16x) runs away: peaks of
// 1e12 to 3e38, then inf and NaN, while it prints "MovingMedian: NaN
// encountered", and two equal calls can differ. Through the engine: a 1 s hit
// at 48 kHz, Lush 0.4, a 1-beat riser at 150 to 180 BPM (ratio 0.075 to
// 0.064) gave risers with peaks of 9e21 and more and NaN frames. The stretch
// now plans High passes that squeeze by at most 6x (stretch_passes.cpp).
TEST(StretchSqueezeTest, HighQualitySqueezeBetween12And16TimesStaysBounded)
{
  std::vector<float> left;
  std::vector<float> right;
  ToneOverNoise(static_cast<int>(6 * kRate), left, right);
  for (const double ratio : {0.065, 0.07, 0.075, 0.08})
  {
    SCOPED_TRACE(ratio);
    std::vector<float> outL;
    std::vector<float> outR;
    mokan::stretchBufferStereo(left, right, ratio, outL, outR, kRate, mokan::kStretchQualityHigh);
    ASSERT_EQ(outL.size(), static_cast<size_t>(std::lround(left.size() * ratio)));
    size_t nonFinite = 0;
    float peak = 0.0f;
    for (const std::vector<float>* ch : {&outL, &outR})
      for (const float v : *ch)
      {
        nonFinite += !std::isfinite(v);
        peak = std::isfinite(v) ? std::max(peak, std::fabs(v)) : peak;
      }
    EXPECT_EQ(nonFinite, 0u);
    // The input peaks at 0.45; a stretch may reshape its peaks, not multiply them.
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.1f) << "the squeezed signal keeps its level";
  }
}

} // namespace
