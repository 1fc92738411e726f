// The processing path: setup, buses, parameter changes and controllers on
// the audio thread, notes, tempo, and output in both sample sizes.
#include "recording_plug.h"

#include "framework/vst3/VST3Parameters.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <thread>

namespace vst3test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(Setup, SetsRateBlockSizeAndOfflineFlagThenResets)
{
  // Each case pairs a process mode with the offline flag OnReset should see: only kOffline counts
  // as offline, and kPrefetch does not.
  struct Case
  {
    int32 mode;
    bool offline;
  };
  for (const Case& c : {Case{kRealtime, false}, Case{kOffline, true}, Case{kPrefetch, false}})
  {
    // A fresh rig per case, so the reset count starts at zero each time.
    ComponentRig rig;
    ASSERT_EQ(rig.Setup(48000.0, 333, c.mode), kResultOk);
    EXPECT_EQ(rig.Plug().resets, 1);
    EXPECT_DOUBLE_EQ(rig.Plug().resetRate, 48000.0);
    EXPECT_EQ(rig.Plug().resetBlockSize, 333);
    EXPECT_EQ(rig.Plug().resetOffline, c.offline) << "process mode " << c.mode;
  }
}

TEST(Setup, RefusesWhatItCannotProcess)
{
  ComponentRig rig;
  // A zero sample rate, a zero block size and sample size 7, which is neither kSample32 nor
  // kSample64, must each be refused without reaching OnReset.
  EXPECT_NE(rig.Setup(0.0, 512), kResultOk);
  EXPECT_NE(rig.Setup(44100.0, 0), kResultOk);
  EXPECT_NE(rig.Setup(44100.0, 512, kRealtime, 7), kResultOk);
  EXPECT_EQ(rig.Plug().resets, 0);
}

TEST(Buses, NoInputOneStereoOutputOneEventInput)
{
  ComponentRig rig;
  auto& c = rig.Component();
  EXPECT_EQ(c.getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(c.getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(c.getBusCount(kEvent, kInput), 1);
  EXPECT_EQ(c.getBusCount(kEvent, kOutput), 0);
  BusInfo info{};
  ASSERT_EQ(c.getBusInfo(kAudio, kOutput, 0, info), kResultOk);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.busType, kMain);
  ASSERT_EQ(c.getBusInfo(kEvent, kInput, 0, info), kResultOk);
  EXPECT_EQ(info.channelCount, 16);
  // Index 1 is past the only output bus.
  EXPECT_NE(c.getBusInfo(kAudio, kOutput, 1, info), kResultOk);

  SpeakerArrangement stereo = SpeakerArr::kStereo;
  SpeakerArrangement mono = SpeakerArr::kMono;
  // Only one stereo output with no inputs is accepted; mono, an added input, or no output are
  // refused, and the arrangement still reads stereo afterwards.
  EXPECT_EQ(c.setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
  EXPECT_NE(c.setBusArrangements(nullptr, 0, &mono, 1), kResultTrue);
  EXPECT_NE(c.setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
  EXPECT_NE(c.setBusArrangements(nullptr, 0, nullptr, 0), kResultTrue);
  SpeakerArrangement arrangement = 0;
  ASSERT_EQ(c.getBusArrangement(kOutput, 0, arrangement), kResultOk);
  EXPECT_EQ(arrangement, SpeakerArr::kStereo);
  EXPECT_EQ(c.canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(c.canProcessSampleSize(kSample64), kResultTrue);
}

TEST(Process, HostParameterChangesApplyTheLastPointOnTheProcessingThread)
{
  ComponentRig rig;
  rig.Setup(44100.0, 256);
  vst3fakes::ParameterChanges changes;
  // Of the two gain points at offsets 5 and 100, only the last reaches OnParamChange, at offset
  // 100, as plain 0.7 x 100 = 70 %; mode's normalised 1.0 becomes index 2 of its three entries.
  changes.Add(RecordingPlug::kGain, 5, 0.2);
  changes.Add(RecordingPlug::kGain, 100, 0.7);
  changes.Add(RecordingPlug::kMode, 0, 1.0);
  // This point is dropped, which leaves two recorded changes.
  changes.Add(999, 0, 0.5); // not a parameter of the plug-in
  std::thread::id audioThread;
  // Processing on a thread of its own shows that OnParamChange runs on the thread that calls
  // process.
  std::thread audio([&] {
    audioThread = std::this_thread::get_id();
    rig.Process(256, &changes);
  });
  audio.join();

  const auto& seen = rig.Plug().paramChanges;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].idx, RecordingPlug::kGain);
  EXPECT_EQ(seen[0].source, iplug::kHost);
  EXPECT_EQ(seen[0].offset, 100);
  EXPECT_DOUBLE_EQ(seen[0].value, 70.0);
  EXPECT_EQ(seen[0].thread, audioThread);
  EXPECT_EQ(seen[1].idx, RecordingPlug::kMode);
  EXPECT_DOUBLE_EQ(seen[1].value, 2.0);
  ASSERT_EQ(rig.Plug().blocks.size(), 1u);
}

TEST(Process, MappedControllersBecomeControlChangesAtTheirOffsets)
{
  ComponentRig rig;
  rig.Setup(44100.0, 64);
  ParamID cc1 = kNoParamId;
  ParamID cc11 = kNoParamId;
  ParamID cc7 = kNoParamId;
  // Arguments are bus, channel and controller: controller 1 on channel 9 and controller 11 on
  // channel 0 have parameters, controller 7 has none, and bus 1 is refused.
  ASSERT_EQ(rig.Component().getMidiControllerAssignment(0, 9, 1, cc1), kResultTrue);
  ASSERT_EQ(rig.Component().getMidiControllerAssignment(0, 0, 11, cc11), kResultTrue);
  EXPECT_NE(rig.Component().getMidiControllerAssignment(0, 0, 7, cc7), kResultTrue);
  EXPECT_NE(rig.Component().getMidiControllerAssignment(1, 0, 1, cc1), kResultTrue) << "only the one event bus";

  vst3fakes::ParameterChanges changes;
  // Normalised 64/127 becomes data byte 64 and 1.0 becomes 127; each point turns into one 0xB0
  // control change at its own offset.
  changes.Add(cc1, 10, 64.0 / 127.0);
  changes.Add(cc1, 20, 1.0);
  changes.Add(cc11, 99, 0.0); // past the block: kept on its last frame
  rig.Process(64, &changes);

  const auto& midi = rig.Plug().midi;
  ASSERT_EQ(midi.size(), 3u);
  EXPECT_EQ(midi[0].mStatus, 0xB0);
  EXPECT_EQ(midi[0].mData1, 1);
  EXPECT_EQ(midi[0].mData2, 64);
  EXPECT_EQ(midi[0].mOffset, 10);
  EXPECT_EQ(midi[1].mData2, 127);
  EXPECT_EQ(midi[1].mOffset, 20);
  EXPECT_EQ(midi[2].mData1, 11);
  EXPECT_EQ(midi[2].mData2, 0);
  // Offset 99 lies past the 64-frame block, so it is moved to frame 63.
  EXPECT_EQ(midi[2].mOffset, 63);
  EXPECT_TRUE(rig.Plug().paramChanges.empty()) << "controllers are no plug-in parameters";
  // The controller's parameter keeps the last value given in the block.
  EXPECT_DOUBLE_EQ(rig.Component().getParamNormalized(cc1), 1.0);

  ParameterInfo info{};
  // The two assigned controllers are listed as hidden parameters after the plug-in's own, the
  // first at index kNumParams.
  ASSERT_EQ(rig.Component().getParameterCount(), RecordingPlug::kNumParams + 2);
  ASSERT_EQ(rig.Component().getParameterInfo(RecordingPlug::kNumParams, info), kResultOk);
  EXPECT_EQ(info.id, cc1);
  EXPECT_NE(info.flags & ParameterInfo::kIsHidden, 0);
}

TEST(Process, NotesBecomeMidiMessages)
{
  ComponentRig rig;
  rig.Setup(44100.0, 128);
  vst3fakes::EventList events;
  // Offset 7, key 60, full velocity on channel 3: status 0x93, velocity byte 127.
  events.AddNoteOn(7, 60, 1.0f, 3);
  events.AddNoteOn(8, 61, 0.001f);  // quiet, but still a note on
  events.AddNoteOn(9, 62, 0.0f);    // velocity 0 is a note off in MIDI
  events.AddNoteOff(500, 60, 3);    // past the block: kept on its last frame
  Event otherBus{};
  otherBus.busIndex = 1;
  otherBus.type = Event::kNoteOnEvent;
  otherBus.noteOn.velocity = 1.0f;
  events.addEvent(otherBus);
  // The event on bus 1 is dropped, so four messages arrive.
  rig.Process(128, nullptr, &events);

  const auto& midi = rig.Plug().midi;
  ASSERT_EQ(midi.size(), 4u);
  EXPECT_EQ(midi[0].mStatus, 0x93);
  EXPECT_EQ(midi[0].mData1, 60);
  EXPECT_EQ(midi[0].mData2, 127);
  EXPECT_EQ(midi[0].mOffset, 7);
  // A velocity of 0.001 still becomes 1, not 0, so the note stays a note on.
  EXPECT_EQ(midi[1].mData2, 1);
  EXPECT_EQ(midi[2].mData2, 0);
  // The note off at offset 500 is kept on frame 127 of the 128-frame block, with status 0x83.
  EXPECT_EQ(midi[3].mStatus, 0x83);
  EXPECT_EQ(midi[3].mOffset, 127);
}

TEST(Process, TempoComesFromTheProcessContextWhenValid)
{
  ComponentRig rig;
  rig.Setup(44100.0, 32);
  ProcessContext context{};
  context.tempo = 150.0;
  context.state = ProcessContext::kTempoValid | ProcessContext::kPlaying;
  // Only a context with kTempoValid sets the tempo (150); without the flag, or with no context at
  // all, the plug-in sees 120.
  rig.Process(32, nullptr, nullptr, &context);
  context.state = ProcessContext::kPlaying;
  rig.Process(32, nullptr, nullptr, &context);
  rig.Process(32);
  ASSERT_EQ(rig.Plug().blocks.size(), 3u);
  EXPECT_DOUBLE_EQ(rig.Plug().blocks[0].tempo, 150.0);
  EXPECT_DOUBLE_EQ(rig.Plug().blocks[1].tempo, 120.0);
  EXPECT_DOUBLE_EQ(rig.Plug().blocks[2].tempo, 120.0);
}

TEST(Process, OutputReachesTheHostInEitherSampleSize)
{
  // Process fills every buffer with 9 first, so any frame the plug-in's 0.25 and -0.5 do not reach
  // fails the check.
  for (int32 size : {kSample32, kSample64})
  {
    ComponentRig rig;
    rig.Setup(44100.0, 64, kRealtime, size);
    ASSERT_EQ(rig.Process(64, nullptr, nullptr, nullptr, size), kResultOk);
    for (int s = 0; s < 64; ++s)
    {
      const double left = size == kSample32 ? rig.out32[0][s] : rig.out64[0][s];
      const double right = size == kSample32 ? rig.out32[1][s] : rig.out64[1][s];
      ASSERT_DOUBLE_EQ(left, 0.25) << "frame " << s;
      ASSERT_DOUBLE_EQ(right, -0.5) << "frame " << s;
    }
  }
}

TEST(Process, LongBlocksArriveInPiecesAndEmptyBlocksStillArrive)
{
  ComponentRig rig;
  rig.Setup(44100.0, 64);
  // 150 frames with a maximum block of 64 arrive as 64 + 64 + 22, and the 0-frame call still gives
  // one ProcessBlock with 0 frames.
  rig.Process(150);
  rig.Process(0);
  const auto& blocks = rig.Plug().blocks;
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].frames, 64);
  EXPECT_EQ(blocks[1].frames, 64);
  EXPECT_EQ(blocks[2].frames, 22);
  EXPECT_EQ(blocks[3].frames, 0);
}

TEST(Process, AnInactiveOutputBusIsSilent)
{
  ComponentRig rig;
  rig.Setup(44100.0, 16);
  // With the bus off the plug-in sees no connected outputs and writes nothing, yet the host's
  // buffers read 0 instead of the 9 they were filled with.
  rig.Component().activateBus(kAudio, kOutput, 0, false);
  rig.Process(16);
  EXPECT_EQ(rig.Plug().blocks.back().outputsConnected, 0);
  for (int c = 0; c < 2; ++c)
    for (float sample : rig.out32[c])
      ASSERT_EQ(sample, 0.f);
  rig.Component().activateBus(kAudio, kOutput, 0, true);
  rig.Process(16);
  EXPECT_EQ(rig.Plug().blocks.back().outputsConnected, 2);
}

TEST(Parameters, InfoValuesAndTextsComeFromTheParameters)
{
  ComponentRig rig;
  auto& c = rig.Component();
  ParameterInfo gain{};
  ParameterInfo mode{};
  ASSERT_EQ(c.getParameterInfo(RecordingPlug::kGain, gain), kResultOk);
  ASSERT_EQ(c.getParameterInfo(RecordingPlug::kMode, mode), kResultOk);
  // Gain is continuous, so there are no steps, and its default of 100 on 0..100 normalises to 1.0;
  // mode's three entries give two steps.
  EXPECT_EQ(gain.stepCount, 0);
  EXPECT_NE(gain.flags & ParameterInfo::kCanAutomate, 0);
  EXPECT_DOUBLE_EQ(gain.defaultNormalizedValue, 1.0);
  EXPECT_EQ(mode.stepCount, 2);
  EXPECT_EQ(mode.flags & ParameterInfo::kCanAutomate, 0);
  EXPECT_NE(mode.flags & ParameterInfo::kIsList, 0);

  // Mode's normalised 0.5 is index 1 of 0..2, and gain 25 of 0..100 is 0.25; normalised 1.0 reads
  // as the third entry, and typed "Hard" gives index 1, or 0.5.
  EXPECT_DOUBLE_EQ(c.normalizedParamToPlain(RecordingPlug::kMode, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(c.plainParamToNormalized(RecordingPlug::kGain, 25.0), 0.25);
  String128 text{};
  ASSERT_EQ(c.getParamStringByValue(RecordingPlug::kMode, 1.0, text), kResultOk);
  EXPECT_EQ(text[0], 'O');
  EXPECT_EQ(text[1], 'f');
  TChar typed[] = {'H', 'a', 'r', 'd', 0};
  ParamValue value = -1.0;
  ASSERT_EQ(c.getParamValueByString(RecordingPlug::kMode, typed, value), kResultOk);
  EXPECT_DOUBLE_EQ(value, 0.5);
  TChar nonsense[] = {'?', 0};
  EXPECT_NE(c.getParamValueByString(RecordingPlug::kMode, nonsense, value), kResultOk);

  // The host sets a value: stored, no OnParamChange (that comes with processing).
  ASSERT_EQ(c.setParamNormalized(RecordingPlug::kGain, 0.4), kResultOk);
  EXPECT_DOUBLE_EQ(c.getParamNormalized(RecordingPlug::kGain), 0.4);
  EXPECT_TRUE(rig.Plug().paramChanges.empty());
  // 99 is no parameter id.
  EXPECT_NE(c.getParameterInfo(99, gain), kResultOk);
}

// What the host gives reads back exactly: its normalised value as it gave
// it, and as a plain value the one it stands for, also when the host keeps
// normalised values as floats (Ardour showed "Fade In" 60 as 60.0000038).
TEST(Parameters, ValuesTheHostGaveReadBackExactly)
{
  ComponentRig rig;
  auto& c = rig.Component();
  rig.Setup(48000.0, 64);
  // Each plain value on the 0.01 grid is normalised and narrowed to float as a host may store it,
  // then must read back exactly as a plain value, as two-decimal text, through setParamNormalized
  // and through automation.
  for (const double plain : {0.0, 0.01, 0.07, 12.3, 33.33, 60.0, 66.67, 99.99, 100.0})
  {
    const float normalized = static_cast<float>(c.plainParamToNormalized(RecordingPlug::kGain, plain));
    EXPECT_EQ(c.normalizedParamToPlain(RecordingPlug::kGain, normalized), plain) << plain;
    String128 text{};
    ASSERT_EQ(c.getParamStringByValue(RecordingPlug::kGain, normalized, text), kResultOk);
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%.2f", plain);
    for (size_t i = 0; expected[i] != 0; ++i)
      EXPECT_EQ(text[i], static_cast<TChar>(expected[i])) << plain;

    // Through the controller...
    ASSERT_EQ(c.setParamNormalized(RecordingPlug::kGain, normalized), kResultOk);
    EXPECT_EQ(rig.Plug().GetParam(RecordingPlug::kGain)->Value(), plain);
    EXPECT_EQ(c.getParamNormalized(RecordingPlug::kGain), static_cast<double>(normalized));

    // ... and as automation in the processing data.
    c.setParamNormalized(RecordingPlug::kGain, 0.5);
    vst3fakes::ParameterChanges changes;
    changes.Add(RecordingPlug::kGain, 0, normalized);
    ASSERT_EQ(rig.Process(64, &changes), kResultOk);
    EXPECT_EQ(rig.Plug().GetParam(RecordingPlug::kGain)->Value(), plain);
    EXPECT_EQ(c.getParamNormalized(RecordingPlug::kGain), static_cast<double>(normalized));
  }
  // A value between the grid's, given in double precision, stays as given.
  ASSERT_EQ(c.setParamNormalized(RecordingPlug::kGain, 0.123456789), kResultOk);
  EXPECT_DOUBLE_EQ(rig.Plug().GetParam(RecordingPlug::kGain)->Value(), 12.3456789);
  EXPECT_EQ(c.getParamNormalized(RecordingPlug::kGain), 0.123456789);
}

} // namespace
} // namespace vst3test
