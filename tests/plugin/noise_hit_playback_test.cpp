// An ordinary hit that once made the plug-in send NaN and values near 3e38
// to the host: 3 s of decaying noise, 48 kHz stereo 16-bit, made into a
// one-beat riser at 120 BPM. Its reversed reverb is compressed by a ratio
// just above 1/16, where Rubber Band's full analysis reads past its buffers.
// A fresh plug-in loads the file, renders and plays it once, the whole way
// from file to host; the stretch tests hold the library's fault itself
// (finite, exact and the same in every run) across the ratios around it.
#include "engine/signal.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/sample_jobs_test_support.h"
#include "tests/support/test_audio_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace mokan_test;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

bool WriteDecayingNoiseHit(const std::string& path)
{
  const int frames = 3 * kRate;
  mokan::test::TestChannels channels(2, std::vector<float>(static_cast<size_t>(frames)));
  uint32_t seed = 2024;
  for (int i = 0; i < frames; ++i)
  {
    const float envelope = 0.9f * std::exp(-3.0f * static_cast<float>(i) / kRate);
    for (std::vector<float>& channel : channels)
    {
      seed = seed * 1664525u + 1013904223u;
      channel[static_cast<size_t>(i)] = envelope * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
  }
  return mokan::test::WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, kRate);
}

} // namespace

TEST(NoiseHitPlayback, OneBeatRiserOfAThreeSecondNoiseHitPlaysFiniteOutput)
{
  mokan::test::TempDir dir;
  const std::string path = dir.file("noise-hit.wav");
  ASSERT_TRUE(WriteDecayingNoiseHit(path));

  PlayerRig rig(kRate, kBlock);
  MOKAN& plug = *rig.plug;
  rig.host.SetTempo(120.0);
  plug.GetParam(kParamRiserLength)->Set(2.0); // "1": one beat
  rig.host.ProcessBlock(kBlock);
  plug.LoadSampleFromFile(path.c_str(), false);
  ASSERT_TRUE(WaitForSampleJobs(plug));
  ASSERT_TRUE(WaitUntil([&] {
    rig.host.ProcessBlock(kBlock);
    return MOKANTestAccess::Riser(plug) != nullptr || !plug.HasPendingRender();
  }));
  const auto riser = MOKANTestAccess::Riser(plug);
  ASSERT_NE(riser, nullptr) << "no riser was rendered";
  ASSERT_EQ(riser->riserFrames, kRate / 2);

  // The whole riser and the whole hit after it.
  rig.NoteOn(0);
  const int frames = riser->riserFrames + 3 * kRate + kBlock;
  const std::vector<std::vector<double>> out = rig.host.Render(frames);
  double peak = 0.0;
  size_t nonFinite = 0;
  for (const std::vector<double>& channel : out)
    for (const double sample : channel)
    {
      nonFinite += std::isfinite(sample) ? 0 : 1;
      peak = std::max(peak, std::isfinite(sample) ? std::fabs(sample) : 0.0);
    }
  EXPECT_EQ(nonFinite, 0u);
  EXPECT_GT(peak, 0.1) << "riser and hit sound";
  EXPECT_LT(peak, 4.0) << "nothing far beyond the hit's own level";
  // The riser itself, as the engine published it, is finite too.
  EXPECT_TRUE(mokan::allFiniteStereo(riser->left, riser->right));
}
