// The headless host drives a plug-in through the framework's paths the way a
// host does; a small recording plug-in shows the order of the calls.
#include "framework/base/HeadlessHost.h"
#include "framework/base/IPlugPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace iplug;

namespace {

Config TwoParamConfig()
{
  Config config;
  config.nParams = 2;
  config.channelIOStr = "0-2";
  config.pluginName = "Recorder";
  return config;
}

class RecordingPlug : public Plugin
{
public:
  RecordingPlug()
    : Plugin(InstanceInfo{}, TwoParamConfig())
  {
    // Range 0 to 100, so a normalised 0.25 from the host is stored as 25.
    GetParam(0)->InitDouble("Gain", 50.0, 0.0, 100.0, 0.1, "%");
    // Three items, indices 0 to 2: a normalised 0.6 maps to 1.2, which the enum rounds to item 1.
    GetParam(1)->InitEnum("Mode", 0, {"A", "B", "C"});
  }

  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset) override
  {
    // The value is read inside the callback, so the line shows what was stored before the call.
    // These tests see source 1 for a host change, 2 for a preset and 3 for the editor, with offset
    // -1 outside a block.
    calls.push_back("param " + std::to_string(paramIdx) + " source " + std::to_string(source) + " offset " +
                    std::to_string(sampleOffset) + " value " + std::to_string(GetParam(paramIdx)->Value()));
  }
  void OnParamChangeUI(int paramIdx, EParamSource source) override
  {
    // In these tests only the delegate path reaches this hook, with source 4.
    calls.push_back("ui " + std::to_string(paramIdx) + " source " + std::to_string(source));
  }
  void ProcessMidiMsg(const IMidiMsg& msg) override
  {
    // For a note-on, mData1 is the note number, so NoteOn(5, 0, 60, 100) records "midi 5 60".
    calls.push_back("midi " + std::to_string(msg.mOffset) + " " + std::to_string(msg.mData1));
  }
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    // The tempo is cut to an integer, and " offline" is added only while rendering offline.
    calls.push_back("block " + std::to_string(nFrames) + " tempo " + std::to_string(static_cast<int>(GetTempo())) +
                    (GetRenderingOffline() ? " offline" : ""));
    // Channel 0 gets the ramp 0, 1, ..., nFrames-1, so sample 31 reading 31.0 proves the host kept
    // the plug-in's output.
    for (int s = 0; s < nFrames; ++s)
      outputs[0][s] = static_cast<double>(s);
  }
  void OnReset() override
  {
    // The sample rate is truncated: a reset at 48000 Hz with 32-frame blocks records "reset 48000
    // 32".
    calls.push_back("reset " + std::to_string(static_cast<int>(GetSampleRate())) + " " +
                    std::to_string(GetBlockSize()));
  }
  void OnIdle() override
  {
    ++idleTicks;
    // With reenter set, the hook calls the timer itself. The idle test expects this to add only
    // one tick, so the nested call must not reach OnIdle again.
    if (reenter)
      OnTimer(); // a nested event loop must not run the idle hook again
  }

  std::vector<std::string> calls;
  int idleTicks = 0;
  bool reenter = false;
};

} // namespace

TEST(HeadlessHost, ABlockDeliversHostChangesThenMidiThenProcessing)
{
  RecordingPlug plug;
  HeadlessHost host(plug);
  host.Reset(48000.0, 32);
  // The MIDI is queued before the parameter change, yet the expected order delivers the change
  // first. The messages then follow in queue order (offset 5 before 2, not sorted by offset), and
  // the block comes last.
  host.QueueMidi(IMidiMsg::NoteOn(5, 0, 60, 100));
  host.QueueMidi(IMidiMsg::NoteOn(2, 0, 61, 100));
  host.QueueHostParamChange(0, 0.25, 7);
  host.SetTempo(133.0);
  host.SetOffline(true);
  host.ProcessBlock(32);

  const std::vector<std::string> expected{
    "reset 48000 32",
    "param 0 source 1 offset 7 value 25.000000",
    "midi 5 60",
    "midi 2 61",
    "block 32 tempo 133 offline",
  };
  EXPECT_EQ(plug.calls, expected);
  EXPECT_EQ(host.Output(0)[31], 31.0);

  // A tempo of 0 counts as none, so the plug-in reads 120. A zero-frame block still reaches
  // ProcessBlock.
  host.SetTempo(0.0);
  host.SetOffline(false);
  plug.calls.clear();
  host.ProcessBlock(0);
  EXPECT_EQ(plug.calls, std::vector<std::string>{"block 0 tempo 120"}) << "no host tempo: the default";
}

TEST(HeadlessHost, EditorChangeStoresInformsTheHostThenReportsIt)
{
  RecordingPlug plug;
  HeadlessHost host(plug);
  // The begin and end calls bracket the change, giving begin, perform and end notifications in
  // that order.
  plug.BeginInformHostOfParamChangeFromUI(1);
  host.SetParamFromUI(1, 0.6);
  plug.EndInformHostOfParamChangeFromUI(1);

  EXPECT_EQ(plug.GetParam(1)->Value(), 1.0) << "1.2 rounds to item 1";
  EXPECT_EQ(plug.calls, std::vector<std::string>{"param 1 source 3 offset -1 value 1.000000"});
  const auto& notes = host.GetHostNotifications();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].kind, HeadlessHost::HostNotification::kBeginEdit);
  EXPECT_EQ(notes[1].kind, HeadlessHost::HostNotification::kPerformEdit);
  // 0.6 was requested, but the notification carries the stored item 1 over the range 0..2, that is
  // 0.5.
  EXPECT_DOUBLE_EQ(notes[1].normalizedValue, 0.5) << "the stored value, normalised";
  EXPECT_EQ(notes[2].kind, HeadlessHost::HostNotification::kEndEdit);
}

TEST(HeadlessHost, IsThePlugInsHostLinkWhileItLivesAndGivesThePreviousOneBack)
{
  RecordingPlug plug;
  HeadlessHost outer(plug);
  {
    // While inner lives it is the plug-in's host link; its destruction hands the link back to
    // outer.
    HeadlessHost inner(plug);
    inner.SetParamFromUI(0, 0.25);
    EXPECT_EQ(inner.GetHostNotifications().size(), 1u);
    EXPECT_TRUE(outer.GetHostNotifications().empty()) << "the newest host hears the plug-in";
  }
  outer.SetParamFromUI(0, 0.75);
  ASSERT_EQ(outer.GetHostNotifications().size(), 1u) << "back with the outer host";
  EXPECT_DOUBLE_EQ(outer.GetHostNotifications()[0].normalizedValue, 0.75);
}

TEST(HeadlessHost, DelegateChangeShowsButNeitherStoresNorInforms)
{
  RecordingPlug plug;
  HeadlessHost host(plug);
  // 80 is only shown: OnParamChangeUI runs with source 4, the stored value stays at its default
  // 50, and the host is told nothing.
  plug.SendParameterValueFromDelegate(0, 80.0, false);
  EXPECT_EQ(plug.GetParam(0)->Value(), 50.0);
  EXPECT_TRUE(host.GetHostNotifications().empty());
  EXPECT_EQ(plug.calls, std::vector<std::string>{"ui 0 source 4"});
}

TEST(HeadlessHost, PresetRecallStoresEveryValueThenReportsEach)
{
  RecordingPlug plug;
  HeadlessHost host(plug);
  // Values are in each parameter's own units, not normalised. Each is reported with source 2 and
  // offset -1, and the host gets no notification.
  host.RecallPreset({12.5, 2.0});
  const std::vector<std::string> expected{
    "param 0 source 2 offset -1 value 12.500000",
    "param 1 source 2 offset -1 value 2.000000",
  };
  EXPECT_EQ(plug.calls, expected);
  EXPECT_TRUE(host.GetHostNotifications().empty());
}

TEST(HeadlessHost, StateRoundTripsThroughTheChunk)
{
  RecordingPlug source;
  source.GetParam(0)->Set(33.3);
  source.GetParam(1)->Set(2.0);
  HeadlessHost sourceHost(source);
  const IByteChunk chunk = sourceHost.SaveState();
  // The saved state of the two parameters takes 16 bytes.
  EXPECT_EQ(chunk.Size(), 16);

  RecordingPlug target;
  HeadlessHost targetHost(target);
  // RestoreState returns the position it read up to, here all 16 bytes.
  EXPECT_EQ(targetHost.RestoreState(chunk), 16);
  EXPECT_EQ(target.GetParam(0)->Value(), 33.3);
  EXPECT_EQ(target.GetParam(1)->Value(), 2.0);

  IByteChunk truncated;
  // Only 12 of the 16 bytes are kept, so the data is cut short and the restore must fail with a
  // negative result.
  truncated.PutBytes(chunk.GetData(), 12);
  RecordingPlug untouched;
  HeadlessHost untouchedHost(untouched);
  EXPECT_LT(untouchedHost.RestoreState(truncated), 0);
  EXPECT_EQ(untouched.GetParam(0)->Value(), 50.0) << "a rejected chunk changes nothing";
}

TEST(HeadlessHost, IdleTicksRunTheHookWithoutReentering)
{
  RecordingPlug plug;
  HeadlessHost host(plug);
  host.Idle(3);
  EXPECT_EQ(plug.idleTicks, 3);
  plug.reenter = true;
  // One tick with reenter set adds one to the count, not two.
  host.Idle(1);
  EXPECT_EQ(plug.idleTicks, 4);
}

TEST(HeadlessHost, ViewSizeAndAboutBoxDefaults)
{
  RecordingPlug plug;
  // The base class accepts only the 0 by 0 query and refuses any real size and the about box; the
  // plug-in's own identity test shows it accepting every size.
  EXPECT_TRUE(plug.OnHostRequestingSupportedViewConfiguration(0, 0));
  EXPECT_FALSE(plug.OnHostRequestingSupportedViewConfiguration(1024, 620));
  EXPECT_FALSE(plug.OnHostRequestingAboutBox());
}
