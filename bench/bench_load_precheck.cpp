// The UI thread's check of a dropped or chosen file against the load job's
// full open, on the hostile file that made the check slow: a 26-byte AIFF
// whose comment chunk announces 65 535 comments. The check must take well
// under a frame (16 ms); the load job may take as long as the library needs.
#include "engine/sample_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class CommentChunkAiff : public benchmark::Fixture
{
public:
  void SetUp(benchmark::State& state) override
  {
    if (!mokan::test::WriteBytesToFile(mPath, mokan::test::BuildAiffWithCommentChunk()))
      state.SkipWithError("cannot write the file");
  }

protected:
  mokan::test::TempDir mDir;
  const std::string mPath = mDir.file("comments.aiff");
};

// What the editor runs on the UI thread.
BENCHMARK_DEFINE_F(CommentChunkAiff, PreCheckOnTheUiThread)(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(mokan::GetAudioFileLoadError(mPath));
}

// What the load job runs on its own thread: the library's full open.
BENCHMARK_DEFINE_F(CommentChunkAiff, LoadOnTheLoadJob)(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(mokan::LoadSample(mPath));
}

BENCHMARK_REGISTER_F(CommentChunkAiff, PreCheckOnTheUiThread)->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(CommentChunkAiff, LoadOnTheLoadJob)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
