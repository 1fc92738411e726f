/*
 * Runs MOKAN's state save and restore through a headless host and checks what a restore does to
 * the parameters, the beat-tail flag, the loaded path, the sample state and the engine settings.
 * Chunks are either saved by the host or built field by field: version 2 as version, path length,
 * path, flag and thirteen doubles, and version 1 without the flag and with up to twelve doubles. A
 * restore that names a file starts a load job, so tests that check the loaded sample wait for the
 * sample jobs, and TearDown waits again. A rejected chunk returns -1 and must leave the plug-in as
 * it was.
 */
#include "engine/sample_loader.h"
#include "framework/base/HeadlessHost.h"
#include "plugin/MOKAN.h"
#include "tests/plugin/mokan_test_access.h"
#include "tests/plugin/sample_jobs_test_support.h"
#include "tests/plugin/state_export_test_access.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using iplug::IByteChunk;
using Access = MOKANExportTestAccess;
using mokan_test::WaitForSampleJobs;

// Reads every parameter's value in index order, the order kCustomValues and saved chunks use, so a
// whole state compares in one EXPECT_EQ.
std::vector<double> ParamValues(MOKAN& plug)
{
  std::vector<double> values;
  for (int i = 0; i < plug.NParams(); ++i)
    values.push_back(plug.GetParam(i)->Value());
  return values;
}

// Values that differ from every default and stay within range and step.
const std::vector<double> kCustomValues{55.5, 12.3, 0.75, 66.6, 2, 33.3, -6.5, 3.5, 3, 1, 120, 250, 180};

// Sets parameters by index from the vector; a shorter vector leaves the remaining ones as they
// are.
void SetParamValues(MOKAN& plug, const std::vector<double>& values)
{
  for (size_t i = 0; i < values.size(); ++i)
    plug.GetParam(static_cast<int>(i))->Set(values[i]);
}

// Values takes the exact doubles, so a test can plant a NaN or an out-of-range value at a chosen
// index.
struct ChunkBuilder
{
  IByteChunk chunk;
  ChunkBuilder& Int(int32_t value)
  {
    chunk.Put(&value);
    return *this;
  }
  ChunkBuilder& Path(const std::string& path)
  {
    Int(static_cast<int32_t>(path.size()));
    chunk.PutBytes(path.data(), static_cast<int>(path.size()));
    return *this;
  }
  ChunkBuilder& Values(const std::vector<double>& values)
  {
    for (double value : values)
      chunk.Put(&value);
    return *this;
  }
};

class StateRestoreTest : public ::testing::Test
{
protected:
  // The host is built from *plug, so plug must be declared first to be constructed before it.
  std::unique_ptr<MOKAN> plug = std::make_unique<MOKAN>(iplug::InstanceInfo{});
  iplug::HeadlessHost host{*plug};
  mokan::test::TempDir dir;

  // Every test waits for any load job it started; a timeout fails the test.
  void TearDown() override { EXPECT_TRUE(WaitForSampleJobs(*plug)); }
};

TEST_F(StateRestoreTest, SavingWithoutASampleWritesVersionEmptyPathFlagAndThirteenValues)
{
  // With no sample the chunk is 4 bytes of version, 4 of length, 4 of flag and 13 × 8 of values,
  // so 116 bytes with the values starting at offset 12.
  const IByteChunk chunk = host.SaveState();
  ASSERT_EQ(chunk.Size(), 116);
  int32_t version = 0, pathLength = -1, flag = -1;
  chunk.Get(&version, 0);
  chunk.Get(&pathLength, 4);
  chunk.Get(&flag, 8);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(pathLength, 0);
  EXPECT_EQ(flag, 0);
  // Defaults in parameter order, read from offsets 12, 20 and so on up to 108.
  const std::vector<double> defaults{100, 0, 0.5, 40, 4, 60, 0, 0, 0, 0, 0, 0, 50};
  for (int i = 0; i < 13; ++i)
  {
    double value = -1.0;
    chunk.Get(&value, 12 + 8 * i);
    EXPECT_EQ(value, defaults[static_cast<size_t>(i)]) << "parameter " << i;
  }
}

TEST_F(StateRestoreTest, RoundTripRestoresValuesFlagAndPathAndReloadsWithTheRestoredTrims)
{
  // A one-second stereo file (44100 frames at 44100 Hz), so the restored instance has a real file
  // to reload.
  const std::string path = mokan_test::WriteConstantWav(dir, "Kick 01.wav", 44100, 44100, 2, 0.5f);
  plug->LoadSampleFromFile(path.c_str(), false);
  ASSERT_TRUE(WaitForSampleJobs(*plug));
  SetParamValues(*plug, kCustomValues);
  Access::SetBeatTail(*plug, true);
  const IByteChunk saved = host.SaveState();
  // The path's bytes are the only addition to the 116 of an empty state.
  EXPECT_EQ(saved.Size(), 116 + static_cast<int>(path.size()));

  // A fresh instance with its own host shows what the chunk alone restores.
  MOKAN restored{iplug::InstanceInfo{}};
  iplug::HeadlessHost restoredHost(restored);
  EXPECT_EQ(restoredHost.RestoreState(saved), saved.Size());
  ASSERT_TRUE(WaitForSampleJobs(restored));

  EXPECT_EQ(ParamValues(restored), kCustomValues);
  EXPECT_TRUE(Access::BeatTail(restored));
  EXPECT_EQ(Access::LoadedPath(restored), path);
  EXPECT_EQ(Access::SampleState(restored), kSampleLoaded);
  // The last three custom values, 120, 250 and 180, reach the engine as the reloaded sample's
  // trims and release, and the restored flag reaches it as the beat-tail mode.
  const SampleJobsTestAccess::EngineInput engine = SampleJobsTestAccess::Engine(restored);
  ASSERT_NE(engine.source, nullptr);
  EXPECT_EQ(engine.source->filePath, path);
  EXPECT_EQ(engine.trimStartMs, 120) << "the reload keeps the restored trims";
  EXPECT_EQ(engine.trimEndMs, 250);
  EXPECT_EQ(engine.releaseMs, 180);
  EXPECT_EQ(engine.transitionMode, mokan::kTransitionBeatTail);

  EXPECT_TRUE(restoredHost.SaveState().IsEqual(saved)) << "saving again writes the same chunk";
}

TEST_F(StateRestoreTest, ChunkOneByteShortIsRejectedAndChangesNothing)
{
  ChunkBuilder other;
  // Flag 1 would turn on the beat tail if the chunk were taken. Because the chunk is one byte
  // short, none of it applies: the flag stays off and the engine keeps the fixed release.
  other.Int(2).Path("").Int(1).Values(kCustomValues);
  other.chunk.Resize(other.chunk.Size() - 1);
  const std::vector<double> before = ParamValues(*plug);

  EXPECT_EQ(host.RestoreState(other.chunk), -1);
  EXPECT_EQ(ParamValues(*plug), before);
  EXPECT_FALSE(Access::BeatTail(*plug));
  EXPECT_EQ(SampleJobsTestAccess::Engine(*plug).transitionMode, mokan::kTransitionFixedRelease);
}

TEST_F(StateRestoreTest, RejectedChunksChangeNothing)
{
  // A loaded path and state are set beforehand, so the checks show that a rejected chunk neither
  // clears nor replaces the sample.
  const std::string existing = mokan_test::WriteConstantWav(dir, "kept.wav", 4410, 44100, 1, 0.5f);
  Access::SetLoadedPath(*plug, existing);
  Access::SetSampleState(*plug, kSampleLoaded);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> withNan = kCustomValues;
  withNan[3] = nan;

  // Each chunk fails a different check: a negative path length, a NaN in a version 2 value, an
  // unknown version and a NaN in a version 1 value.
  ChunkBuilder negativeLength, nanValue, version3, nanVersion1;
  negativeLength.Int(2).Int(-3).Int(1).Values(kCustomValues);
  nanValue.Int(2).Path("/x.wav").Int(1).Values(withNan);
  version3.Int(3).Path("").Int(1).Values(kCustomValues);
  nanVersion1.Int(1).Path("").Values({1.0, nan});
  const std::vector<double> before = ParamValues(*plug);
  for (const IByteChunk* chunk : {&negativeLength.chunk, &nanValue.chunk, &version3.chunk, &nanVersion1.chunk})
  {
    EXPECT_EQ(plug->UnserializeState(*chunk, 0), -1);
    EXPECT_EQ(ParamValues(*plug), before);
    EXPECT_FALSE(Access::BeatTail(*plug));
    EXPECT_EQ(Access::LoadedPath(*plug), existing);
    EXPECT_EQ(Access::SampleState(*plug), kSampleLoaded);
  }
  // A negative start position is also rejected.
  EXPECT_EQ(plug->UnserializeState(version3.chunk, -4), -1);
}

TEST_F(StateRestoreTest, Version1WithTwelveValuesSelectsTheBeatTailAndZeroRelease)
{
  // Version 1 carries only twelve values, so its end is 8 + 12 × 8 = 104. The thirteenth
  // parameter, absent from the chunk, is set to 0, and the transition becomes the beat tail.
  const std::vector<double> twelve(kCustomValues.begin(), kCustomValues.begin() + 12);
  ChunkBuilder b;
  b.Int(1).Path("").Values(twelve);
  EXPECT_EQ(host.RestoreState(b.chunk), 8 + 12 * 8);

  std::vector<double> expected = twelve;
  expected.push_back(0.0);
  EXPECT_EQ(ParamValues(*plug), expected);
  EXPECT_TRUE(Access::BeatTail(*plug));
  const SampleJobsTestAccess::EngineInput engine = SampleJobsTestAccess::Engine(*plug);
  EXPECT_EQ(engine.releaseMs, 0.0);
  EXPECT_EQ(engine.transitionMode, mokan::kTransitionBeatTail);
}

TEST_F(StateRestoreTest, Version1WithFiveValuesLeavesTheOthersAsTheyWere)
{
  SetParamValues(*plug, kCustomValues);
  ChunkBuilder b;
  // Only the first five parameters come from the chunk. The rest keep the custom values, except
  // the riser release, which a version 1 restore sets to 0.
  b.Int(1).Path("").Values({10, 1, 0.1, 20, 1});
  EXPECT_EQ(host.RestoreState(b.chunk), 8 + 5 * 8);

  std::vector<double> expected = kCustomValues;
  std::copy_n(std::vector<double>{10, 1, 0.1, 20, 1}.begin(), 5, expected.begin());
  expected[kParamRiserRelease] = 0.0;
  EXPECT_EQ(ParamValues(*plug), expected);
}

TEST_F(StateRestoreTest, Version1WhosePathRunsPastTheEndClearsTheSample)
{
  const std::string path = mokan_test::WriteConstantWav(dir, "loaded.wav", 4410, 44100, 1, 0.5f);
  plug->LoadSampleFromFile(path.c_str(), false);
  ASSERT_TRUE(WaitForSampleJobs(*plug));
  std::vector<double> values = kCustomValues;
  values[kParamTrimStart] = values[kParamTrimEnd] = 0.0; // kept clear of the trim clamp
  SetParamValues(*plug, values);
  ChunkBuilder b;
  // The path length 64 runs past the 16 bytes of values, so the restore ends at 8 + 64 = 72, reads
  // no values and clears the loaded sample. It still applies version 1's zero release and beat
  // tail.
  b.Int(1).Int(64).Values({1.0, 2.0});

  EXPECT_EQ(host.RestoreState(b.chunk), 8 + 64);
  std::vector<double> expected = values;
  expected[kParamRiserRelease] = 0.0;
  EXPECT_EQ(ParamValues(*plug), expected) << "no values restored";
  EXPECT_TRUE(Access::BeatTail(*plug));
  EXPECT_EQ(Access::SampleState(*plug), kSampleNone);
  EXPECT_EQ(Access::LoadedPath(*plug), "");
  EXPECT_EQ(SampleJobsTestAccess::Engine(*plug).source, nullptr);
}

TEST_F(StateRestoreTest, RestoredValuesAreConstrainedToRangeAndStep)
{
  std::vector<double> values = kCustomValues;
  // Each value is pulled into its parameter's range and step; the chunk itself is still accepted
  // whole.
  values[kParamRiserLength] = 9;
  values[kParamStretchQuality] = 0.4;
  values[kParamMasterVolume] = 250;
  ChunkBuilder b;
  b.Int(2).Path("").Int(0).Values(values);
  ASSERT_EQ(host.RestoreState(b.chunk), 116);
  EXPECT_EQ(plug->GetParam(kParamRiserLength)->Value(), 6);
  EXPECT_EQ(plug->GetParam(kParamStretchQuality)->Value(), 0);
  EXPECT_EQ(plug->GetParam(kParamMasterVolume)->Value(), 100);
}

TEST_F(StateRestoreTest, SteppedParametersRestoredBetweenTwoStepsTakeTheNearestStep)
{
  // Values a host may hand back after its own arithmetic on the saved ones.
  std::vector<double> values = kCustomValues;
  values[kParamRiserLength] = 2.6;    // "2", not "1"
  values[kParamDebugStage] = 1.51;    // "Reversed", not "Reverbed"
  values[kParamStretchQuality] = 0.7; // "Low", not "High"
  ChunkBuilder b;
  b.Int(2).Path("").Int(0).Values(values);
  // An off-step value is rounded to the nearest step, not truncated: 2.6 goes to 3, 1.51 to 2 and
  // 0.7 to 1.
  ASSERT_EQ(host.RestoreState(b.chunk), 116);

  EXPECT_EQ(plug->GetParam(kParamRiserLength)->Value(), 3);
  EXPECT_EQ(plug->GetParam(kParamDebugStage)->Value(), 2);
  EXPECT_EQ(plug->GetParam(kParamStretchQuality)->Value(), 1);

  // The player hands the restored step on: a riser of 2 beats, stretched Low.
  host.ProcessBlock(64);
  // The engine sees the restored step only after a processed block hands the parameters on.
  const mokan::MokanProcessor::Settings engine = MOKANTestAccess::Engine(*plug).settings();
  EXPECT_EQ(engine.riserLengthBeats, 2.0);
  EXPECT_EQ(engine.stretchQuality, mokan::kStretchQualityLow);
}

TEST_F(StateRestoreTest, AVersion1ChunkEndingWithItsPathLoadsThatFile)
{
  // No values follow the path: the chunk's last byte is the path's last.
  const std::string path = mokan_test::WriteConstantWav(dir, "last.wav", 4410, 44100, 1, 0.5f);
  // The chunk is 8 bytes plus the path bytes and nothing more, so the reader must stop exactly at
  // the path's end and still start the load.
  ChunkBuilder b;
  b.Int(1).Path(path);
  EXPECT_EQ(host.RestoreState(b.chunk), 8 + static_cast<int>(path.size()));
  ASSERT_TRUE(WaitForSampleJobs(*plug));
  EXPECT_EQ(Access::LoadedPath(*plug), path);
  EXPECT_EQ(Access::SampleState(*plug), kSampleLoaded);
  ASSERT_NE(SampleJobsTestAccess::Engine(*plug).source, nullptr);
  EXPECT_EQ(SampleJobsTestAccess::Engine(*plug).source->filePath, path);
}

TEST_F(StateRestoreTest, MissingFileIsMarkedShownAndSavedAgain)
{
  mokan_test::OpenTestEditor(*plug);
  // Both a path with no file and a path naming a folder are taken, not rejected. The sample state
  // becomes missing, the engine gets no source, and the editor shows "Missing: " with the name.
  const std::string gone = dir.file("Gone Kick.wav");
  for (const std::string& path : {gone, dir.path().string()}) // no such file; a folder
  {
    ChunkBuilder b;
    b.Int(2).Path(path).Int(0).Values(kCustomValues);
    EXPECT_EQ(host.RestoreState(b.chunk), 116 + static_cast<int>(path.size()));
    EXPECT_EQ(Access::SampleState(*plug), kSampleMissing) << path;
    EXPECT_EQ(SampleJobsTestAccess::Engine(*plug).source, nullptr);
    EXPECT_EQ(mokan_test::ShownSampleLine(*plug), "Missing: " + mokan::ExtractFileName(path));

    // Saving after a missing file keeps its path, with the length at offset 4 and the bytes from
    // offset 8, so the saved state still names that file.
    const IByteChunk saved = host.SaveState();
    int32_t pathLength = 0;
    saved.Get(&pathLength, 4);
    ASSERT_EQ(pathLength, static_cast<int32_t>(path.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.GetData()) + 8, path.size()), path);
  }
  // The shown line follows the last restore, which named the folder.
  EXPECT_EQ(mokan_test::ShownSampleLine(*plug), "Missing: " + mokan::ExtractFileName(dir.path().string()));
}

TEST_F(StateRestoreTest, PathWithAZeroByteIsCutThere)
{
  mokan_test::OpenTestEditor(*plug);
  // The stored length counts the zero byte and the tail, so the restore's end includes them while
  // the loaded path stops at the zero.
  const std::string path = dir.file("cut.wav") + std::string("\0tail.wav", 9);
  ChunkBuilder b;
  b.Int(2).Path(path).Int(0).Values(kCustomValues);
  EXPECT_EQ(host.RestoreState(b.chunk), 116 + static_cast<int>(path.size()));
  EXPECT_EQ(Access::LoadedPath(*plug), dir.file("cut.wav"));
  EXPECT_EQ(mokan_test::ShownSampleLine(*plug), "Missing: cut.wav");
}

TEST_F(StateRestoreTest, LongMissingNameIsCutAtACharacterBoundary)
{
  mokan_test::OpenTestEditor(*plug);
  // 150 two-byte characters make a 300-byte name.
  std::string name;
  for (int i = 0; i < 150; ++i)
    name += "\xC3\xA9"; // U+00E9, two bytes
  ChunkBuilder b;
  b.Int(2).Path("/nowhere/" + name).Int(0).Values(kCustomValues);
  ASSERT_GT(host.RestoreState(b.chunk), 0);

  const std::string line = mokan_test::ShownSampleLine(*plug);
  // "Missing: " is 9 bytes; 247 more would end inside a character.
  std::string expected = "Missing: ";
  // The line keeps 123 whole characters, 9 + 246 = 255 bytes.
  for (int i = 0; i < 123; ++i)
    expected += "\xC3\xA9";
  EXPECT_EQ(line, expected);
}

TEST_F(StateRestoreTest, RestoringWithoutAnEditorStillMarksTheFileMissing)
{
  ChunkBuilder b;
  b.Int(2).Path("/nowhere/kick.wav").Int(0).Values(kCustomValues);
  // "/nowhere/kick.wav" is 17 bytes, so the end is 116 + 17. With no editor open, the missing
  // state and the path are still set.
  EXPECT_EQ(host.RestoreState(b.chunk), 116 + 17);
  EXPECT_EQ(Access::SampleState(*plug), kSampleMissing);
  EXPECT_EQ(Access::LoadedPath(*plug), "/nowhere/kick.wav");
}

} // namespace
