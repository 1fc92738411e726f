// Notes start the riser and, a fixed number of samples later, the hit; stops
// fade both voices; a second start restarts.
#include "tests/plugin/plugin_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace mokan_test;

namespace {

// The riser sits far below the 0.1 threshold of FirstHitSample and the hit far above it, so the
// first sample over 0.1 marks where the hit starts even while the riser still sounds under it.
constexpr float kRiserLevel = 0.001f;
constexpr float kHitLevel = 0.5f;

// First index at or after from where the hit (level 0.5) is audible.
int FirstHitSample(const std::vector<double>& out, int from = 0)
{
  // A negative from is cast to a huge size_t, so the loop never runs and -1 comes back; -1 also
  // means no sample ever passed 0.1.
  for (size_t i = static_cast<size_t>(from); i < out.size(); ++i)
  {
    if (out[i] > 0.1)
      return static_cast<int>(i);
  }
  return -1;
}

// The expected start is riserFrames minus crossfadeHalfFrames, held at 0 when that is negative:
// 1000 - 110 = 890, 64 - 0 = 64, 50 - 110 = -60 gives 0, and 110 - 110 = 0.
struct HitStartCase
{
  int riserFrames;
  int crossfadeHalfFrames;
  int noteOffset;
  int expectedStart; // in samples after the note
};

void PrintTo(const HitStartCase& c, std::ostream* os)
{
  *os << "riserFrames " << c.riserFrames << ", crossfadeHalf " << c.crossfadeHalfFrames << ", note at "
      << c.noteOffset;
}

class HitStartTest : public ::testing::TestWithParam<HitStartCase>
{
};

} // namespace

TEST_P(HitStartTest, HitStartsRiserFramesMinusHalfTheCrossfadeAfterTheRiser)
{
  const HitStartCase& c = GetParam();
  PlayerRig rig;
  // The riser buffer runs 300 frames past its body, so the riser is still sounding when the hit
  // comes in.
  rig.Load(MakeRiser(c.riserFrames + 300, c.riserFrames, c.crossfadeHalfFrames, kRiserLevel, 0),
           MakeHit(500, kHitLevel));
  rig.NoteOn(c.noteOffset);
  const std::vector<double> out = rig.RenderLeft(c.noteOffset + c.expectedStart + 200);

  // When the hit starts on the note's own sample, that first sample holds both voices: 0.001 +
  // 0.5.
  const float hitAtOnce = c.expectedStart == 0 ? kHitLevel : 0.0f;
  EXPECT_NEAR(out[static_cast<size_t>(c.noteOffset)], kRiserLevel + hitAtOnce, 1e-7) << "the riser starts at the note";
  if (c.noteOffset > 0)
  {
    // The sample just before the note must be silent, so a note inside a block cannot start early.
    EXPECT_EQ(out[static_cast<size_t>(c.noteOffset - 1)], 0.0);
  }
  EXPECT_EQ(FirstHitSample(out), c.noteOffset + c.expectedStart);
}

INSTANTIATE_TEST_SUITE_P(Offsets, HitStartTest,
                         ::testing::Values(HitStartCase{1000, 110, 0, 890},   // across many blocks
                                           HitStartCase{1000, 110, 37, 890},  // note inside a block
                                           HitStartCase{64, 0, 5, 64},
                                           HitStartCase{50, 110, 10, 0},      // same sample as the riser
                                           HitStartCase{110, 110, 0, 0}),
                         [](const auto& info) {
                           const HitStartCase& c = info.param;
                           return "Body" + std::to_string(c.riserFrames) + "_CrossfadeHalf" +
                                  std::to_string(c.crossfadeHalfFrames) + "_NoteAt" + std::to_string(c.noteOffset);
                         });

// Offset 70 lies past the end of a 64-frame block, so the note starts 70 - 64 = 6 frames into the
// next block. Nothing plays in the first block, and the one message is counted once.
TEST(Playback, NoteOffsetBeyondTheBlockFallsIntoTheNextBlock)
{
  PlayerRig rig; // 64-frame blocks
  rig.Load(MakeRiser(400, 300, 0, kRiserLevel, 0), MakeHit(100, kHitLevel));
  rig.NoteOn(70);
  rig.host.ProcessBlock(64);
  EXPECT_LT(MOKANTestAccess::RiserPos(*rig.plug), 0);
  rig.host.ProcessBlock(64);
  EXPECT_EQ(rig.host.Output(0)[5], 0.0);
  EXPECT_NEAR(rig.host.Output(0)[6], kRiserLevel, 1e-7);
  EXPECT_EQ(MOKANTestAccess::MidiActivityCount(*rig.plug), 1);
}

TEST(Playback, NotesAndControllersOnEveryChannelAreHandledAlike)
{
  // A host or keyboard may send on any of the 16 channels: 1, 10 (drums) and
  // 16 here, as the status byte's low four bits 0, 9 and 15.
  for (const int channel : {0, 9, 15})
  {
    SCOPED_TRACE(testing::Message() << "channel " << channel + 1);
    PlayerRig rig;
    rig.Load(MakeRiser(1000, 500, 0, kRiserLevel, 0), MakeHit(300, kHitLevel));

    // The note at offset 10 makes sample 9 silent and sample 10 the riser level.
    rig.host.QueueMidi(iplug::IMidiMsg::NoteOn(10, channel, 37, 127));
    rig.host.ProcessBlock(64);
    EXPECT_EQ(rig.host.Output(0)[9], 0.0);
    EXPECT_NEAR(rig.host.Output(0)[10], kRiserLevel, 1e-7) << "the note starts the riser";

    rig.host.QueueMidi(iplug::IMidiMsg::NoteOff(0, channel, 37));
    rig.host.ProcessBlock(64);
    // The stop fade is 220 samples long and linear, so 44 samples after the note-off the gain is
    // (220 - 44) / 220 = 0.8.
    EXPECT_NEAR(rig.host.Output(0)[44], kRiserLevel * 0.8, 1e-7) << "the note-off fades it out";
    // Rendering 256 samples passes the end of the 220-sample fade, so the riser is stopped by
    // then.
    rig.RenderLeft(256);
    EXPECT_EQ(MOKANTestAccess::RiserPos(*rig.plug), -1);

    rig.host.QueueMidi(iplug::IMidiMsg::NoteOn(0, channel, 90, 64));
    rig.host.QueueMidi(iplug::IMidiMsg::NoteOn(20, channel, 90, 0));
    rig.host.QueueMidi(iplug::IMidiMsg::ControlChange(30, channel, 1, 127));
    rig.host.QueueMidi(iplug::IMidiMsg::ControlChange(31, channel, 11, 0));
    rig.host.ProcessBlock(64);
    // Velocity 64 scales the riser by 64/127. The zero-velocity note-on at 20 starts a stop fade,
    // so sample 40 is 20 samples into it and quieter.
    EXPECT_NEAR(rig.host.Output(0)[19], kRiserLevel * 64.0f / 127.0f, 1e-7);
    EXPECT_LT(rig.host.Output(0)[40], rig.host.Output(0)[19]) << "a note-on with velocity 0 stops";
    EXPECT_DOUBLE_EQ(rig.plug->GetParam(kParamStutterRate)->Value(), 30.0);
    EXPECT_EQ(rig.plug->GetParam(kParamStutterDepth)->Value(), 0.0);
    // Six messages in all: the first note-on, the note-off, both note-ons of the third block and
    // the two controllers.
    EXPECT_EQ(MOKANTestAccess::MidiActivityCount(*rig.plug), 6);
  }
}

// Gain is velocity / 127 for both voices. With a 100-frame body and no crossfade, the hit starts
// at frame 100, so frame 120 holds the riser tail and the hit together.
TEST(Playback, VelocityScalesBothVoices)
{
  const struct
  {
    int velocity;
    float gain;
  } cases[] = {{127, 1.0f}, {64, 64.0f / 127.0f}, {1, 1.0f / 127.0f}};
  for (const auto& c : cases)
  {
    PlayerRig rig;
    rig.Load(MakeRiser(200, 100, 0, 0.2f, 0), MakeHit(100, kHitLevel));
    rig.NoteOn(0, c.velocity);
    const std::vector<double> out = rig.RenderLeft(150);
    EXPECT_NEAR(out[10], 0.2f * c.gain, 1e-6) << c.velocity;
    EXPECT_NEAR(out[120], (0.2f + kHitLevel) * c.gain, 1e-6) << c.velocity << " riser tail and hit";
  }
}

TEST(Playback, VolumesAndMasterApplyInDecibelsAndPercent)
{
  PlayerRig rig;
  rig.plug->GetParam(kParamRiserVolume)->Set(-6.0);
  rig.plug->GetParam(kParamHitVolume)->Set(6.0);
  rig.plug->GetParam(kParamMasterVolume)->Set(50.0);
  rig.Load(MakeRiser(200, 100, 0, 0.2f, 0), MakeHit(300, 0.1f));
  rig.NoteOn(0);
  const std::vector<double> out = rig.RenderLeft(250);
  // -6 dB gives a factor of about 0.501 and +6 dB about 1.995. Master 50 percent halves the sum,
  // so at frame 50 the output is about 0.2 * 0.501 * 0.5 = 0.0501.
  const double riser = 0.2 * std::pow(10.0, -6.0 / 20.0);
  const double hit = 0.1 * std::pow(10.0, 6.0 / 20.0);
  EXPECT_NEAR(out[50], riser * 0.5, 1e-6);
  EXPECT_NEAR(out[150], (riser + hit) * 0.5, 1e-6);
  // The riser buffer ends at frame 200 while the hit, from frame 100 with 300 frames, lasts to
  // frame 400.
  EXPECT_NEAR(out[220], hit * 0.5, 1e-6) << "riser ended, hit alone";
}

TEST(Playback, FadeInRisesOverTheFractionOfTheRiserBody)
{
  PlayerRig rig;
  // PlayerRig sets the fade-in to 0, so it is raised here to 50 percent of the riser body.
  rig.plug->GetParam(kParamFadeIn)->Set(50.0);
  // A silent hit leaves the output equal to the riser's fade-in gain times 1.0.
  rig.Load(MakeRiser(300, 201, 0, 1.0f, 0), MakeHit(10, 0.0f));
  rig.NoteOn(0);
  const std::vector<double> out = rig.RenderLeft(150);
  // n = 201 * 0.5 = 100 frames: gain i / 99.
  EXPECT_EQ(out[0], 0.0);
  EXPECT_NEAR(out[33], 33.0 / 99.0, 1e-6);
  EXPECT_NEAR(out[99], 1.0, 1e-6);
  EXPECT_NEAR(out[120], 1.0, 1e-6);
}

namespace {

// The three ways a sounding note is stopped, each expected to give the same fade.
enum class StopKind
{
  kNoteOff,
  kNoteOnVelocityZero,
  kPreviewStop
};

const char* StopKindName(StopKind kind)
{
  switch (kind)
  {
    case StopKind::kNoteOff: return "NoteOff";
    case StopKind::kNoteOnVelocityZero: return "NoteOnVelocityZero";
    case StopKind::kPreviewStop: return "PreviewStop";
  }
  return "Unknown";
}

void PrintTo(StopKind kind, std::ostream* os)
{
  *os << StopKindName(kind);
}

class StopFadeTest : public ::testing::TestWithParam<StopKind>
{
protected:
  // Stops at absolute sample 1000 (block 15, offset 40), while riser and hit play.
  void Stop(PlayerRig& rig)
  {
    switch (GetParam())
    {
      // The channel and note number of the stop differ from those of the note. Either message
      // still stops the playing voices.
      case StopKind::kNoteOff: rig.host.QueueMidi(iplug::IMidiMsg::NoteOff(40, 3, 72, 64)); break;
      case StopKind::kNoteOnVelocityZero: rig.host.QueueMidi(iplug::IMidiMsg::NoteOn(40, 9, 10, 0)); break;
      case StopKind::kPreviewStop: rig.plug->PushPreviewCommand({kPreviewStop, 60, 0}); break;
    }
  }
  // A MIDI stop at offset 40 of block 15 lands at 15 * 64 + 40 = 1000. The preview stop carries no
  // offset and acts from the block's first sample, 960.
  int StopSample() const { return GetParam() == StopKind::kPreviewStop ? 960 : 1000; }
};

} // namespace

TEST_P(StopFadeTest, BothVoicesFadeOverTheStopFadeAndFallSilent)
{
  PlayerRig rig;
  ASSERT_EQ(MOKANTestAccess::StopFadeSamples(*rig.plug), 220);
  // The hit starts at frame 900, so at the stop both voices sound at 0.2 + 0.1 = 0.3.
  rig.Load(MakeRiser(3000, 900, 0, 0.2f, 0), MakeHit(3000, 0.1f));
  rig.NoteOn(0);
  std::vector<double> out = rig.RenderLeft(960);
  ASSERT_GE(MOKANTestAccess::HitPos(*rig.plug), 0) << "both voices play";
  Stop(rig);
  const std::vector<double> tail = rig.RenderLeft(512);
  out.insert(out.end(), tail.begin(), tail.end());

  const int stop = StopSample();
  // The fade is linear from full gain: at k = 110 the output is 0.3 * 110 / 220 = 0.15.
  for (int k = 0; k < 220; k += 20)
    EXPECT_NEAR(out[static_cast<size_t>(stop + k)], 0.3 * (220 - k) / 220.0, 1e-6) << k;
  // Exactly 220 samples after the stop, both voices are silent and their positions reset to -1.
  EXPECT_EQ(out[static_cast<size_t>(stop + 220)], 0.0);
  EXPECT_EQ(out.back(), 0.0);
  EXPECT_EQ(MOKANTestAccess::RiserPos(*rig.plug), -1);
  EXPECT_EQ(MOKANTestAccess::HitPos(*rig.plug), -1);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopFadeTest,
                         ::testing::Values(StopKind::kNoteOff, StopKind::kNoteOnVelocityZero, StopKind::kPreviewStop),
                         [](const auto& info) { return std::string(StopKindName(info.param)); });

TEST(Playback, StopBeforeTheHitLetsTheRiserFadeAndTheHitNeverStarts)
{
  PlayerRig rig;
  rig.Load(MakeRiser(1000, 500, 0, kRiserLevel, 0), MakeHit(300, kHitLevel));
  rig.NoteOn(0);
  rig.host.ProcessBlock(64);
  rig.NoteOff(0);
  const std::vector<double> out = rig.RenderLeft(1000);
  // The stop at sample 64 comes long before the hit's start at 500, so the hit never begins. The
  // riser is silent once the 220-sample fade ends.
  EXPECT_EQ(FirstHitSample(out), -1);
  EXPECT_NEAR(out[0], kRiserLevel, 1e-7);
  EXPECT_EQ(out[220], 0.0);
}

TEST(Playback, StopDuringAStopFadeStartsTheFadeAgain)
{
  PlayerRig rig;
  rig.Load(MakeRiser(3000, 2000, 0, 0.2f, 0), MakeHit(10, 0.0f));
  rig.NoteOn(0);
  rig.host.ProcessBlock(64);
  rig.NoteOff(0);
  rig.host.ProcessBlock(64); // 64 samples into the fade
  rig.NoteOff(0);
  const std::vector<double> out = rig.RenderLeft(256);
  // A second stop 64 samples into the fade starts it again at full gain rather than continuing it,
  // so sample 110 is at half of 0.2.
  EXPECT_NEAR(out[0], 0.2, 1e-6) << "full length again";
  EXPECT_NEAR(out[110], 0.1, 1e-6);
  EXPECT_EQ(out[220], 0.0);
}

TEST(Playback, SecondStartRestartsTheRiserAndCutsTheHit)
{
  PlayerRig rig;
  // The ramp riser makes frame i equal i * 0.0001, so the output shows which riser frame plays.
  rig.Load(MakeRampRiser(2000, 200, 0, 0.0001f, 0), MakeHit(2000, kHitLevel));
  rig.NoteOn(0, 127);
  rig.host.ProcessBlock(64);
  rig.host.ProcessBlock(64);
  rig.host.ProcessBlock(64);
  rig.host.ProcessBlock(64); // the hit started at sample 200
  ASSERT_GE(MOKANTestAccess::HitPos(*rig.plug), 0);
  rig.NoteOff(0);
  rig.host.ProcessBlock(10); // a stop fade runs
  // A start during a stop fade restarts the riser at frame 0 with the new velocity and no fade. It
  // also cuts the hit, and after one 64-frame block the riser position is 64.
  rig.NoteOn(0, 64);
  rig.host.ProcessBlock(64);
  const std::vector<double>& out = rig.host.Output(0);
  const float gain = 64.0f / 127.0f;
  EXPECT_EQ(out[0], 0.0) << "riser frame 0, no hit";
  EXPECT_NEAR(out[10], 10 * 0.0001f * gain, 1e-7) << "frame 10 at the new velocity, no fade";
  EXPECT_EQ(MOKANTestAccess::HitPos(*rig.plug), -1);
  EXPECT_EQ(MOKANTestAccess::RiserPos(*rig.plug), 64);
}

TEST(Playback, HitPlaysAloneFromItsRegionWhenThereIsNoRiser)
{
  PlayerRig rig;
  auto hit = MakeHit(1000, 0.0f);
  for (int i = 0; i < 1000; ++i)
    hit->left[static_cast<size_t>(i)] = hit->right[static_cast<size_t>(i)] = static_cast<float>(i) * 0.001f;
  // With no riser, the hit plays frames 300 up to 400 of its buffer from the note on. The ramp
  // makes frame i read i * 0.001, so the output runs from 0.300 at sample 3 to 0.399 at sample
  // 102.
  MOKANTestAccess::SetPlayback(*rig.plug, nullptr, hit, 300, 400, 1);
  rig.NoteOn(3);
  const std::vector<double> out = rig.RenderLeft(128);
  EXPECT_EQ(out[2], 0.0);
  EXPECT_NEAR(out[3], 0.300, 1e-6) << "first frame of the region";
  EXPECT_NEAR(out[102], 0.399, 1e-6) << "last frame of the region";
  EXPECT_EQ(out[103], 0.0);
  EXPECT_EQ(MOKANTestAccess::HitPos(*rig.plug), -1);
}

TEST(Playback, EmptyHitRegionNeverStarts)
{
  PlayerRig rig;
  // A region whose start equals its end, 200 to 200, holds no frames, so only the riser plays.
  MOKANTestAccess::SetPlayback(*rig.plug, MakeRiser(300, 100, 0, kRiserLevel, 1), MakeHit(500, kHitLevel), 200, 200, 1);
  rig.NoteOn(0);
  const std::vector<double> out = rig.RenderLeft(400);
  EXPECT_EQ(FirstHitSample(out), -1);
  EXPECT_NEAR(out[250], kRiserLevel, 1e-7) << "the riser plays alone";
}

TEST(Playback, StartWithoutRiserOrHitChangesNothing)
{
  PlayerRig rig;
  // With nothing loaded, a note leaves the output silent and both positions at -1.
  rig.NoteOn(0);
  const std::vector<double> out = rig.RenderLeft(64);
  EXPECT_EQ(out[10], 0.0);
  EXPECT_EQ(MOKANTestAccess::RiserPos(*rig.plug), -1);
  EXPECT_EQ(MOKANTestAccess::HitPos(*rig.plug), -1);
}

TEST(Playback, DebugStageChangesNothingAudible)
{
  std::vector<double> outputs[2];
  for (int stage = 0; stage < 2; ++stage)
  {
    PlayerRig rig;
    // Debug stage 3 against 0, with stutter active, must give sample-for-sample the same output.
    rig.plug->GetParam(kParamDebugStage)->Set(stage == 0 ? 0.0 : 3.0);
    rig.plug->GetParam(kParamStutterRate)->Set(12.0);
    rig.Load(MakeRampRiser(3000, 2000, 110, 0.0003f, 0), MakeHit(2000, kHitLevel));
    rig.NoteOn(5);
    outputs[stage] = rig.RenderLeft(4000);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
}
