// The voices on their own: velocity, the hit's start before the riser's body
// ends, stop fades and the stutter gate, sample by sample. At 400 Hz the
// gate's smoothing is off (the gain reaches its target at once) and its ramps
// are one sample long, so each output is a plain product; a stop fades over
// 2 samples.
#include "plugin/voices.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

constexpr double kRate = 400.0;
constexpr float kRiserLevel = 0.25f;
constexpr float kHitLevel = 0.5f;

mokan::RiserData ConstantRiser(int frames, int bodyFrames, int crossfadeHalfFrames)
{
  mokan::RiserData riser;
  riser.left.assign(static_cast<size_t>(frames), kRiserLevel);
  riser.right.assign(static_cast<size_t>(frames), kRiserLevel);
  riser.sampleRate = kRate;
  riser.riserFrames = bodyFrames;
  riser.crossfadeHalfFrames = crossfadeHalfFrames;
  return riser;
}

mokan::SampleData ConstantHit(int frames)
{
  mokan::SampleData hit;
  hit.left.assign(static_cast<size_t>(frames), kHitLevel);
  hit.right.assign(static_cast<size_t>(frames), kHitLevel);
  hit.sampleRate = kRate;
  hit.numChannels = 2;
  return hit;
}

// Voices at kRate with unit gains, no fade-in, riser and hit set.
void Prepare(mokan::Voices& voices, const mokan::RiserData& riser, const mokan::SampleData& hit)
{
  voices.ResetStopFade(kRate);
  voices.SetSampleRate(kRate);
  voices.SetGains(1.0f, 1.0f, 1.0f);
  voices.SetFadeIn(0.0f);
  voices.SetSources(&riser, &hit, 0, static_cast<int>(hit.left.size()));
}

std::vector<double> RenderLeft(mokan::Voices& voices, int frames)
{
  std::vector<double> out(static_cast<size_t>(frames), -1.0);
  voices.Render(out.data(), nullptr, 0, frames);
  return out;
}

struct PlayCase
{
  const char* name;
  int velocity;
  int bodyFrames;          // the riser's body; its channels are 200 frames long
  int crossfadeHalfFrames;
  float stutterRate;       // Hz
  float stutterDepth;
  int stopAt;              // sample of a stop; -1 for none
  std::vector<std::pair<int, double>> expected; // sample, left output
};

const float kHalfVelocity = 64.0f / 127.0f;

const PlayCase kPlayCases[] = {
  {"VelocityScalesBothVoices", 64, 10, 0, 0.0f, 0.0f, -1,
   {{0, kRiserLevel * kHalfVelocity}, {10, (kRiserLevel + kHitLevel) * kHalfVelocity}}},
  {"VelocityAbove127PlaysAtFullLevel", 300, 10, 0, 0.0f, 0.0f, -1, {{0, 0.25}, {10, 0.75}}},
  {"HitStartsHalfACrossfadeBeforeTheBodyEnds", 127, 50, 20, 0.0f, 0.0f, -1, {{29, 0.25}, {30, 0.75}}},
  {"CrossfadeLongerThanTheBodyStartsTheHitWithTheRiser", 127, 10, 30, 0.0f, 0.0f, -1, {{0, 0.75}}},
  {"StopFadesBothVoicesOverTheStopFade", 127, 0, 0, 0.0f, 0.0f, 5,
   {{4, 0.75}, {5, 0.75}, {6, 0.375}, {7, 0.0}, {50, 0.0}}},
  {"StopBeforeTheHitFadesTheRiserAndTheHitNeverStarts", 127, 50, 0, 0.0f, 0.0f, 5,
   {{5, 0.25}, {6, 0.125}, {7, 0.0}, {60, 0.0}}},
  // 10 Hz: a period of 40 samples, closed from sample 20 (half) to 39, and
  // rising from 0 at its first sample.
  {"GateAtFullDepthClosesTheSecondHalfOfEachPeriod", 127, 200, 0, 10.0f, 1.0f, -1,
   {{0, 0.0}, {1, 0.25}, {19, 0.25}, {20, 0.0}, {39, 0.0}, {40, 0.0}, {41, 0.25}}},
  {"GateAtHalfDepthClosesHalfWay", 127, 200, 0, 10.0f, 0.5f, -1, {{5, 0.25}, {25, 0.125}, {45, 0.25}}},
  {"GateWithZeroDepthStaysOpen", 127, 200, 0, 10.0f, 0.0f, -1, {{0, 0.25}, {25, 0.25}}},
  {"GateWithZeroRateStaysOpen", 127, 200, 0, 0.0f, 1.0f, -1, {{0, 0.25}, {25, 0.25}}},
};

void PrintTo(const PlayCase& c, std::ostream* os)
{
  *os << c.name;
}

class VoicesPlayTest : public ::testing::TestWithParam<PlayCase>
{
};

} // namespace

TEST_P(VoicesPlayTest, OutputFollowsTheRule)
{
  const PlayCase& c = GetParam();
  const mokan::RiserData riser = ConstantRiser(200, c.bodyFrames, c.crossfadeHalfFrames);
  const mokan::SampleData hit = ConstantHit(100);
  mokan::Voices voices;
  Prepare(voices, riser, hit);
  voices.SetStutterRate(c.stutterRate);
  voices.SetStutterDepth(c.stutterDepth);
  voices.Start(c.velocity);

  std::vector<double> out(100, -1.0);
  const int stopAt = c.stopAt >= 0 ? c.stopAt : 100;
  voices.Render(out.data(), nullptr, 0, stopAt);
  if (c.stopAt >= 0)
  {
    voices.Stop();
    voices.Render(out.data(), nullptr, stopAt, 100);
  }
  for (const auto& [sample, value] : c.expected)
    EXPECT_NEAR(out[static_cast<size_t>(sample)], value, 1e-6) << "sample " << sample;
}

INSTANTIATE_TEST_SUITE_P(Cases, VoicesPlayTest, ::testing::ValuesIn(kPlayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoicesGate, ShortenedPeriodWrapsTheGateAndItOpensAgain)
{
  const mokan::RiserData riser = ConstantRiser(200, 200, 0);
  const mokan::SampleData hit = ConstantHit(100);
  mokan::Voices voices;
  Prepare(voices, riser, hit);
  voices.SetStutterRate(10.0f); // period 40
  voices.SetStutterDepth(1.0f);
  voices.Start(127);
  std::vector<double> out(80, -1.0);
  voices.Render(out.data(), nullptr, 0, 30); // 30 samples into the period

  // 20 Hz: a period of 20 closed from 10. The gate stands at 30 % 20 = 10.
  voices.SetStutterRate(20.0f);
  voices.Render(out.data(), nullptr, 30, 80);
  EXPECT_EQ(out[30], 0.0);
  EXPECT_EQ(out[39], 0.0);
  EXPECT_EQ(out[40], 0.0) << "a new period starts closed";
  EXPECT_NEAR(out[41], 0.25, 1e-6) << "and opens again";
  EXPECT_NEAR(out[49], 0.25, 1e-6);
  EXPECT_EQ(out[50], 0.0);
  EXPECT_NEAR(out[61], 0.25, 1e-6);
}

TEST(VoicesGate, PeriodFollowsTheSampleRate)
{
  const mokan::RiserData riser = ConstantRiser(200, 200, 0);
  const mokan::SampleData hit = ConstantHit(100);
  mokan::Voices voices;
  Prepare(voices, riser, hit);
  voices.SetStutterRate(10.0f);
  voices.SetStutterDepth(1.0f);
  voices.Start(127);
  ASSERT_NEAR(RenderLeft(voices, 40)[25], 0.0, 1e-6) << "closed at 25 of 40";

  // 200 Hz at the same rate: a period of 20, closed from 10.
  voices.SetSampleRate(200.0);
  voices.Start(127);
  const std::vector<double> out = RenderLeft(voices, 40);
  EXPECT_NEAR(out[9], 0.25, 1e-6);
  EXPECT_EQ(out[10], 0.0);
  EXPECT_EQ(out[20], 0.0);
  EXPECT_NEAR(out[21], 0.25, 1e-6);
}

TEST(VoicesGate, RenderingInPiecesGivesTheSameSamplesAsAtOnce)
{
  // 44 100 Hz, so the gate ramps over 2 ms and its gain is smoothed: every
  // piece must carry the gate, the smoothing and the positions over.
  mokan::RiserData riser = ConstantRiser(20000, 12000, 500);
  for (size_t i = 0; i < riser.left.size(); ++i)
    riser.left[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
  const mokan::SampleData hit = ConstantHit(6000);
  const auto render = [&](const std::vector<int>& cuts) {
    mokan::Voices voices;
    voices.ResetStopFade(44100.0);
    voices.SetSampleRate(44100.0);
    voices.SetGains(0.8f, 0.6f, 0.9f);
    voices.SetFadeIn(0.3f);
    voices.SetSources(&riser, &hit, 0, 6000);
    voices.SetStutterRate(8.0f);
    voices.SetStutterDepth(0.7f);
    voices.Start(100);
    std::vector<double> out(16000, -1.0);
    int start = 0;
    for (int cut : cuts)
    {
      voices.Render(out.data(), nullptr, start, cut);
      start = cut;
    }
    voices.Render(out.data(), nullptr, start, 16000);
    return out;
  };
  const std::vector<double> whole = render({});
  const std::vector<double> pieces = render({1, 2, 87, 3000, 3001, 5512, 11500, 11501, 15999});
  ASSERT_EQ(pieces.size(), whole.size());
  for (size_t s = 0; s < whole.size(); ++s)
    ASSERT_EQ(pieces[s], whole[s]) << "sample " << s;
}
