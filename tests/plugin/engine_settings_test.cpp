// The player passes tempo, Lush, riser length and stretch quality to the
// engine: all four with the first block, afterwards only real changes.
#include "tests/plugin/plugin_test_support.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// A copy of what the engine last received, plus its generation counter, which advances once for
// each setter that asked for a rebuild.
struct EngineSettings
{
  double bpm;
  float lush;
  double beats;
  mokan::EStretchQuality quality;
  double rate;
  int generation;
};

EngineSettings Read(MOKAN& plug)
{
  mokan::MokanProcessor& engine = MOKANTestAccess::Engine(plug);
  // settings() is read once, so all fields come from the same read.
  const mokan::MokanProcessor::Settings settings = engine.settings();
  return {settings.bpm,        settings.lush, settings.riserLengthBeats, settings.stretchQuality, settings.sampleRate,
          engine.generation()};
}

class EngineSettingsTest : public ::testing::Test
{
protected:
  // Sets values the engine does not start with, so the first block must send them.
  void SetUp() override
  {
    // Lush 55 arrives as the fraction 0.55 and riser length 2 as table index 2 (1 beat). Stretch
    // quality 1 maps to kStretchQualityLow.
    plug.GetParam(kParamLush)->Set(55.0);
    plug.GetParam(kParamRiserLength)->Set(2.0);
    plug.GetParam(kParamStretchQuality)->Set(1.0);
    // Reset supplies the sample rate before the first block. The tempo is set before that block so
    // it is sent together with the other three.
    host.Reset(48000.0, 64);
    host.SetTempo(100.0);
    host.ProcessBlock(64);
    first = Read(plug);
  }

  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host{plug};
  EngineSettings first{};
};

} // namespace

TEST_F(EngineSettingsTest, FirstBlockSendsAllFourSettingsAndTheResetSendsTheRate)
{
  EXPECT_EQ(first.rate, 48000.0);
  EXPECT_EQ(first.bpm, 100.0);
  EXPECT_FLOAT_EQ(first.lush, 0.55f);
  EXPECT_EQ(first.beats, 1.0) << "index 2 of the length table";
  EXPECT_EQ(first.quality, mokan::kStretchQualityLow);
  EXPECT_EQ(MOKANTestAccess::HostBpm(plug), 100.0);
}

TEST_F(EngineSettingsTest, SteadySettingsSendNothing)
{
  for (int i = 0; i < 10; ++i)
    host.ProcessBlock(64);
  EXPECT_EQ(Read(plug).generation, first.generation) << "no rebuild was requested";
}

TEST_F(EngineSettingsTest, ChangesWithinTheTolerancesAreNotSent)
{
  host.SetTempo(100.009);                       // within 0.01 BPM
  plug.GetParam(kParamLush)->Set(55.005);       // 0.00005 as a fraction, within 0.0001
  plug.GetParam(kParamRiserLength)->Set(2.3);   // rounds to the same item
  host.ProcessBlock(64);

  const EngineSettings now = Read(plug);
  EXPECT_EQ(now.bpm, 100.0);
  EXPECT_FLOAT_EQ(now.lush, 0.55f);
  EXPECT_EQ(now.generation, first.generation);
  EXPECT_EQ(MOKANTestAccess::HostBpm(plug), 100.0);
}

TEST_F(EngineSettingsTest, EachChangeBeyondItsToleranceIsSentOnce)
{
  host.SetTempo(100.02);
  host.ProcessBlock(64);
  EngineSettings now = Read(plug);
  EXPECT_EQ(now.bpm, 100.02);
  // A tempo change of 0.02 is past the 0.01 tolerance and costs exactly one rebuild.
  EXPECT_EQ(now.generation, first.generation + 1);

  plug.GetParam(kParamLush)->Set(56.0);
  // Index 6 is the last table entry, 16 beats, and quality 0 maps to kStretchQualityHigh.
  plug.GetParam(kParamRiserLength)->Set(6.0);
  plug.GetParam(kParamStretchQuality)->Set(0.0);
  host.ProcessBlock(64);
  // The second block sees no new change, so it must add nothing to the count below.
  host.ProcessBlock(64);
  now = Read(plug);
  EXPECT_FLOAT_EQ(now.lush, 0.56f);
  EXPECT_EQ(now.beats, 16.0);
  EXPECT_EQ(now.quality, mokan::kStretchQualityHigh);
  EXPECT_EQ(now.generation, first.generation + 4) << "three setters, one rebuild each, nothing more";
}

TEST(EngineSettings, WithoutAHostTempoTheDefaultOf120IsUsed)
{
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host(plug);
  host.Reset(44100.0, 64);
  host.ProcessBlock(64);
  // Without a SetTempo call the host supplies no tempo, so both the stored host BPM and GetTempo
  // fall back to 120.
  EXPECT_EQ(MOKANTestAccess::HostBpm(plug), 120.0);
  EXPECT_EQ(plug.GetTempo(), 120.0);

  host.SetTempo(140.0);
  host.ProcessBlock(64);
  EXPECT_EQ(Read(plug).bpm, 140.0);
}

TEST(EngineSettings, RiserLengthIndexIsTruncatedAndClamped)
{
  // The parameter itself never leaves 0..6; a host writing raw values goes
  // through the parameter's constrain first.
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host(plug);
  host.Reset(44100.0, 64);
  const struct
  {
    double value;
    double beats;
  } cases[] = {{0.0, 0.25}, {1.0, 0.5}, {3.0, 2.0}, {6.0, 16.0}, {99.0, 16.0}, {-3.0, 0.25}};
  for (const auto& c : cases)
  {
    plug.GetParam(kParamRiserLength)->Set(c.value);
    // One block per value, so each setting is sent before it is read.
    host.ProcessBlock(16);
    EXPECT_EQ(Read(plug).beats, c.beats) << c.value;
  }
}
