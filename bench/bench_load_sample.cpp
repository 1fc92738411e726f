// Cost of loading the longest accepted sample, 30 seconds of 24-bit stereo at
// 48 kHz: through mokan::LoadSample, and as the floor to compare it with, a
// plain sf_readf_float of the whole file into one interleaved buffer.
// page_faults counts the process's minor page faults per load: the first
// touches of fresh buffers, which can cost more than the reading itself.
#include "bench/bench_support.h"
#include "engine/sample_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 48000;
constexpr int kFrames = 30 * kSampleRate;

// The file is written once, on first use, and removed with its folder at exit.
class LongSampleFile
{
public:
  LongSampleFile() : mPath(mDir.file("long-24bit-stereo.wav"))
  {
    mokan::test::TestChannels channels(2, std::vector<float>(kFrames));
    for (int i = 0; i < kFrames; ++i)
    {
      const double t = static_cast<double>(i) / kSampleRate;
      channels[0][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t));
      channels[1][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 331.0 * t));
    }
    mWritten = mokan::test::WriteTestAudioFile(mPath, SF_FORMAT_WAV | SF_FORMAT_PCM_24, channels,
                                               kSampleRate);
  }

  const std::string& path() const { return mPath; }
  bool written() const { return mWritten; }

private:
  mokan::test::TempDir mDir;
  std::string mPath;
  bool mWritten = false;
};

class LoadSampleFixture : public benchmark::Fixture
{
public:
  void SetUp(benchmark::State&) override
  {
    static LongSampleFile file;
    mFile = &file;
  }

protected:
  const LongSampleFile* mFile = nullptr;
};

BENCHMARK_F(LoadSampleFixture, ThirtySeconds24BitStereo48k)(benchmark::State& state)
{
  if (!mFile->written())
  {
    state.SkipWithError("could not write the test file");
    return;
  }
  const int64_t faultsBefore = mokan::bench::ProcessMinorPageFaults();
  for (auto _ : state)
  {
    mokan::SampleLoadResult result = mokan::LoadSample(mFile->path());
    if (!result.success)
    {
      state.SkipWithError(result.errorMessage.c_str());
      break;
    }
    benchmark::DoNotOptimize(result.sample.left.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetBytesProcessed(state.iterations() * kFrames * 2 * 3);
  state.counters["page_faults"] = benchmark::Counter(
    static_cast<double>(mokan::bench::ProcessMinorPageFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

BENCHMARK_F(LoadSampleFixture, PlainSfReadfFloatSameFile)(benchmark::State& state)
{
  if (!mFile->written())
  {
    state.SkipWithError("could not write the test file");
    return;
  }
  const int64_t faultsBefore = mokan::bench::ProcessMinorPageFaults();
  for (auto _ : state)
  {
    SF_INFO info{};
    SNDFILE* file = sf_open(mFile->path().c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
      state.SkipWithError("sf_open failed");
      break;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    if (read != info.frames)
    {
      state.SkipWithError("short read");
      break;
    }
    benchmark::DoNotOptimize(interleaved.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetBytesProcessed(state.iterations() * kFrames * 2 * 3);
  state.counters["page_faults"] = benchmark::Counter(
    static_cast<double>(mokan::bench::ProcessMinorPageFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

} // namespace
