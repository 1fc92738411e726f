// A hit at the host's rate is the loaded sample itself, shared with the
// engine and never changed; the player and the export fade the edges of its
// region as they read it. Both must give the bits of a hit whose region's
// edges were faded in a copy of it.
#include "engine/export_mix.h"
#include "engine/playback_copies.h"
#include "engine/signal.h"
#include "plugin/export_job_registry.h"
#include "plugin/export_writer.h"
#include "plugin/trim_job.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/sample_jobs_test_support.h"
#include "tests/plugin/state_export_test_access.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double kRate = 48000.0;
constexpr int kHitFrames = 4800;

// Channels that differ and change from frame to frame, negative values
// included, so a fade applied to the wrong frame or channel shows.
std::shared_ptr<mokan::SampleData> MakeVaryingHit()
{
  auto hit = mokan_test::MakeHit(kHitFrames, 0.0f);
  hit->sampleRate = kRate;
  for (int i = 0; i < kHitFrames; ++i)
  {
    hit->left[static_cast<size_t>(i)] = 0.6f - 0.0002f * static_cast<float>(i);
    hit->right[static_cast<size_t>(i)] = (i % 3 == 0 ? -0.35f : 0.45f) + 0.00001f * static_cast<float>(i);
  }
  return hit;
}

// The hit as the load and trim jobs used to leave it: a copy with its
// region's edges faded.
std::shared_ptr<mokan::SampleData> FadedCopy(const mokan::SampleData& hit, int start, int end, int fadeFrames)
{
  auto copy = std::make_shared<mokan::SampleData>(hit);
  mokan::applyRegionEdgeFadeStereo(copy->left, copy->right, start, end, fadeFrames);
  return copy;
}

struct Region
{
  const char* name;
  int start;
  int end;
  int stopAt; // a note-off this many frames into the render, or -1
};

std::vector<std::vector<double>> PlayNote(std::shared_ptr<mokan::SampleData> hit, const Region& region,
                                          int edgeFadeFrames)
{
  mokan_test::PlayerRig rig(kRate, 64);
  rig.plug->GetParam(kParamHitVolume)->Set(-3.0);
  auto riser = mokan_test::MakeRampRiser(600, 500, 110, 0.0004f, 1);
  MOKANTestAccess::SetPendingSample(*rig.plug, std::move(hit), region.start, region.end, 1, edgeFadeFrames);
  MOKANTestAccess::PublishRiser(*rig.plug, std::move(riser));
  rig.host.ProcessBlock(0);
  rig.NoteOn(5, 100);
  if (region.stopAt >= 0)
  {
    auto first = rig.host.Render(region.stopAt);
    rig.NoteOff(0);
    auto rest = rig.host.Render(6000 - region.stopAt);
    for (size_t c = 0; c < first.size(); ++c)
      first[c].insert(first[c].end(), rest[c].begin(), rest[c].end());
    return first;
  }
  return rig.host.Render(6000);
}

} // namespace

TEST(SharedHit, PlaysTheBitsOfACopyWithFadedRegionEdges)
{
  const int fade = mokan::HitEdgeFadeFrames(kRate);
  ASSERT_EQ(fade, 240);
  const Region regions[] = {
    {"whole hit", 0, kHitFrames, -1},
    {"inner region", 1000, 3000, -1},
    {"region shorter than two fades", 2000, 2300, -1},
    {"three frames: the one-frame fade zeroes both ends", 2000, 2003, -1},
    {"stopped inside the fade-out", 1000, 3000, 390 + 1900},
  };
  for (const Region& region : regions)
  {
    SCOPED_TRACE(region.name);
    const auto hit = MakeVaryingHit();
    const auto expected = PlayNote(FadedCopy(*hit, region.start, region.end, fade), region, 0);
    const auto played = PlayNote(hit, region, fade);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], expected[0]);
    EXPECT_EQ(played[1], expected[1]);
    // The hit reached the output, so the comparison covers it.
    EXPECT_NE(played[0][390 + 120], 0.0);
  }
}

TEST(SharedHit, ExportWritesTheBitsOfACopyWithFadedRegionEdges)
{
  const int fade = mokan::HitEdgeFadeFrames(kRate);
  mokan_test::PlayerRig rig(kRate, 64);
  MOKAN& plug = *rig.plug;
  // The reset to 48 kHz started a render (of no sample); the export waits for none.
  ASSERT_TRUE(mokan_test::WaitUntil([&plug] { return !MOKANTestAccess::Engine(plug).hasPendingRender(); }));
  auto riser = mokan_test::MakeRampRiser(2000, 1900, 110, 0.0004f, 1);
  riser->sampleRate = kRate;
  const auto hit = MakeVaryingHit();
  MOKANTestAccess::SetPendingSample(plug, hit, 500, 4000, 1, fade);
  MOKANTestAccess::PublishRiser(plug, riser);
  rig.host.ProcessBlock(0);
  ASSERT_EQ(MOKANTestAccess::PlaybackSample(plug), hit);
  MOKANExportTestAccess::SetSampleState(plug, kSampleLoaded);
  MOKANExportTestAccess::SetLoadedPath(plug, "/samples/hit.wav");
  mokan_test::OpenTestEditor(plug);
  plug.GetParam(kParamHitVolume)->Set(-3.0);

  const mokan::test::TempDir dir;
  const std::string folder = dir.path().string();
  mokan_test::TestSaveDialog dialog([&folder](std::string& name, std::string& chosenFolder) {
    name = "riser.wav";
    chosenFolder = folder;
  });
  plug.StartExportFromUI();
  ASSERT_EQ(dialog.prompts, 1);
  ASSERT_TRUE(mokan::WaitForExportJobs(20s));

  // Before: the trimmed copy of the faded hit, which fades the edges again.
  const auto oldHit = BuildTrimmedSampleCopy(FadedCopy(*hit, 500, 4000, fade), {500, 4000});
  const mokan::ExportRenderConfig settings{static_cast<float>(plug.GetParam(kParamFadeIn)->Value() / 100.0), 1.0f,
                                           std::pow(10.0f, -3.0f / 20.0f), 1.0f};
  mokan::ExportRenderData mix;
  ASSERT_TRUE(mokan::RenderNormalExport(*riser, *oldHit, settings, mix));
  std::ifstream in(dir.file("riser.wav"), std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(file.size(), 44u + 6u * static_cast<size_t>(mix.numFrames));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), mokan::ConvertToPcm24Bytes(mix.interleaved));
  EXPECT_EQ(hit->left, MakeVaryingHit()->left) << "the shared hit is never changed";
}
