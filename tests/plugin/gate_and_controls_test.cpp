// The stutter gate on the riser, MIDI controllers 1 and 11, preview
// commands, output connections and the reset.
#include "tests/plugin/plugin_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mokan_test;

namespace {

// The gate at 44 100 Hz and 8 Hz: period 5512, ramp 88 (2 ms), half 2756.
float GateAt8Hz(int sample)
{
  // Period 5512 is 44100 / 8 = 5512.5 with the half sample dropped. The gate opens over 88 samples
  // and stays open up to 2667. It then closes over 88 samples so that the open part ends at 2756,
  // and it stays shut for the rest of the period.
  const int phase = sample % 5512;
  if (phase <= 87)
    return static_cast<float>(phase) / 88.0f;
  if (phase <= 2667)
    return 1.0f;
  if (phase <= 2755)
    return static_cast<float>(2756 - phase) / 88.0f;
  return 0.0f;
}

// A rig playing a long constant riser of level 1 with a silent hit.
PlayerRig& StartConstantRiser(PlayerRig& rig, double rate, double depth)
{
  rig.plug->GetParam(kParamStutterRate)->Set(rate);
  rig.plug->GetParam(kParamStutterDepth)->Set(depth);
  // A 30000-sample riser with a silent hit, so any change in the output comes from the gate alone.
  rig.Load(MakeRiser(30000, 30000, 0, 1.0f, 0), MakeHit(10, 0.0f));
  rig.NoteOn(0);
  return rig;
}

} // namespace

TEST(StutterGate, At8HzFollowsThePeriodRampAndHalfWithSmoothing)
{
  PlayerRig rig;
  StartConstantRiser(rig, 8.0, 1.0);
  const std::vector<double> out = rig.RenderLeft(2 * 5512 + 100);

  float gain = 1.0f;
  // A one-pole smoother with a time constant of 88.2 samples, that is 2 ms at 44100 Hz, applied to
  // the ideal gate shape.
  const float coefficient = 1.0f / 88.2f;
  double worst = 0.0;
  for (int n = 0; n < static_cast<int>(out.size()); ++n)
  {
    // The model's gain is stepped once per sample before comparing, matching an output taken after
    // smoothing.
    gain += (GateAt8Hz(n) - gain) * coefficient;
    worst = std::max(worst, std::fabs(out[static_cast<size_t>(n)] - gain));
  }
  EXPECT_LT(worst, 1e-5);
  // Sample 3555 lies 800 samples into the closed half, so the smoothed gain has fallen below
  // 0.001.
  EXPECT_LT(out[2755 + 800], 1e-3) << "closed in the second half";
  EXPECT_GT(out[5512 + 2000], 0.999) << "open again in the next period";
}

TEST(StutterGate, DepthScalesHowFarTheGateCloses)
{
  PlayerRig rig;
  StartConstantRiser(rig, 8.0, 0.5);
  const std::vector<double> out = rig.RenderLeft(5512);
  // With depth 0.5 the closed level is 1 - 0.5 = 0.5 and the open level stays 1.
  EXPECT_NEAR(out[5000], 0.5, 1e-4);
  EXPECT_NEAR(out[2000], 1.0, 1e-4);
}

// Either zero turns the gate off, so every output sample must be exactly 1.
TEST(StutterGate, ZeroDepthOrZeroRateLeavesTheGateOpen)
{
  const struct
  {
    double rate;
    double depth;
  } cases[] = {{8.0, 0.0}, {0.0, 1.0}};
  for (const auto& c : cases)
  {
    PlayerRig rig;
    StartConstantRiser(rig, c.rate, c.depth);
    const std::vector<double> out = rig.RenderLeft(6000);
    for (size_t i = 0; i < out.size(); i += 97)
      ASSERT_EQ(out[i], 1.0) << "rate " << c.rate << " depth " << c.depth << " sample " << i;
  }
}

TEST(MidiControllers, SetTheParametersAndQueueTheChangesForTheEditor)
{
  PlayerRig rig;
  // Controller 1 sets the rate as value / 127 × 30 Hz, so 127 gives 30 and 64 gives about 15.1.
  // Controller 11 sets the depth as value / 127, so 0 gives 0.
  rig.host.QueueMidi(iplug::IMidiMsg::ControlChange(0, 0, 1, 127));
  rig.host.QueueMidi(iplug::IMidiMsg::ControlChange(1, 5, 11, 0));
  rig.host.QueueMidi(iplug::IMidiMsg::ControlChange(2, 0, 1, 64));
  rig.host.QueueMidi(iplug::IMidiMsg::ControlChange(3, 0, 7, 100)); // other controllers do nothing
  rig.host.ProcessBlock(64);

  EXPECT_DOUBLE_EQ(rig.plug->GetParam(kParamStutterRate)->Value(), 64.0 / 127.0 * 30.0);
  EXPECT_EQ(rig.plug->GetParam(kParamStutterDepth)->Value(), 0.0);
  EXPECT_EQ(rig.plug->GetParam(kParamMasterVolume)->Value(), 100.0);
  // Changes from controllers reach the editor through the plugin's own queue and never through
  // host notifications.
  EXPECT_TRUE(rig.host.GetHostNotifications().empty()) << "controllers are not host automation";

  iplug::ParamTuple change;
  const struct
  {
    int idx;
    double value;
  } expected[] = {{1, 30.0}, {2, 0.0}, {1, 64.0 / 127.0 * 30.0}};
  for (const auto& e : expected)
  {
    ASSERT_TRUE(MOKANTestAccess::PopParamChange(*rig.plug, change));
    EXPECT_EQ(change.idx, e.idx);
    EXPECT_DOUBLE_EQ(change.value, e.value);
  }
  EXPECT_FALSE(MOKANTestAccess::PopParamChange(*rig.plug, change));
}

TEST(MidiControllers, The33rdChangeBeforeTheEditorPopsIsDroppedButStillApplied)
{
  PlayerRig rig;
  for (int v = 0; v < 33; ++v)
    rig.host.QueueMidi(iplug::IMidiMsg::ControlChange(v, 0, 11, v));
  rig.host.ProcessBlock(64);
  // All 33 values are applied, so the last one, 32/127, is the one the parameter holds.
  EXPECT_DOUBLE_EQ(rig.plug->GetParam(kParamStutterDepth)->Value(), 32.0 / 127.0) << "the parameter is set";

  iplug::ParamTuple change;
  int popped = 0;
  while (MOKANTestAccess::PopParamChange(*rig.plug, change))
  {
    EXPECT_DOUBLE_EQ(change.value, popped / 127.0);
    ++popped;
  }
  // The queue holds 32 changes, values 0/127 through 31/127, and the 33rd is lost.
  EXPECT_EQ(popped, 32);
}

TEST(MidiControllers, NewRateAppliesFromTheControllersSample)
{
  PlayerRig rig;
  StartConstantRiser(rig, 0.0, 1.0);
  // Controller 1 at 127 arrives at offset 40 and sets the rate to 30 Hz from that sample on.
  rig.host.QueueMidi(iplug::IMidiMsg::ControlChange(40, 0, 1, 127));
  rig.host.ProcessBlock(64);
  const std::vector<double>& out = rig.host.Output(0);
  EXPECT_EQ(out[39], 1.0) << "open before the controller";
  // The new rate starts the gate at phase 0, whose target of 0 begins pulling the smoothed gain
  // down at once.
  EXPECT_LT(out[40], 0.99) << "phase 0 of the gate at 30 Hz pulls the gain down";
}

TEST(PreviewCommands, The17thCommandIsDroppedAndTheFirst16ArriveInOrder)
{
  PlayerRig rig;
  rig.Load(MakeRiser(1000, 900, 0, 0.2f, 0), MakeHit(100, 0.5f));
  for (int i = 0; i < 15; ++i)
    EXPECT_TRUE(rig.plug->PushPreviewCommand({kPreviewStop, 60, 0}));
  EXPECT_TRUE(rig.plug->PushPreviewCommand({kPreviewStart, 60, 100}));
  EXPECT_FALSE(rig.plug->PushPreviewCommand({kPreviewStop, 60, 0})) << "the 17th finds the queue full";
  rig.host.ProcessBlock(64);
  EXPECT_EQ(MOKANTestAccess::RiserPos(*rig.plug), 64) << "the last command to arrive was the start";
  // The riser level 0.2 is scaled by velocity / 127, here 100 / 127.
  EXPECT_NEAR(rig.host.Output(0)[0], 0.2 * 100.0 / 127.0, 1e-6);
}

TEST(PreviewCommands, AnyKindOtherThanStartStops)
{
  PlayerRig rig;
  rig.Load(MakeRiser(1000, 900, 0, 0.2f, 0), MakeHit(100, 0.5f));
  rig.plug->PushPreviewCommand({kPreviewStart, 60, 100});
  rig.host.ProcessBlock(64);
  // Kind 7 is neither start nor stop and is still treated as a stop. 256 frames give the stop fade
  // time to end and the position to reach -1.
  rig.plug->PushPreviewCommand({7, 60, 0});
  rig.host.ProcessBlock(256);
  EXPECT_EQ(MOKANTestAccess::RiserPos(*rig.plug), -1);
}

TEST(Outputs, OnlyConnectedChannelsAreWritten)
{
  const struct
  {
    int connected;
    bool left;
    bool right;
  } cases[] = {{2, true, true}, {1, true, false}, {0, false, false}};
  for (const auto& c : cases)
  {
    PlayerRig rig;
    rig.Load(MakeRiser(1000, 900, 0, 0.2f, 0), MakeHit(100, 0.5f));
    rig.host.SetOutputsConnected(c.connected);
    // Every output is filled with 7 before the block, so a channel the plugin did not write keeps
    // 7.
    rig.host.SetOutputFill(7.0);
    rig.NoteOn(0);
    rig.host.ProcessBlock(64);
    for (int ch = 0; ch < 2; ++ch)
    {
      const bool written = ch == 0 ? c.left : c.right;
      const double expected = written ? 0.2 : 7.0;
      for (int s = 0; s < 64; s += 9)
        EXPECT_NEAR(rig.host.Output(ch)[static_cast<size_t>(s)], expected, 1e-6)
          << c.connected << " connected, channel " << ch << ", sample " << s;
    }
  }
}

TEST(Reset, StopFadeIsFiveMillisecondsAndAtLeastOneSample)
{
  const struct
  {
    double rate;
    int samples;
  } cases[] = {{44100.0, 220}, {48000.0, 240}, {96000.0, 480}, {400.0, 2}, {399.0, 1}, {100.0, 1}};
  for (const auto& c : cases)
  {
    MOKAN plug{iplug::InstanceInfo{}};
    iplug::HeadlessHost host(plug);
    host.Reset(c.rate, 128);
    EXPECT_EQ(MOKANTestAccess::StopFadeSamples(plug), c.samples) << c.rate;
    EXPECT_EQ(MOKANTestAccess::Engine(plug).settings().sampleRate, c.rate);
  }
}

TEST(Reset, StopBeforeAnyResetStillEndsTheVoices)
{
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host(plug);
  // Playback is set directly, with no host Reset, so the stop fade has its value from before any
  // reset.
  MOKANTestAccess::SetPlayback(plug, MakeRiser(1000, 900, 0, 0.2f, 1), MakeHit(100, 0.5f), 0, 100, 1);
  host.QueueMidi(iplug::IMidiMsg::NoteOn(0, 0, 60, 127));
  host.QueueMidi(iplug::IMidiMsg::NoteOff(10, 0, 60));
  host.ProcessBlock(64);
  EXPECT_EQ(MOKANTestAccess::RiserPos(plug), -1);
  for (int s = 0; s < 64; ++s)
    ASSERT_TRUE(std::isfinite(host.Output(0)[static_cast<size_t>(s)])) << s;
  // The note-off at frame 10 ends the voice, so frame 11 is already silent.
  EXPECT_EQ(host.Output(0)[11], 0.0);
}

TEST(EmptyBlock, StillTakesUpRunsPreviewCommandsAndKeepsMidiForLater)
{
  PlayerRig rig;
  rig.Load(MakeRiser(1000, 900, 0, 0.2f, 0), MakeHit(100, 0.5f)); // taken up by a 0-frame block
  ASSERT_NE(MOKANTestAccess::Riser(*rig.plug), nullptr);

  rig.plug->PushPreviewCommand({kPreviewStart, 60, 127});
  rig.host.QueueMidi(iplug::IMidiMsg::NoteOff(10, 0, 60));
  // A 0-frame block still takes up the loaded playback and runs the preview start. The note-off at
  // offset 10 is held for the next block.
  rig.host.ProcessBlock(0);
  EXPECT_EQ(MOKANTestAccess::RiserPos(*rig.plug), 0) << "the preview start ran";

  rig.host.ProcessBlock(64);
  const std::vector<double>& out = rig.host.Output(0);
  EXPECT_NEAR(out[9], 0.2, 1e-6);
  // With velocity 127, frame 9 is still the full 0.2. The fade that begins at frame 10 has lowered
  // the level by frame 12.
  EXPECT_LT(out[12], 0.2) << "the note-off kept its offset of 10 and started the fade";
}
