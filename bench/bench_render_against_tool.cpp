// Whole-riser renders measured against Rubber Band's command-line tool
// stretching the same region, in the same run: the tool is the floor, since
// the stretch is by far the largest step of a render and the tool does
// nothing but stretch (plus reading and writing its files).
//
// Each round renders the riser through a new engine (full render: region,
// reverb, silence trim, reverse, stretch, fades), runs the stretch call alone
// on the engine's cached reversed buffer, and runs the tool on that buffer
// written to a float WAV file, stretched by the same ratio; which of render
// and tool goes first alternates from round to round. The iteration time is
// the render; the counters, over the rounds:
//   render_ms, stretch_ms, tool_ms, their medians,
//   render_per_tool / stretch_per_tool, the medians of each round's ratio to
//   the tool run beside it (1.00 = as fast as the tool; a burst of other
//   load on the machine then bends both sides of a round alike),
//   best_render_per_best_tool, the fastest render against the fastest tool
//   run: on a machine whose cores are not equally fast from one second to
//   the next (a shared virtual machine), each side's fastest round is the
//   one least slowed by others, wherever its thread ran,
//   render_page_faults, the median of the first touches of fresh memory in
//   one render, and
//   render_cpu_per_tool_cpu, the processor time of all the render's threads
//   against the tool's (less bent by other load on the machine than the
//   clock, but it counts the reverb's threads as well).
// Args: case (0: the 1 s benchmark hit, 4 beats at 120 BPM; 1: a 30 s
// sample, 16 beats at 60 BPM, a 35 s region), quality (0 High, 1 Low).
// Skipped when the tool is not installed.
#include "bench/bench_support.h"
#include "bench/rubberband_tool.h"
#include "engine/processor.h"
#include "engine/riser_timing.h"
#include "engine/stretch.h"
#include "tests/engine/processor_test_access.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

struct RenderCase
{
  const char* name;
  double seconds;
  bool decaying;
  double bpm;
  double beats;
};

constexpr RenderCase kCases[] = {
  {"hit 1 s", 1.0, true, 120.0, 4.0},
  {"sample 30 s", 30.0, false, 60.0, 16.0},
};

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenderAgainstTool(benchmark::State& state)
{
  const RenderCase& c = kCases[state.range(0)];
  const auto quality = static_cast<mokan::EStretchQuality>(state.range(1));
  state.SetLabel(std::string(c.name) + (quality == mokan::kStretchQualityLow ? ", Low" : ", High"));
  const std::optional<std::string> tool = mokan::bench::FindRubberBandTool();
  if (!tool)
  {
    state.SkipWithError("the rubberband command-line tool is not installed (Debian package rubberband-cli)");
    return;
  }

  // Each round renders on an engine of its own, so on a render thread of
  // its own, as the tool runs in a process of its own: a thread that lives
  // for the whole run stays on one core, and on a machine whose cores are
  // not equally fast that would put every round of a run on the same side
  // of the difference.
  const auto makeEngine = [&] {
    auto engine = std::make_unique<mokan::MokanProcessor>();
    engine->setSampleRate(kRate);
    engine->setBPM(c.bpm, false);
    engine->setRiserLength(c.beats, false);
    engine->setStretchQuality(quality, false);
    mokan::bench::WaitUntilIdle(*engine);
    return engine;
  };
  std::unique_ptr<mokan::MokanProcessor> engine = makeEngine();
  const auto sample = mokan::bench::MakeHit(kRate, c.seconds, c.decaying);

  // One render for the region the stretch works on and its ratio.
  engine->setSample(sample, 0.0, 0.0);
  mokan::bench::WaitUntilIdle(*engine);
  mokan::MokanProcessor::CachedChannel regionL;
  mokan::MokanProcessor::CachedChannel regionR;
  std::tie(regionL, regionR) = mokan::MokanProcessorTestAccess::Cache(*engine);
  if (!regionL || regionL->empty())
  {
    state.SkipWithError("the engine rendered no region");
    return;
  }
  const mokan::MokanProcessor::Settings settings = engine->settings();
  const mokan::RiserTiming timing = mokan::ComputeRiserTiming(kRate, c.bpm, c.beats, settings.releaseMs,
                                                              settings.transitionMode,
                                                              static_cast<int>(regionL->size()));
  const mokan::test::TempDir dir;
  const std::string regionPath = dir.file("region.wav");
  const std::string toolOutput = dir.file("stretched.wav");
  if (!mokan::test::WriteTestAudioFile(regionPath, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {*regionL, *regionR},
                                       static_cast<int>(kRate)))
  {
    state.SkipWithError("could not write the region file");
    return;
  }

  std::vector<double> renders;
  std::vector<double> stretches;
  std::vector<double> tools;
  std::vector<double> renderFaults;
  std::vector<double> renderCpu;
  std::vector<double> toolCpu;
  bool toolFirst = false;
  for (auto _ : state)
  {
    toolFirst = !toolFirst;
    const auto runTool = [&] {
      const double cpuBefore = mokan::bench::ChildrenCpuSeconds();
      const std::optional<double> seconds =
          mokan::bench::RunRubberBandTool(*tool, regionPath, toolOutput, timing.ratio, quality == mokan::kStretchQualityLow);
      if (seconds)
      {
        tools.push_back(*seconds);
        toolCpu.push_back(mokan::bench::ChildrenCpuSeconds() - cpuBefore);
      }
      return seconds.has_value();
    };
    if (toolFirst && !runTool())
      break;

    // The last round's engine is gone, and whatever it freed in the
    // background with it, before this one's render is timed.
    engine = makeEngine();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t faultsBefore = mokan::bench::ProcessMinorPageFaults();
    const double cpuBefore = mokan::bench::ProcessCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    engine->setSample(sample, 0.0, 0.0);
    mokan::bench::WaitUntilIdle(*engine);
    const double render = SecondsSince(start);
    renderCpu.push_back(mokan::bench::ProcessCpuSeconds() - cpuBefore);
    renderFaults.push_back(static_cast<double>(mokan::bench::ProcessMinorPageFaults() - faultsBefore));
    benchmark::DoNotOptimize(engine->consumeRiser());
    renders.push_back(render);
    state.SetIterationTime(render);

    std::vector<float> outL;
    std::vector<float> outR;
    start = std::chrono::steady_clock::now();
    mokan::stretchBufferStereo(*regionL, *regionR, timing.ratio, outL, outR, kRate, quality);
    stretches.push_back(SecondsSince(start));
    benchmark::DoNotOptimize(outL.data());

    if (!toolFirst && !runTool())
      break;
  }
  if (tools.size() < renders.size() || tools.empty())
  {
    state.SkipWithError("the rubberband command-line tool failed");
    return;
  }

  const auto perTool = [&tools](const std::vector<double>& ours) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < tools.size(); ++i)
      ratios.push_back(ours[i] / tools[i]);
    return Median(ratios);
  };
  state.counters["render_ms"] = Median(renders) * 1000.0;
  state.counters["stretch_ms"] = Median(stretches) * 1000.0;
  state.counters["tool_ms"] = Median(tools) * 1000.0;
  state.counters["render_per_tool"] = perTool(renders);
  state.counters["best_render_per_best_tool"] =
      *std::min_element(renders.begin(), renders.end()) / *std::min_element(tools.begin(), tools.end());
  state.counters["stretch_per_tool"] = perTool(stretches);
  state.counters["render_page_faults"] = Median(renderFaults);
  state.counters["render_cpu_per_tool_cpu"] = Median(renderCpu) / Median(toolCpu);
}
BENCHMARK(BM_RenderAgainstTool)
    ->ArgNames({"case", "quality"})
    ->Args({0, mokan::kStretchQualityHigh})
    ->Args({0, mokan::kStretchQualityLow})
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAgainstTool)
    ->ArgNames({"case", "quality"})
    ->Args({1, mokan::kStretchQualityHigh})
    ->Args({1, mokan::kStretchQualityLow})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
