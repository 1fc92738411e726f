// How long a running render holds up the thread that no longer wants it: the
// engine's destructor, or a newer request, which the render thread takes up
// once the overtaken render has stopped.
// The render is the longest there is: a 30-second 48 kHz stereo sample made
// into a 16-beat riser at 60 BPM with High quality. Each case lets the render
// run for a while (the reverb runs for about the first 0.6 s, the stretch
// after it) and then times only the wait.
#include "bench/bench_support.h"
#include "engine/processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr double kRate = 48000.0;

// Starts the long render and lets it run for the case's milliseconds.
std::unique_ptr<mokan::MokanProcessor> LongRenderRunningFor(const benchmark::State& state,
                                                            const std::shared_ptr<mokan::SampleData>& sample)
{
  auto engine = std::make_unique<mokan::MokanProcessor>();
  engine->setSampleRate(kRate);
  engine->setBPM(60.0, false);
  engine->setRiserLength(16.0, false);
  engine->setSample(sample, 0.0, 0.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
  return engine;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Records one wait as the iteration's time and keeps the longest as a counter.
void RecordWait(benchmark::State& state, double seconds, double& worst)
{
  state.SetIterationTime(seconds);
  worst = std::max(worst, seconds);
  state.counters["worst_ms"] = worst * 1000.0;
}

// The whole render, uncancelled: what the cases below interrupt.
void BM_LongRenderToTheEnd(benchmark::State& state)
{
  const auto sample = mokan::bench::MakeHit(kRate, 30.0, false);
  for (auto _ : state)
  {
    auto engine = LongRenderRunningFor(state, sample);
    mokan::bench::WaitUntilIdle(*engine);
    benchmark::DoNotOptimize(engine->consumeRiser());
  }
}
BENCHMARK(BM_LongRenderToTheEnd)->Arg(0)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arg: milliseconds the render runs before the engine is destroyed.
void BM_DestroyDuringRender(benchmark::State& state)
{
  const auto sample = mokan::bench::MakeHit(kRate, 30.0, false);
  double worst = 0.0;
  for (auto _ : state)
  {
    auto engine = LongRenderRunningFor(state, sample);
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    RecordWait(state, SecondsSince(start), worst);
  }
}
BENCHMARK(BM_DestroyDuringRender)->ArgName("after_ms")->Arg(20)->Arg(100)->Arg(200)->Arg(400)->Arg(1000)
    ->Arg(2000)->Arg(3500)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg: milliseconds the render runs before a newer request (a Lush change,
// which starts a full render of its own) overtakes it; times until the
// overtaken render has stopped and the render thread runs the new request.
void BM_NewerRequestDuringRender(benchmark::State& state)
{
  const auto sample = mokan::bench::MakeHit(kRate, 30.0, false);
  double worst = 0.0;
  for (auto _ : state)
  {
    auto engine = LongRenderRunningFor(state, sample);
    const auto start = std::chrono::steady_clock::now();
    engine->setLush(0.6f);
    while (engine->activeWorkerCount() > 1)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    RecordWait(state, SecondsSince(start), worst);
  }
}
BENCHMARK(BM_NewerRequestDuringRender)->ArgName("after_ms")->Arg(20)->Arg(100)->Arg(200)->Arg(400)->Arg(1000)
    ->Arg(2000)->Arg(3500)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
