// Whole-riser renders through the engine: a 1-second 48 kHz stereo hit at
// Lush 0.4, 4 beats at 120 BPM, with each stretch quality. page_faults counts
// the process's minor page faults per render (fresh buffers touched).
#include "bench/bench_support.h"
#include "engine/processor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void ConfigureEngine(mokan::MokanProcessor& engine, mokan::EStretchQuality quality)
{
  engine.setSampleRate(48000.0);
  engine.setBPM(120.0, false);
  engine.setRiserLength(4.0, false);
  engine.setLush(0.4f);
  engine.setStretchQuality(quality, false);
  mokan::bench::WaitUntilIdle(engine);
}

// Full rebuild: region, reverb with five seconds of tail, silence trim, reverse, stretch, fades.
void BM_FullRender(benchmark::State& state)
{
  const auto quality = static_cast<mokan::EStretchQuality>(state.range(0));
  mokan::MokanProcessor engine;
  ConfigureEngine(engine, quality);
  const auto hit = mokan::bench::MakeHit(48000.0, 1.0, true);
  const int64_t faultsBefore = mokan::bench::ProcessMinorPageFaults();
  for (auto _ : state)
  {
    engine.setSample(hit, 0.0, 0.0);
    mokan::bench::WaitUntilIdle(engine);
    benchmark::DoNotOptimize(engine.consumeRiser());
  }
  state.counters["page_faults"] = benchmark::Counter(
    static_cast<double>(mokan::bench::ProcessMinorPageFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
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
  engine.setSample(mokan::bench::MakeHit(48000.0, 1.0, true), 0.0, 0.0);
  mokan::bench::WaitUntilIdle(engine);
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
