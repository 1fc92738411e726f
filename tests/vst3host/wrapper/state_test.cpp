// State through IBStream: saved by one component, restored by another; the
// host is told to read the values again only at a tick on its run loop,
// never from inside setState; the same state restored twice in a row is
// applied once; a state that cannot be read is refused without changing
// anything.
#include "recording_plug.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vst3test {
namespace {

using namespace Steinberg;

// A state with the given values, saved by a component of its own.
void SaveState(double gain, double mode, MemoryStream& saved)
{
  ComponentRig source;
  source.Component().setParamNormalized(RecordingPlug::kGain, gain);
  source.Component().setParamNormalized(RecordingPlug::kMode, mode);
  ASSERT_EQ(source.Component().getState(&saved), kResultOk);
  ASSERT_GT(saved.getSize(), 0);
}

tresult Restore(ComponentRig& rig, MemoryStream& saved)
{
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  return rig.Component().setState(&saved);
}

TEST(State, RoundTripsAndTellsTheHostAtItsNextRunLoopTick)
{
  MemoryStream saved;
  SaveState(0.125, 1.0, saved);

  ComponentRig target;
  // A host that holds a lock around setState and takes it in restartComponent.
  target.handler.hostLockHeld = true;
  ASSERT_EQ(Restore(target, saved), kResultOk);
  target.handler.hostLockHeld = false;
  EXPECT_TRUE(target.handler.calls.empty()) << "nothing reaches the host from inside setState";

  // The host has not read the restored values: it is told.
  target.runLoop.FireTimers();
  ASSERT_EQ(target.handler.calls.size(), 1u);
  EXPECT_EQ(target.handler.calls[0].kind, "restart");
  EXPECT_EQ(target.handler.calls[0].arg, Vst::kParamValuesChanged);
  target.runLoop.FireTimers();
  EXPECT_EQ(target.handler.calls.size(), 1u) << "once per restore";
  EXPECT_DOUBLE_EQ(target.Component().getParamNormalized(RecordingPlug::kGain), 0.125);
  EXPECT_DOUBLE_EQ(target.Component().getParamNormalized(RecordingPlug::kMode), 1.0);

  // The controller side of the same object needs nothing more.
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  EXPECT_EQ(target.Component().setComponentState(&saved), kResultOk);
}

// The notice tells the host that values differ from what it knows; when
// nothing does, it would only make the host think the session changed
// (Ardour marks it modified when the notice arrives as its editor opens).
TEST(State, NoNoticeWhenNothingDiffersFromWhatTheHostLastSaw)
{
  // The host reads every value back after the restore (JUCE does).
  {
    MemoryStream saved;
    SaveState(0.123, 0.5, saved);
    ComponentRig target;
    ASSERT_EQ(Restore(target, saved), kResultOk);
    for (Vst::ParamID id : {RecordingPlug::kGain, RecordingPlug::kMode})
      target.Component().getParamNormalized(id);
    target.runLoop.FireTimers();
    EXPECT_TRUE(target.handler.calls.empty()) << "the host read the restored values itself";
  }
  // The host had set the values the state holds, through floats, before the
  // restore (a session's own values; Ardour keeps them as floats).
  {
    MemoryStream saved;
    {
      ComponentRig source;
      source.Plug().GetParam(RecordingPlug::kGain)->Set(60.0);
      source.Plug().GetParam(RecordingPlug::kMode)->Set(2.0);
      ASSERT_EQ(source.Component().getState(&saved), kResultOk);
    }
    ComponentRig target;
    auto& c = target.Component();
    c.setParamNormalized(RecordingPlug::kGain, static_cast<float>(c.plainParamToNormalized(RecordingPlug::kGain, 60.0)));
    c.setParamNormalized(RecordingPlug::kMode, static_cast<float>(c.plainParamToNormalized(RecordingPlug::kMode, 2.0)));
    ASSERT_EQ(Restore(target, saved), kResultOk);
    EXPECT_EQ(target.Plug().restores, 1);
    target.runLoop.FireTimers();
    EXPECT_TRUE(target.handler.calls.empty()) << "the state holds what the host set";
  }
  // A state of the defaults, restored into a fresh instance.
  {
    MemoryStream saved;
    {
      ComponentRig source;
      ASSERT_EQ(source.Component().getState(&saved), kResultOk);
    }
    ComponentRig target;
    ASSERT_EQ(Restore(target, saved), kResultOk);
    target.runLoop.FireTimers();
    EXPECT_TRUE(target.handler.calls.empty()) << "the host knows the defaults from the parameter info";
  }
  // One value differs from what the host saw: it is told.
  {
    MemoryStream saved;
    SaveState(0.125, 0.0, saved);
    ComponentRig target;
    ASSERT_EQ(Restore(target, saved), kResultOk);
    target.runLoop.FireTimers();
    ASSERT_EQ(target.handler.calls.size(), 1u);
    EXPECT_EQ(target.handler.calls[0].arg, Vst::kParamValuesChanged);
  }
}

// Every value a restore set reads back exactly through the wrapper, also
// when the host keeps the normalised value as a float.
TEST(State, RestoredValuesReadBackExactly)
{
  for (const double gain : {0.0, 0.01, 12.3, 33.33, 60.0, 99.99, 100.0})
  {
    MemoryStream saved;
    {
      ComponentRig source;
      source.Plug().GetParam(RecordingPlug::kGain)->Set(gain);
      ASSERT_EQ(source.Component().getState(&saved), kResultOk);
    }
    ComponentRig target;
    ASSERT_EQ(Restore(target, saved), kResultOk);
    auto& c = target.Component();
    const double normalized = c.getParamNormalized(RecordingPlug::kGain);
    EXPECT_EQ(c.normalizedParamToPlain(RecordingPlug::kGain, normalized), gain);
    const float asFloat = static_cast<float>(normalized);
    EXPECT_EQ(c.normalizedParamToPlain(RecordingPlug::kGain, asFloat), gain) << "through a host's float";
    // The host writes its float back (as Ardour does on the next change of
    // another value): the value stays, and reads back as the host's float.
    ASSERT_EQ(c.setParamNormalized(RecordingPlug::kGain, asFloat), kResultOk);
    EXPECT_EQ(target.Plug().GetParam(RecordingPlug::kGain)->Value(), gain);
    EXPECT_EQ(c.getParamNormalized(RecordingPlug::kGain), static_cast<double>(asFloat));
    EXPECT_EQ(c.normalizedParamToPlain(RecordingPlug::kGain, c.getParamNormalized(RecordingPlug::kGain)), gain);
  }
}

TEST(State, TheSameStateTwiceInARowIsAppliedOnce)
{
  MemoryStream saved;
  SaveState(0.125, 1.0, saved);
  ComponentRig target;

  // Component, then controller: the same bytes twice.
  ASSERT_EQ(Restore(target, saved), kResultOk);
  ASSERT_EQ(Restore(target, saved), kResultOk);
  EXPECT_EQ(target.Plug().restores, 1);
  EXPECT_DOUBLE_EQ(target.Component().getParamNormalized(RecordingPlug::kGain), 0.125);

  // Once something changed, the same state applies again.
  target.Component().setParamNormalized(RecordingPlug::kGain, 0.75);
  ASSERT_EQ(Restore(target, saved), kResultOk);
  EXPECT_EQ(target.Plug().restores, 2);
  EXPECT_DOUBLE_EQ(target.Component().getParamNormalized(RecordingPlug::kGain), 0.125);

  // Another state applies, and after it the first one again.
  MemoryStream other;
  SaveState(0.5, 0.0, other);
  ASSERT_EQ(Restore(target, other), kResultOk);
  ASSERT_EQ(Restore(target, saved), kResultOk);
  EXPECT_EQ(target.Plug().restores, 4);
  EXPECT_DOUBLE_EQ(target.Component().getParamNormalized(RecordingPlug::kMode), 1.0);
}

TEST(State, WithoutARunLoopTheHostIsNotCalled)
{
  // Such a host reads the values back after its restore; the plug-in's own
  // idle thread must not call it.
  MemoryStream saved;
  SaveState(0.25, 0.5, saved);
  ComponentRig target(false);
  ASSERT_EQ(Restore(target, saved), kResultOk);
  const int ticks = target.Plug().idlesElsewhere;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (target.Plug().idlesElsewhere < ticks + 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(target.Plug().idlesElsewhere, ticks + 3) << "the idle thread ticks";
  EXPECT_TRUE(target.handler.calls.empty());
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
  rig.runLoop.FireTimers();
  EXPECT_TRUE(rig.handler.calls.empty());
}

} // namespace
} // namespace vst3test
