// Probes Rubber Band's offline R3 engine one pass at a time, without the
// wrapper's pass planning, to find the ratios where it misbehaves. For each
// ratio it stretches the same decaying stereo noise twice and prints the
// output length, how many samples are not finite, the peak of the finite
// ones and whether the two runs differ. Use it to measure the limits in
// engine/stretch_passes.cpp again after a library upgrade; reads past the
// library's buffers show under valgrind:
//
//   mokan_stretch_band_probe FRAMES FROM TO STEP QUALITY(0 High, 1 Low)
//   valgrind --error-exitcode=1 mokan_stretch_band_probe 4000 0.07 0.07 1 0
#include "engine/stretch_options.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using RubberBand::RubberBandStretcher;

constexpr int kRate = 48000;
constexpr std::size_t kBlockFrames = 1024;

struct Quiet final : RubberBandStretcher::Logger
{
  void log(const char*) override {}
  void log(const char*, double) override {}
  void log(const char*, double, double) override {}
};

std::vector<float> DecayingNoise(std::size_t frames, uint32_t seed)
{
  std::vector<float> x(frames);
  for (std::size_t i = 0; i < frames; ++i)
  {
    seed = seed * 1664525u + 1013904223u;
    x[i] = static_cast<float>((static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * std::exp(-2.0 * i / kRate));
  }
  return x;
}

// One offline pass in the library's documented form: study everything,
// then process fixed blocks and retrieve what is available after each.
std::vector<float> StretchOnce(const std::vector<float>& left, const std::vector<float>& right, double ratio,
                               mokan::EStretchQuality quality)
{
  const std::size_t frames = left.size();
  RubberBandStretcher stretcher(kRate, 2, std::make_shared<Quiet>(), mokan::RubberBandOptionsForQuality(quality),
                                ratio, 1.0);
  stretcher.setExpectedInputDuration(frames);
  stretcher.setMaxProcessSize(kBlockFrames);
  const float* const all[2] = {left.data(), right.data()};
  stretcher.study(all, frames, true);

  std::vector<float> out;
  std::vector<float> retrievedLeft(kBlockFrames * 64);
  std::vector<float> retrievedRight(kBlockFrames * 64);
  for (std::size_t fed = 0; fed < frames; fed += kBlockFrames)
  {
    const std::size_t length = std::min(kBlockFrames, frames - fed);
    const float* const block[2] = {left.data() + fed, right.data() + fed};
    stretcher.process(block, length, fed + length == frames);
    int available = 0;
    while ((available = stretcher.available()) > 0)
    {
      float* const into[2] = {retrievedLeft.data(), retrievedRight.data()};
      const std::size_t got =
          stretcher.retrieve(into, std::min<std::size_t>(static_cast<std::size_t>(available), retrievedLeft.size()));
      for (std::size_t i = 0; i < got; ++i)
      {
        out.push_back(retrievedLeft[i]);
        out.push_back(retrievedRight[i]);
      }
    }
  }
  return out;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 6)
  {
    std::fprintf(stderr, "usage: %s FRAMES FROM TO STEP QUALITY(0 High, 1 Low)\n", argv[0]);
    return 2;
  }
  const auto frames = static_cast<std::size_t>(std::atol(argv[1]));
  const double from = std::atof(argv[2]);
  const double to = std::atof(argv[3]);
  const double step = std::atof(argv[4]);
  const auto quality = static_cast<mokan::EStretchQuality>(std::atoi(argv[5]));
  if (frames == 0 || !(from > 0.0) || !(step > 0.0))
    return 2;

  const std::vector<float> left = DecayingNoise(frames, 1);
  const std::vector<float> right = DecayingNoise(frames, 2);
  std::printf("frames %zu, quality %s\n", frames, quality == mokan::kStretchQualityLow ? "Low" : "High");
  for (double ratio = from; ratio <= to + 1e-12; ratio += step)
  {
    const std::vector<float> first = StretchOnce(left, right, ratio, quality);
    const std::vector<float> second = StretchOnce(left, right, ratio, quality);
    std::size_t nonFinite = 0;
    float peak = 0.0f;
    for (const float v : first)
    {
      if (std::isfinite(v))
        peak = std::max(peak, std::fabs(v));
      else
        ++nonFinite;
    }
    const bool differs =
        first.size() != second.size() || std::memcmp(first.data(), second.data(), first.size() * sizeof(float)) != 0;
    std::printf("ratio %.6f  frames %zu (expected %ld)  non-finite samples %zu  peak %g  runs differ %s\n", ratio,
                first.size() / 2, std::lround(static_cast<double>(frames) * ratio), nonFinite, peak,
                differs ? "yes" : "no");
  }
  return 0;
}
