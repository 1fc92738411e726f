// State through IBStream: saved by one component, restored by another (the
// host is told to read the values again), and a state that cannot be read
// is refused without changing anything.
#include "recording_plug.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

namespace vst3test {
namespace {

using namespace Steinberg;

TEST(State, RoundTripsAndTellsTheHostToReadTheValues)
{
  ComponentRig source;
  source.Component().setParamNormalized(RecordingPlug::kGain, 0.125);
  source.Component().setParamNormalized(RecordingPlug::kMode, 1.0);
  MemoryStream saved;
  ASSERT_EQ(source.Component().getState(&saved), kResultOk);
  ASSERT_GT(saved.getSize(), 0);

  ComponentRig target;
  for (int round = 0; round < 2; ++round)
  {
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(target.Component().setState(&saved), kResultOk);
    EXPECT_DOUBLE_EQ(target.Component().getParamNormalized(RecordingPlug::kGain), 0.125);
    EXPECT_DOUBLE_EQ(target.Component().getParamNormalized(RecordingPlug::kMode), 1.0);
  }
  ASSERT_EQ(target.handler.calls.size(), 2u);
  EXPECT_EQ(target.handler.calls[0].kind, "restart");
  EXPECT_EQ(target.handler.calls[0].arg, Vst::kParamValuesChanged);

  // The controller side of the same object needs nothing more.
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  EXPECT_EQ(target.Component().setComponentState(&saved), kResultOk);
}

TEST(State, AStateThatCannotBeReadIsRefused)
{
  ComponentRig rig;
  rig.Component().setParamNormalized(RecordingPlug::kGain, 0.5);
  char shortState[5] = {1, 2, 3, 4, 5};
  MemoryStream stream(shortState, sizeof(shortState));
  EXPECT_NE(rig.Component().setState(&stream), kResultOk);
  EXPECT_NE(rig.Component().setState(nullptr), kResultOk);
  EXPECT_DOUBLE_EQ(rig.Component().getParamNormalized(RecordingPlug::kGain), 0.5);
  EXPECT_TRUE(rig.handler.calls.empty());
}

} // namespace
} // namespace vst3test
