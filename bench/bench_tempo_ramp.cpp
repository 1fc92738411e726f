// The audio thread during a host tempo ramp with a 30 s sample loaded: a new
// tempo every 64-frame block at 48 kHz, each starting a re-stretch while the
// earlier ones still run. Measured per block, paced like a real audio
// callback: the time setBPM takes on the calling thread, and the time of
// the plug-in's ProcessBlock (with riser and hit playing) with and without
// the ramp. One iteration is one ramp of 300 blocks (0.4 s); the engine
// settles between ramps.
//
// Reported (over all blocks of all ramps): max_ms, p99_ms and median_ms of
// one call, and late_blocks, the number of calls per ramp that took longer
// than the 1.333 ms a 64-frame block lasts. "Time" is the sum of the measured
// calls of one ramp.
//
// The riser is 8 beats long: at 4 beats the stretch of the 35 s cache would
// squeeze by 10x to 15x, where the High quality stretch currently runs away
// to NaN (see the stretch squeeze test).
#include "bench/bench_support.h"
#include "engine/processor.h"
#include "framework/base/HeadlessHost.h"
#include "plugin/MOKAN.h"
#include "tests/plugin/mokan_test_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr int kRampBlocks = 300;
constexpr int kRamps = 3;
constexpr double kRiserBeats = 8.0;
constexpr int kRiserLengthIndex = 5; // 8 beats in kRiserLengthValues
constexpr std::chrono::nanoseconds kBlockPeriod{static_cast<long long>(1e9 * kBlock / kRate)};

const std::shared_ptr<mokan::SampleData>& ThirtySecondSample()
{
  static const auto sample = mokan::bench::MakeHit(kRate, 30.0, false);
  return sample;
}

// Tempo of block b of a ramp from 100 to 140 BPM: a change well beyond every tolerance.
double RampTempo(int block)
{
  return 100.0 + 40.0 * block / kRampBlocks;
}

// Durations of the calls measured on the audio thread, in seconds.
class CallTimes
{
public:
  CallTimes() { mSeconds.reserve(kRamps * kRampBlocks); }

  void add(Clock::duration d) { mSeconds.push_back(std::chrono::duration<double>(d).count()); }

  double sumSince(size_t first) const
  {
    double sum = 0.0;
    for (size_t i = first; i < mSeconds.size(); ++i)
      sum += mSeconds[i];
    return sum;
  }

  size_t size() const { return mSeconds.size(); }

  void report(benchmark::State& state, int64_t ramps)
  {
    if (mSeconds.empty())
      return;
    std::vector<double> sorted = mSeconds;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))]; };
    const double blockSeconds = kBlock / kRate;
    state.counters["max_ms"] = sorted.back() * 1e3;
    state.counters["p99_ms"] = at(0.99) * 1e3;
    state.counters["median_ms"] = at(0.5) * 1e3;
    state.counters["late_blocks"] = static_cast<double>(std::count_if(
                                      sorted.begin(), sorted.end(), [&](double s) { return s > blockSeconds; })) /
                                    static_cast<double>(ramps);
  }

private:
  std::vector<double> mSeconds;
};

// The engine's setter on the audio thread: the render thread stretches the
// cache of the 30 s sample (1.68 M frames) while the next calls arrive.
void BM_SetBpmDuringTempoRamp(benchmark::State& state)
{
  mokan::MokanProcessor engine;
  engine.setSampleRate(kRate);
  engine.setRiserLength(kRiserBeats, false);
  engine.setSample(ThirtySecondSample(), 0.0, 0.0);
  mokan::bench::WaitUntilIdle(engine);
  const auto cache = mokan::MokanProcessorTestAccess::Cache(engine).first;
  state.counters["cache_frames"] = static_cast<double>(cache ? cache->size() : 0);

  CallTimes times;
  for (auto _ : state)
  {
    const size_t first = times.size();
    Clock::time_point blockStart = Clock::now();
    for (int b = 0; b < kRampBlocks; ++b)
    {
      const Clock::time_point before = Clock::now();
      engine.setBPM(RampTempo(b), false);
      times.add(Clock::now() - before);
      blockStart += kBlockPeriod;
      std::this_thread::sleep_until(blockStart);
    }
    state.SetIterationTime(times.sumSince(first));
    mokan::bench::WaitUntilIdle(engine);
  }
  times.report(state, state.iterations());
}
BENCHMARK(BM_SetBpmDuringTempoRamp)->Iterations(kRamps)->UseManualTime()->Unit(benchmark::kMillisecond);

// The plug-in's ProcessBlock with riser and hit playing, the engine holding
// the 30 s sample; ramp 1 changes the host tempo every block, ramp 0 keeps it.
void BM_ProcessBlockDuringTempoRamp(benchmark::State& state)
{
  const bool ramp = state.range(0) != 0;
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host(plug);
  host.Reset(kRate, kBlock);
  plug.GetParam(kParamRiserLength)->Set(kRiserLengthIndex);
  host.ProcessBlock(kBlock); // the settings reach the engine once, before timing
  mokan::MokanProcessor& engine = MOKANTestAccess::Engine(plug);
  if (engine.settings().riserLengthBeats != kRiserBeats)
  {
    state.SkipWithError("the riser length did not reach the engine");
    return;
  }
  engine.setSample(ThirtySecondSample(), 0.0, 0.0);
  mokan::bench::WaitUntilIdle(engine);

  // Tones as riser and hit, long enough to play through every ramp.
  constexpr int kVoiceFrames = (kRamps + 1) * kRampBlocks * kBlock;
  auto tone = mokan::bench::MakeHit(kRate, static_cast<double>(kVoiceFrames) / kRate, false);
  auto riser = std::make_shared<mokan::RiserData>();
  riser->left = tone->left;
  riser->right = tone->right;
  riser->sampleRate = kRate;
  riser->riserFrames = kBlock;
  riser->crossfadeHalfFrames = 120;
  riser->tailFrames = kVoiceFrames - kBlock;
  const int version = engine.settings().sampleVersion;
  riser->sampleVersion = version;
  MOKANTestAccess::SetPendingSample(plug, tone, 0, kVoiceFrames, version);
  MOKANTestAccess::PublishRiser(plug, riser);
  host.ProcessBlock(0);
  plug.PushPreviewCommand({kPreviewStart, 60, 100});

  std::vector<double> left(kBlock);
  std::vector<double> right(kBlock);
  double* outputs[2] = {left.data(), right.data()};
  iplug::ITimeInfo timeInfo;
  CallTimes times;
  for (auto _ : state)
  {
    const size_t first = times.size();
    Clock::time_point blockStart = Clock::now();
    for (int b = 0; b < kRampBlocks; ++b)
    {
      timeInfo.mTempo = ramp ? RampTempo(b) : 120.0;
      plug.SetTimeInfo(timeInfo);
      const Clock::time_point before = Clock::now();
      plug.ProcessBlock(nullptr, outputs, kBlock);
      times.add(Clock::now() - before);
      benchmark::DoNotOptimize(left.data());
      blockStart += kBlockPeriod;
      std::this_thread::sleep_until(blockStart);
    }
    state.SetIterationTime(times.sumSince(first));
    mokan::bench::WaitUntilIdle(engine);
  }
  if (MOKANTestAccess::RiserPos(plug) < 0 && MOKANTestAccess::HitPos(plug) < 0)
    state.SkipWithError("the voices stopped during the run");
  times.report(state, state.iterations());
}
BENCHMARK(BM_ProcessBlockDuringTempoRamp)->ArgName("ramp")->Arg(0)->Arg(1)->Iterations(kRamps)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
