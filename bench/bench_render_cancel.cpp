// How long a running render holds up the thread that no longer wants it: the
// engine's destructor, or a newer request, which the render thread takes up
// once the overtaken render has stopped.
// The render is the longest there is: a 30-second stereo sample made into a
// 16-beat riser at 60 BPM with High quality, the sample at the host's rate.
// Each case lets the render run for a while and then times only the wait.
#include "bench/bench_support.h"
#include "engine/processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr double kSampleSeconds = 30.0;
constexpr double kNewerRequestRate = 48000.0;

// Starts the long render at the rate and lets it run for the given time.
std::unique_ptr<mokan::MokanProcessor> LongRenderRunningFor(double rate, const std::shared_ptr<mokan::SampleData>& sample,
                                                            std::chrono::microseconds runFor)
{
  auto engine = std::make_unique<mokan::MokanProcessor>();
  engine->setSampleRate(rate);
  engine->setBPM(60.0, false);
  engine->setRiserLength(16.0, false);
  engine->setSample(sample, 0.0, 0.0);
  std::this_thread::sleep_for(runFor);
  return engine;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The 30-second hit at the rate, made once per rate.
std::shared_ptr<mokan::SampleData> HitAt(double rate)
{
  static std::map<double, std::shared_ptr<mokan::SampleData>> hits;
  std::shared_ptr<mokan::SampleData>& hit = hits[rate];
  if (!hit)
    hit = mokan::bench::MakeHit(rate, kSampleSeconds, false);
  return hit;
}

// The whole uncancelled render at the rate, in seconds; measured once per rate.
double WholeRenderSeconds(double rate)
{
  static std::map<double, double> seconds;
  const auto found = seconds.find(rate);
  if (found != seconds.end())
    return found->second;
  const auto start = std::chrono::steady_clock::now();
  auto engine = LongRenderRunningFor(rate, HitAt(rate), std::chrono::microseconds(0));
  mokan::bench::WaitUntilIdle(*engine);
  const double whole = SecondsSince(start);
  seconds[rate] = whole;
  return whole;
}

// Arg: the host and sample rate in Hz. The whole render, uncancelled: what
// the cases below interrupt.
void BM_LongRenderToTheEnd(benchmark::State& state)
{
  const double rate = static_cast<double>(state.range(0));
  const auto sample = HitAt(rate);
  for (auto _ : state)
  {
    auto engine = LongRenderRunningFor(rate, sample, std::chrono::microseconds(0));
    mokan::bench::WaitUntilIdle(*engine);
    benchmark::DoNotOptimize(engine->consumeRiser());
  }
}
BENCHMARK(BM_LongRenderToTheEnd)->ArgName("rate")->Arg(44100)->Arg(192000)->Arg(768000)->Iterations(1)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// Args: the host and sample rate in Hz, and where in the render the engine is
// destroyed, in per mille of the whole uncancelled render's time at that
// rate. Each row times one destruction; worst_ms is the longest wait of
// every row of that rate so far.
void BM_DestroyDuringRender(benchmark::State& state)
{
  static std::map<double, double> worstByRate;
  const double rate = static_cast<double>(state.range(0));
  const auto sample = HitAt(rate);
  const auto runFor = std::chrono::microseconds(
      static_cast<long long>(WholeRenderSeconds(rate) * 1e6 * static_cast<double>(state.range(1)) / 1000.0));
  double& worst = worstByRate[rate];
  for (auto _ : state)
  {
    auto engine = LongRenderRunningFor(rate, sample, runFor);
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    const double wait = SecondsSince(start);
    state.SetIterationTime(wait);
    worst = std::max(worst, wait);
  }
  state.counters["render_ms"] = WholeRenderSeconds(rate) * 1000.0;
  state.counters["worst_ms"] = worst * 1000.0;
}

// Every rate at points across the whole render: the region and the reverb
// at the start, the silence trim, the reversal and the cache copy in the
// middle, the stretch and the fades after it.
void DestroyPoints(benchmark::internal::Benchmark* b)
{
  for (const int64_t rate : {44100, 192000})
  {
    for (const int64_t perMille : {1, 10, 25, 50, 75, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650,
                                   700, 750, 800, 850, 900, 950, 980})
      b->Args({rate, perMille});
  }
  // Fewer points where the whole render takes minutes.
  for (const int64_t perMille : {1, 10, 25, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 980})
    b->Args({768000, perMille});
}
BENCHMARK(BM_DestroyDuringRender)->ArgNames({"rate", "at_permille"})->Apply(DestroyPoints)->Iterations(1)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg: milliseconds the render runs before a newer request (a Lush change,
// which starts a full render of its own) overtakes it; times until the
// overtaken render has stopped and the render thread runs the new request.
void BM_NewerRequestDuringRender(benchmark::State& state)
{
  const auto sample = HitAt(kNewerRequestRate);
  double worst = 0.0;
  for (auto _ : state)
  {
    auto engine = LongRenderRunningFor(kNewerRequestRate, sample, std::chrono::milliseconds(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    engine->setLush(0.6f);
    while (engine->activeWorkerCount() > 1)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double wait = SecondsSince(start);
    state.SetIterationTime(wait);
    worst = std::max(worst, wait);
    state.counters["worst_ms"] = worst * 1000.0;
  }
}
BENCHMARK(BM_NewerRequestDuringRender)->ArgName("after_ms")->Arg(20)->Arg(100)->Arg(200)->Arg(400)->Arg(1000)
    ->Arg(2000)->Arg(3500)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
