// Editor edits reach the host inside begin/end gestures, as VST3 requires.
#include "recording_plug.h"

#include <gtest/gtest.h>

namespace vst3test {
namespace {

using Calls = std::vector<std::string>;

Calls Describe(const vst3fakes::ComponentHandler& handler)
{
  Calls calls;
  for (const auto& call : handler.calls)
    calls.push_back(call.kind + " " + std::to_string(call.arg) +
                    (call.kind == "perform" ? " " + std::to_string(call.value).substr(0, 4) : ""));
  return calls;
}

TEST(Gestures, ALoneEditIsWrappedInBeginAndEnd)
{
  ComponentRig rig;
  rig.Plug().SendParameterValueFromUI(RecordingPlug::kGain, 0.5);
  // With no gesture open, one edit gets a begin and an end of its own, and the plug-in records it
  // as coming from the UI.
  EXPECT_EQ(Describe(rig.handler), (Calls{"begin 0", "perform 0 0.50", "end 0"}));
  ASSERT_EQ(rig.Plug().paramChanges.size(), 1u);
  EXPECT_EQ(rig.Plug().paramChanges[0].source, iplug::kUI);
}

TEST(Gestures, EditsInsideAGestureAreSentAsTheyCome)
{
  ComponentRig rig;
  rig.Plug().BeginInformHostOfParamChangeFromUI(RecordingPlug::kGain);
  rig.Plug().SendParameterValueFromUI(RecordingPlug::kGain, 0.2);
  rig.Plug().SendParameterValueFromUI(RecordingPlug::kGain, 0.3);
  // Another parameter's lone edit in between is a gesture of its own.
  rig.Plug().SendParameterValueFromUI(RecordingPlug::kMode, 1.0);
  rig.Plug().EndInformHostOfParamChangeFromUI(RecordingPlug::kGain);
  // The gain gesture stays open across both of its edits, and the mode edit is closed before the
  // gain's end.
  EXPECT_EQ(Describe(rig.handler),
            (Calls{"begin 0", "perform 0 0.20", "perform 0 0.30", "begin 1", "perform 1 1.00", "end 1", "end 0"}));
}

TEST(Gestures, NestedGesturesOpenAndCloseOnceAndAStrayEndSendsNothing)
{
  ComponentRig rig;
  // An end with no open gesture sends nothing; the second begin and the extra end below also send
  // nothing.
  rig.Plug().EndInformHostOfParamChangeFromUI(RecordingPlug::kGain);
  rig.Plug().BeginInformHostOfParamChangeFromUI(RecordingPlug::kGain);
  rig.Plug().BeginInformHostOfParamChangeFromUI(RecordingPlug::kGain);
  rig.Plug().SendParameterValueFromUI(RecordingPlug::kGain, 0.25);
  rig.Plug().EndInformHostOfParamChangeFromUI(RecordingPlug::kGain);
  rig.Plug().EndInformHostOfParamChangeFromUI(RecordingPlug::kGain);
  rig.Plug().EndInformHostOfParamChangeFromUI(RecordingPlug::kGain);
  EXPECT_EQ(Describe(rig.handler), (Calls{"begin 0", "perform 0 0.25", "end 0"}));
}

TEST(Gestures, WithoutAComponentHandlerEditsStillApply)
{
  ComponentRig rig;
  rig.Component().setComponentHandler(nullptr);
  rig.Plug().SendParameterValueFromUI(RecordingPlug::kGain, 0.75);
  // With no handler the edit still sets the parameter: 0.75 normalised reads back as 75.0, and
  // nothing is recorded.
  EXPECT_DOUBLE_EQ(rig.Plug().GetParam(RecordingPlug::kGain)->Value(), 75.0);
  EXPECT_TRUE(rig.handler.calls.empty());
}

} // namespace
} // namespace vst3test
