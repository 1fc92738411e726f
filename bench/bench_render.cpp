// Whole-riser renders through the engine: a 1-second 48 kHz stereo hit at
// Lush 0.4, 4 beats at 120 BPM, with each stretch quality.
#include "engine/processor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

std::shared_ptr<mokan::SampleData> MakeOneSecondHit(double rate)
{
  auto s = std::make_shared<mokan::SampleData>();
  const int frames = static_cast<int>(rate);
  s->left.resize(frames);
  s->right.resize(frames);
  uint32_t noise = 1;
  for (int i = 0; i < frames; ++i)
  {
    noise = noise * 1664525u + 1013904223u;
    const float env = std::exp(-6.0f * i / frames);
    const float tone = std::sin(2.0f * 3.14159265f * 110.0f * i / static_cast<float>(rate));
    const float hiss = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
    s->left[i] = env * (0.6f * tone + 0.3f * hiss);
    s->right[i] = env * (0.6f * tone - 0.3f * hiss);
  }
  s->sampleRate = rate;
  s->numChannels = 2;
  return s;
}

void WaitIdle(mokan::MokanProcessor& engine)
{
  while (engine.mCompletedGeneration.load() != engine.mGeneration.load() || engine.activeWorkerCount() != 0)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void ConfigureEngine(mokan::MokanProcessor& engine, mokan::EStretchQuality quality)
{
  engine.setSampleRate(48000.0);
  engine.setBPM(120.0, false);
  engine.setRiserLength(4.0, false);
  engine.setLush(0.4f);
  engine.setStretchQuality(quality, false);
  WaitIdle(engine);
}

// Full rebuild: region, reverb with five seconds of tail, silence trim, reverse, stretch, fades.
void BM_FullRender(benchmark::State& state)
{
  const auto quality = static_cast<mokan::EStretchQuality>(state.range(0));
  mokan::MokanProcessor engine;
  ConfigureEngine(engine, quality);
  const auto hit = MakeOneSecondHit(48000.0);
  for (auto _ : state)
  {
    engine.setSample(hit, 0.0, 0.0);
    WaitIdle(engine);
    benchmark::DoNotOptimize(engine.consumeRiser());
  }
  state.SetLabel(quality == mokan::kStretchQualityHigh ? "High" : "Low");
}
BENCHMARK(BM_FullRender)->Arg(mokan::kStretchQualityHigh)->Arg(mokan::kStretchQualityLow)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Re-stretch from the cache on the calling thread, as during offline rendering.
void BM_RestretchOnly(benchmark::State& state)
{
  const auto quality = static_cast<mokan::EStretchQuality>(state.range(0));
  mokan::MokanProcessor engine;
  ConfigureEngine(engine, quality);
  engine.setSample(MakeOneSecondHit(48000.0), 0.0, 0.0);
  WaitIdle(engine);
  bool toggle = false;
  for (auto _ : state)
  {
    toggle = !toggle;
    engine.setBPM(toggle ? 121.0 : 120.0, true);
    benchmark::DoNotOptimize(engine.consumeRiser());
  }
  state.SetLabel(quality == mokan::kStretchQualityHigh ? "High" : "Low");
}
BENCHMARK(BM_RestretchOnly)->Arg(mokan::kStretchQualityHigh)->Arg(mokan::kStretchQualityLow)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
