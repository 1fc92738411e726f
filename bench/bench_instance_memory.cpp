// The memory one plug-in instance holds for a long sample: a 30 s 48 kHz
// stereo sample loaded from a file, rendered into a 16-beat riser at 60 BPM
// and taken up by the player. Not a timing: one iteration, and the counters
// are the instance's live heap (everything allocated since just before the
// instance was made and not freed) and the bytes of audio it must hold: the
// sample, the cached reversed reverb (the region plus its five-second tail)
// and the riser.
//   heap_MB, data_MB (sample_MB + cache_MB + riser_MB), heap_per_data, and
//   after_delete_MB: what is still allocated once the instance is gone and
//   the buffers it handed to the background release are freed.
#include "bench/bench_support.h"
#include "framework/base/HeadlessHost.h"
#include "plugin/MOKAN.h"
#include "tests/engine/processor_test_access.h"
#include "tests/plugin/mokan_test_access.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSixteenBeats = 6; // index of 16 in mokan::kRiserLengthValues

double Megabytes(double bytes) { return bytes / 1.0e6; }

double ChannelBytes(const std::vector<float>& left, const std::vector<float>& right)
{
  return static_cast<double>((left.size() + right.size()) * sizeof(float));
}

// The live heap once it has stopped shrinking: the instance hands its large
// buffers to a thread that frees them in the background, so right after the
// deletion they may still be allocated. Gives up after five seconds.
int64_t SettledLiveHeapBytes()
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int64_t bytes = mokan::bench::LiveHeapBytes();
  int unchanged = 0;
  while (unchanged < 10 && std::chrono::steady_clock::now() < deadline)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int64_t now = mokan::bench::LiveHeapBytes();
    unchanged = now == bytes ? unchanged + 1 : 0;
    bytes = now;
  }
  return bytes;
}

// True once the player has taken up a riser and its hit and nothing renders
// or waits any more; runs blocks and idle ticks meanwhile, as a host would.
bool SettleWithRiser(MOKAN& plug, iplug::HeadlessHost& host)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;)
  {
    host.ProcessBlock(kBlock);
    host.Idle();
    mokan::MokanProcessor& engine = MOKANTestAccess::Engine(plug);
    if (MOKANTestAccess::Riser(plug) != nullptr && MOKANTestAccess::PlaybackSample(plug) != nullptr &&
        !engine.hasPendingRender() && engine.activeWorkerCount() == 0)
      break;
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // What the audio thread let go of is freed on the main thread's ticks.
  host.Idle(4);
  return true;
}

void BM_InstanceHeapThirtySecondSample(benchmark::State& state)
{
  const mokan::test::TempDir dir;
  const std::string path = dir.file("thirty-seconds.wav");
  {
    const auto sample = mokan::bench::MakeHit(kRate, 30.0, false);
    if (!mokan::test::WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {sample->left, sample->right},
                                         static_cast<int>(kRate)))
    {
      state.SkipWithError("could not write the sample file");
      return;
    }
  }

  for (auto _ : state)
  {
    const int64_t before = mokan::bench::LiveHeapBytes();
    double heap = 0.0;
    double sampleBytes = 0.0;
    double cacheBytes = 0.0;
    double riserBytes = 0.0;
    {
      auto plug = std::make_unique<MOKAN>(iplug::InstanceInfo{});
      iplug::HeadlessHost host(*plug);
      host.Reset(kRate, kBlock);
      host.SetTempo(60.0);
      plug->GetParam(kParamRiserLength)->Set(kSixteenBeats);
      plug->LoadSampleFromFile(path.c_str(), false);
      if (!SettleWithRiser(*plug, host))
      {
        state.SkipWithError("no riser was taken up");
        return;
      }
      heap = static_cast<double>(mokan::bench::LiveHeapBytes() - before);

      mokan::MokanProcessor& engine = MOKANTestAccess::Engine(*plug);
      const std::shared_ptr<mokan::SampleData> source = engine.settings().source;
      sampleBytes = ChannelBytes(source->left, source->right);
      const auto [cacheLeft, cacheRight] = mokan::MokanProcessorTestAccess::Cache(engine);
      if (cacheLeft && cacheRight)
        cacheBytes = ChannelBytes(*cacheLeft, *cacheRight);
      const auto riser = MOKANTestAccess::Riser(*plug);
      riserBytes = ChannelBytes(riser->left, riser->right);
    }
    const double afterDelete = static_cast<double>(SettledLiveHeapBytes() - before);

    const double data = sampleBytes + cacheBytes + riserBytes;
    state.counters["heap_MB"] = Megabytes(heap);
    state.counters["sample_MB"] = Megabytes(sampleBytes);
    state.counters["cache_MB"] = Megabytes(cacheBytes);
    state.counters["riser_MB"] = Megabytes(riserBytes);
    state.counters["data_MB"] = Megabytes(data);
    state.counters["heap_per_data"] = heap / data;
    state.counters["after_delete_MB"] = Megabytes(afterDelete);
  }
}
BENCHMARK(BM_InstanceHeapThirtySecondSample)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
