// Cost of one riser-sized time-stretch: 5 s of stereo at 48 kHz made twice as
// long, once per stretch quality.
#include "engine/stretch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 5 * 48000;

// A decaying chord over light noise: tonal and broadband content, roughly what
// a reversed reverb tail feeds the stretch.
std::vector<float> testChannel(double baseHz, uint32_t seed)
{
  std::vector<float> x(kFrames);
  for (int i = 0; i < kFrames; ++i)
  {
    seed = seed * 1664525u + 1013904223u;
    const double t = i / kRate;
    const double tone = std::sin(2.0 * M_PI * baseHz * t) + 0.5 * std::sin(2.0 * M_PI * baseHz * 1.5 * t);
    const double hiss = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 0.2;
    x[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * std::exp(-t) * tone + hiss);
  }
  return x;
}

void BM_StretchFiveSecondsTimesTwo(benchmark::State& state)
{
  const auto quality = static_cast<mokan::EStretchQuality>(state.range(0));
  const std::vector<float> left = testChannel(220.0, 1);
  const std::vector<float> right = testChannel(330.0, 2);
  std::vector<float> outL, outR;
  for (auto _ : state)
  {
    mokan::stretchBufferStereo(left, right, 2.0, outL, outR, kRate, quality);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
  }
  state.SetLabel(quality == mokan::kStretchQualityLow ? "Low" : "High");
  state.counters["x_realtime"] =
      benchmark::Counter(2.0 * kFrames / kRate * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StretchFiveSecondsTimesTwo)
    ->ArgName("quality")
    ->Arg(mokan::kStretchQualityHigh)
    ->Arg(mokan::kStretchQualityLow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
