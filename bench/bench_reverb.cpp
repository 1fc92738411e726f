// The matrix reverb alone at Lush 0.4 and 48 kHz: one second of stereo audio,
// the reverb stage of a full render of the 1 s benchmark hit and of a 30 s
// sample (the sample and five seconds of room for its tail), with the
// channels on one thread, on two, and with the feed threads; and one
// channel's delay-line modulation, against the plain loop of std::sin it
// replaces.
#include "bench/bench_support.h"
#include "engine/matrix_verb.h"
#include "engine/reverb.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

// The reverb stage of a full render of a sample (the sample and five seconds
// of room for its tail); state.range(0): the threads the reverb may use (1:
// one, 2: a thread per channel, 4: and their feed threads).
void ReverbStageOfSample(benchmark::State& state, double seconds, bool decaying)
{
  const auto threads = state.range(0) == 1   ? mokan::EReverbThreads::kOne
                       : state.range(0) == 2 ? mokan::EReverbThreads::kTwo
                                             : mokan::EReverbThreads::kWithFeeds;
  constexpr double kRate = 48000.0;
  const auto hit = mokan::bench::MakeHit(kRate, seconds, decaying);
  const size_t frames = hit->left.size() + static_cast<size_t>(5.0 * kRate);
  std::vector<float> inL(hit->left);
  std::vector<float> inR(hit->right);
  inL.resize(frames, 0.0f);
  inR.resize(frames, 0.0f);
  std::vector<float> outL(frames);
  std::vector<float> outR(frames);

  const mokan::AirwindowsReverbEngine engine(threads);
  const mokan::ReverbSettings settings{0.4f};
  for (auto _ : state)
  {
    engine.ProcessStereo(inL.data(), inR.data(), outL.data(), outR.data(), frames, kRate, settings);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}

// The 1 s benchmark hit.
void BM_ReverbStageOfBenchmarkHit(benchmark::State& state)
{
  ReverbStageOfSample(state, 1.0, true);
}

BENCHMARK(BM_ReverbStageOfBenchmarkHit)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 30 s sample, as in the render measured against the stretch tool.
void BM_ReverbStageOfThirtySecondSample(benchmark::State& state)
{
  ReverbStageOfSample(state, 30.0, false);
}

BENCHMARK(BM_ReverbStageOfThirtySecondSample)->ArgName("threads")->Arg(4)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A channel's modulation, 1024 frames a call as the reverb's feed works it
// out. Arg 0: the modulation as the reverb runs it; 1: the plain loop of
// additions and std::sin that gives the same values.
void BM_ReverbModulation(benchmark::State& state)
{
  constexpr size_t kFrames = 1024;
  const mokan::MatrixVerbSetup setup = mokan::ComputeMatrixVerbSetup(mokan::MatrixVerbParamsForLush(0.4f), 48000.0);
  mokan::MatrixVerbModulation modulation(mokan::EMatrixVerbChannel::kLeft);
  std::array<double, mokan::kNumMatrixLines> phases{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
  std::array<double, mokan::kNumMatrixLines> steps{};
  const double rates[mokan::kNumMatrixLines] = {0.003251, 0.002999, 0.002917, 0.002749,
                                                0.002503, 0.002423, 0.002146, 0.002088};
  for (int i = 0; i < mokan::kNumMatrixLines; ++i)
    steps[i] = rates[i] * setup.vibSpeed;
  std::vector<double> offsets(kFrames * mokan::kNumMatrixLines);
  for (auto _ : state)
  {
    if (state.range(0) == 0)
    {
      modulation.Advance(kFrames, setup, offsets.data());
    }
    else
    {
      for (size_t frame = 0; frame < kFrames; ++frame)
      {
        for (int i = 0; i < mokan::kNumMatrixLines; ++i)
        {
          phases[i] += steps[i];
          offsets[frame * mokan::kNumMatrixLines + i] = (std::sin(phases[i]) + 1.0) * setup.vibDepth;
        }
      }
    }
    benchmark::DoNotOptimize(offsets.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames * mokan::kNumMatrixLines));
}

BENCHMARK(BM_ReverbModulation)->ArgName("plain_sin")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
