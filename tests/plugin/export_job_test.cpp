/*
 * Exercises the export write job, the progress job that shows "Exporting..." during a slow write,
 * the thread registry that runs and waits for both, and the status record they share. ExportRig
 * builds a write job the way the completion function would: a shared UI record already marked
 * exporting, a fresh operation record, an output path in a temporary folder, and a small riser and
 * hit. RunExportWriteJob renders the mix, converts it to 24-bit PCM, writes the WAV and posts the
 * outcome, clearing exporting in each case tested. Texts and ticks are read under the record's
 * mutex, while exporting and done are atomics. The Start functions run the same jobs on registry
 * threads, and WaitForExportJobs joins them with a bound.
 */
#include "engine/export_mix.h"
#include "plugin/export_job.h"
#include "plugin/export_job_registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using UiState = MOKAN::ExportUiState;

// Reads the whole file as bytes. A missing file gives an empty vector.
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Snapshot
{
  std::string status;
  std::string error;
  int ticks;
};

Snapshot Take(UiState& state)
{
  // Texts and ticks are copied under the record's mutex, so a job thread cannot change them
  // mid-read.
  std::lock_guard<std::mutex> lock(state.mutex);
  return {state.statusText, state.errorText, state.statusTicks};
}

std::shared_ptr<mokan::RiserData> MakeRiser(int frames)
{
  auto riser = std::make_shared<mokan::RiserData>();
  for (int i = 0; i < frames; ++i)
  {
    // The left channel ramps from 0 toward 0.5 and the right stays at -0.25, so misplaced or
    // swapped channels change the bytes compared below.
    riser->left.push_back(0.5f * static_cast<float>(i) / static_cast<float>(frames));
    riser->right.push_back(-0.25f);
  }
  riser->sampleRate = 44100.4; // written as 44100
  riser->riserFrames = frames - 8;
  riser->crossfadeHalfFrames = 4;
  return riser;
}

std::shared_ptr<mokan::SampleData> MakeHit(int frames)
{
  auto hit = std::make_shared<mokan::SampleData>();
  hit->left.assign(static_cast<size_t>(frames), 0.75f);
  hit->right.assign(static_cast<size_t>(frames), -0.75f);
  hit->sampleRate = 44100.0;
  hit->numChannels = 2;
  return hit;
}

// An export as the completion function starts it: marked running, with a
// fresh operation record.
struct ExportRig
{
  ExportRig()
  {
    job.uiState = std::make_shared<UiState>();
    job.operation = std::make_shared<mokan::ExportOperationState>();
    job.outputPath = dir.file("out.wav");
    job.riser = MakeRiser(64);
    job.hit = MakeHit(32);
    job.settings = {0.5f, 1.0f, 0.5f, 1.0f};
    // The export is marked running before any job starts, and the job is the one that clears it.
    job.uiState->exporting.store(true);
  }

  mokan::test::TempDir dir;
  mokan::ExportWriteJob job;
};

TEST(ExportWriteJob, WritesTheConvertedMixAndReportsSaved)
{
  ExportRig rig;
  mokan::RunExportWriteJob(rig.job);

  EXPECT_TRUE(rig.job.operation->done.load());
  EXPECT_FALSE(rig.job.uiState->exporting.load());
  const Snapshot s = Take(*rig.job.uiState);
  EXPECT_EQ(s.status, "Export saved");
  // 120 ticks keep the saved message up. Error paths leave ticks at 0.
  EXPECT_EQ(s.ticks, 120);
  EXPECT_EQ(s.error, "");

  mokan::ExportRenderData mix;
  // Renders the same mix independently to get the expected bytes.
  ASSERT_TRUE(mokan::RenderNormalExport(*rig.job.riser, *rig.job.hit, rig.job.settings, mix));
  const std::vector<uint8_t> file = ReadFileBytes(rig.job.outputPath);
  // 44 header bytes plus 6 per frame: two channels of 3 bytes each.
  ASSERT_EQ(file.size(), 44u + 6u * static_cast<size_t>(mix.numFrames));
  // Bytes 24 and 25 are the low half of the header's little-endian sample rate. 44100 fits in
  // them, so 44100.4 must have been rounded to 44100.
  EXPECT_EQ(file[24] | (file[25] << 8), 44100) << "the riser's rate rounded";
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), mokan::ConvertToPcm24Bytes(mix.interleaved));
}

TEST(ExportWriteJob, MixThatCannotBeMadeWritesNothing)
{
  for (int variant = 0; variant < 2; ++variant)
  {
    ExportRig rig;
    if (variant == 0)
      rig.job.hit = nullptr;                  // no hit copy
    else
      rig.job.riser->right.pop_back();        // refused by the mix
    mokan::RunExportWriteJob(rig.job);

    EXPECT_TRUE(rig.job.operation->done.load());
    EXPECT_FALSE(rig.job.uiState->exporting.load());
    const Snapshot s = Take(*rig.job.uiState);
    EXPECT_EQ(s.status, "");
    EXPECT_EQ(s.ticks, 0);
    EXPECT_EQ(s.error, "Export failed: could not assemble the current riser + hit render.");
    // Both failures are caught before any file is created.
    EXPECT_FALSE(fs::exists(rig.job.outputPath));
  }
}

TEST(ExportWriteJob, WriteIntoADeletedFolderReportsItAndLeavesNoFile)
{
  ExportRig rig;
  const fs::path folder = rig.dir.path() / "chosen";
  fs::create_directory(folder);
  rig.job.outputPath = (folder / "riser.wav").string();
  // The folder is removed after the path is fixed, as if it were deleted while the dialog was
  // open.
  fs::remove(folder);

  mokan::RunExportWriteJob(rig.job);
  const Snapshot s = Take(*rig.job.uiState);
  EXPECT_EQ(s.error, "Export failed: the selected save location no longer exists.");
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ticks, 0);
  EXPECT_FALSE(rig.job.uiState->exporting.load());
  // The writer must not recreate the missing folder.
  EXPECT_FALSE(fs::exists(folder));
}

TEST(ExportProgressJob, ShowsExportingOnlyWhileTheWriteRuns)
{
  const struct
  {
    bool done;
    bool exporting;
    bool shown;
  } cases[] = {{false, true, true}, {true, false, false}, {true, true, false}, {false, false, false}};
  for (const auto& c : cases)
  {
    auto ui = std::make_shared<UiState>();
    auto operation = std::make_shared<mokan::ExportOperationState>();
    operation->done.store(c.done);
    ui->exporting.store(c.exporting);
    // A zero delay makes the job decide at once.
    mokan::RunExportProgressJob(ui, operation, 0ms);
    const Snapshot s = Take(*ui);
    EXPECT_EQ(s.status, c.shown ? "Exporting..." : "") << "done " << c.done << ", exporting " << c.exporting;
    EXPECT_EQ(s.ticks, c.shown ? -1 : -2);
  }
}

// A writer that waits until the test lets it go on.
struct HeldWriter
{
  std::promise<void> release;
  // Shared, so each copy of the writer waits on the same release.
  std::shared_future<void> released{release.get_future().share()};

  mokan::ExportFileWriter Writer()
  {
    // Captures the shared future by value, so the writer carries its own handle to the release
    // onto the job thread.
    return [future = released](const std::string& path, const std::vector<uint8_t>& bytes, int rate) {
      future.wait();
      return mokan::WriteStereoPcm24Wav(path, bytes, rate);
    };
  }
};

bool WaitForStatus(UiState& state, const std::string& text)
{
  // Polls every 5 ms for up to 20 s, and returns false if the text never appears.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline)
  {
    if (Take(state).status == text)
      return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(ExportJobs, SlowWriteShowsExportingUntilTheResultReplacesIt)
{
  ExportRig rig;
  HeldWriter held;
  rig.job.writeFile = held.Writer();
  const auto ui = rig.job.uiState;

  // The progress job starts first. With the write held, its delay passes while done is still
  // false, so "Exporting..." appears.
  ASSERT_TRUE(mokan::StartExportProgressJob(ui, rig.job.operation));
  ASSERT_TRUE(mokan::StartExportWriteJob(rig.job));
  ASSERT_TRUE(WaitForStatus(*ui, "Exporting..."));
  EXPECT_EQ(Take(*ui).ticks, -1);
  EXPECT_TRUE(ui->exporting.load());

  // Releasing the writer lets the write finish, and its result then replaces the progress text.
  held.release.set_value();
  ASSERT_TRUE(mokan::WaitForExportJobs(20s));
  const Snapshot s = Take(*ui);
  EXPECT_EQ(s.status, "Export saved");
  EXPECT_EQ(s.ticks, 120);
  EXPECT_FALSE(ui->exporting.load());
  EXPECT_TRUE(fs::exists(rig.job.outputPath));
}

TEST(ExportJobs, QuickWriteNeverShowsExporting)
{
  ExportRig rig;
  const auto ui = rig.job.uiState;
  ASSERT_TRUE(mokan::StartExportProgressJob(ui, rig.job.operation));
  ASSERT_TRUE(mokan::StartExportWriteJob(rig.job));
  // Both jobs have ended, the progress job's 500 ms included.
  ASSERT_TRUE(mokan::WaitForExportJobs(20s));
  const Snapshot s = Take(*ui);
  // The write ends before the progress delay, so when the progress job looks, done is already set.
  // It shows nothing and leaves the saved status.
  EXPECT_EQ(s.status, "Export saved");
  EXPECT_EQ(s.ticks, 120);
}

TEST(ExportJobs, WriteJobThatCannotStartEndsTheExport)
{
  ExportRig rig;
  const auto ui = rig.job.uiState;
  const auto operation = rig.job.operation;
  // Only the next thread start fails, which is the write job's own.
  mokan::FailNextExportJobThreadStartsForTesting(1);
  EXPECT_FALSE(mokan::StartExportWriteJob(rig.job));

  EXPECT_FALSE(ui->exporting.load()) << "the export must not stay marked as running";
  EXPECT_TRUE(operation->done.load());
  const Snapshot s = Take(*ui);
  // The failed start is reported as a write failure, and the export must still end.
  EXPECT_EQ(s.error, "Export failed: unable to write the WAV file.");
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ticks, 0);
  EXPECT_FALSE(fs::exists(rig.job.outputPath));
}

TEST(ExportJobRegistry, WaitIsBoundedAndEndsWhenTheJobsHaveEnded)
{
  // The registry is shared, so this first makes sure no jobs remain from an earlier test.
  ASSERT_TRUE(mokan::WaitForExportJobs(20s)) << "left over from another test";
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(mokan::StartExportJobThread([released] { released.wait(); }));
  EXPECT_EQ(mokan::RunningExportJobCount(), 1);
  // A 20 ms wait ends false while the job is blocked.
  EXPECT_FALSE(mokan::WaitForExportJobs(20ms));

  release.set_value();
  EXPECT_TRUE(mokan::WaitForExportJobs(20s));
  EXPECT_EQ(mokan::RunningExportJobCount(), 0);

  mokan::FailNextExportJobThreadStartsForTesting(1);
  bool ran = false;
  // A failed start neither runs the function nor counts it, so a zero wait succeeds at once.
  EXPECT_FALSE(mokan::StartExportJobThread([&ran] { ran = true; }));
  EXPECT_EQ(mokan::RunningExportJobCount(), 0);
  EXPECT_TRUE(mokan::WaitForExportJobs(0ms));
  EXPECT_FALSE(ran);
}

TEST(ExportStatusRecord, NullTextsStoreTheirDefaults)
{
  auto ui = std::make_shared<UiState>();
  // A null status text stores an empty status but keeps the given ticks. A null error stores the
  // default message.
  QueueExportStatus(ui, nullptr, 7);
  mokan::QueueExportError(ui, nullptr);
  const Snapshot s = Take(*ui);
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ticks, 7);
  EXPECT_EQ(s.error, "Export failed.");

  QueueExportStatus(nullptr, "ignored", 1); // no record: nothing happens
  mokan::QueueExportError(nullptr, "ignored");
}

} // namespace
