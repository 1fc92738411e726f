// The real-time player: ProcessBlock of 512-frame blocks at 44 100 Hz while
// the riser and the hit both play. The time per sample is reported as
// "per_sample" (seconds, so 5n is 5 ns per sample).
#include "framework/base/HeadlessHost.h"
#include "plugin/MOKAN.h"
#include "tests/plugin/mokan_test_access.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 512;
constexpr int kVoiceFrames = 200000; // both voices play for about 390 blocks

std::vector<float> Tone(int frames, float frequency)
{
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    samples[static_cast<size_t>(i)] = 0.5f * std::sin(6.2831853f * frequency * static_cast<float>(i) / 44100.0f);
  return samples;
}

void BM_ProcessBlockRiserAndHit(benchmark::State& state)
{
  const bool stutter = state.range(0) != 0;
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host(plug);
  host.Reset(44100.0, kBlock);
  plug.GetParam(kParamStutterRate)->Set(stutter ? 8.0 : 0.0);
  plug.GetParam(kParamStutterDepth)->Set(0.7);
  host.ProcessBlock(kBlock); // the settings reach the engine once, before timing

  auto riser = std::make_shared<mokan::RiserData>();
  riser->left = Tone(kVoiceFrames, 220.0f);
  riser->right = Tone(kVoiceFrames, 330.0f);
  riser->sampleRate = 44100.0;
  riser->riserFrames = 1000; // the hit starts 890 frames after the riser
  riser->crossfadeHalfFrames = 110;
  riser->tailFrames = kVoiceFrames - 1000;
  riser->sampleVersion = 1;
  auto hit = std::make_shared<mokan::SampleData>();
  hit->left = Tone(kVoiceFrames, 110.0f);
  hit->right = hit->left;
  hit->sampleRate = 44100.0;
  hit->numChannels = 1;
  MOKANTestAccess::SetPendingSample(plug, hit, 0, kVoiceFrames, 1);
  MOKANTestAccess::PublishRiser(plug, riser);
  host.ProcessBlock(0);

  std::vector<double> left(kBlock);
  std::vector<double> right(kBlock);
  double* outputs[2] = {left.data(), right.data()};
  int64_t block = 0;
  for (auto _ : state)
  {
    if (block++ % 300 == 0)
    {
      plug.PushPreviewCommand({kPreviewStart, 60, 100});
      plug.ProcessBlock(nullptr, outputs, kBlock); // the riser alone for 890 frames
      plug.ProcessBlock(nullptr, outputs, kBlock);
    }
    plug.ProcessBlock(nullptr, outputs, kBlock);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  if (MOKANTestAccess::RiserPos(plug) < 0 || MOKANTestAccess::HitPos(plug) < 0)
    state.SkipWithError("a voice stopped during the run");

  const double samples = static_cast<double>(state.iterations()) * kBlock;
  state.SetItemsProcessed(static_cast<int64_t>(samples));
  state.counters["per_sample"] =
    benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ProcessBlockRiserAndHit)->ArgName("stutter")->Arg(0)->Arg(1);
