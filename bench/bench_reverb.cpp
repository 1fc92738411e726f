// The matrix reverb alone: one second of 48 kHz stereo audio per iteration at Lush 0.4.
#include "engine/reverb.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_ReverbOneSecond48kStereo(benchmark::State& state)
{
  constexpr double kRate = 48000.0;
  constexpr size_t kFrames = 48000;

  // A decaying noise burst followed by silence, like a short hit with room for its tail.
  std::vector<float> inL(kFrames, 0.0f);
  std::vector<float> inR(kFrames, 0.0f);
  uint32_t noise = 1;
  for (size_t i = 0; i < kFrames / 4; ++i)
  {
    const float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(kFrames / 4);
    noise = noise * 1664525u + 1013904223u;
    inL[i] = envelope * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    noise = noise * 1664525u + 1013904223u;
    inR[i] = envelope * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
  }
  std::vector<float> outL(kFrames);
  std::vector<float> outR(kFrames);

  const mokan::AirwindowsReverbEngine engine;
  const mokan::ReverbSettings settings{0.4f};
  for (auto _ : state)
  {
    engine.ProcessStereo(inL.data(), inR.data(), outL.data(), outR.data(), kFrames, kRate, settings);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames));
}

BENCHMARK(BM_ReverbOneSecond48kStereo)->Unit(benchmark::kMillisecond);

} // namespace
