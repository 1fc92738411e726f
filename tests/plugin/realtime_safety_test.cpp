// While riser and hit play, ProcessBlock must neither allocate nor free
// memory nor take a lock; a block that takes up a finished riser takes the
// sample mutex and no other lock, and frees nothing; a block that pushes a
// changed setting into the engine while renders of a long sample run takes
// the engine's mutex and no other lock, and allocates and frees nothing. This test binary counts
// them with the allocation, free and lock counters of the test support, which
// also tell which mutex was locked (skipped under the sanitizers, whose
// allocator and mutexes cannot be replaced).
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/sample_jobs_test_support.h"

#include <gtest/gtest.h>

#include "tests/support/realtime_counters.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#if MOKAN_COUNT_ALLOCATIONS

using mokan::test::CountingScope;
using mokan::test::NotCounted;
using namespace mokan_test;

TEST(RealtimeSafety, TheCountersSeeAllocationsAndLocks)
{
  // Proves the hooks are in place, so the zero counts below mean something.
  int allocations = 0;
  int frees = 0;
  int locks = 0;
  int otherLocks = 0;
  std::mutex mutex;
  {
    CountingScope scope;
    int* volatile value = new int(3); // volatile: a new and delete pair may be left out otherwise
    void* volatile raw = std::malloc(16);
    std::free(raw);
    delete value;
    mutex.lock();
    mutex.unlock();
    allocations = scope.Allocations();
    frees = scope.Frees();
    locks = scope.Locks();
    otherLocks = scope.LocksOtherThan(mutex.native_handle());
  }
  EXPECT_GE(allocations, 2);
  EXPECT_GE(frees, 2);
  EXPECT_GE(locks, 1);
  EXPECT_EQ(otherLocks, 0) << "the lock is told apart by its mutex";
}

TEST(RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksWhilePlaying)
{
  PlayerRig rig(44100.0, 512);
  rig.plug->GetParam(kParamFadeIn)->Set(30.0);
  rig.plug->GetParam(kParamStutterRate)->Set(8.0);
  rig.plug->GetParam(kParamStutterDepth)->Set(0.8);
  rig.Load(MakeRiser(40000, 30000, 110, 0.2f, 0), MakeHit(20000, 0.4f), 100, 19000);
  rig.host.ProcessBlock(512); // settings reach the engine before playing starts
  rig.NoteOn(0, 100);
  rig.host.ProcessBlock(512);
  ASSERT_EQ(MOKANTestAccess::RiserPos(*rig.plug), 512);

  // A riser finished after the restart of block 70 waits for silence; it
  // must not be taken while the voices play. (A start takes a ready riser up,
  // under the sample mutex; that is tested with the take-up rules.)
  const auto playing = MOKANTestAccess::Riser(*rig.plug);
  const auto waiting = MakeRiser(1000, 900, 10, 0.1f, MOKANTestAccess::CommittedVersion(*rig.plug));

  std::vector<double> left(512);
  std::vector<double> right(512);
  double* outputs[2] = {left.data(), right.data()};
  int allocations = 0;
  int frees = 0;
  int locks = 0;
  bool hitPlayed = false;
  {
    CountingScope scope;
    // The note-off in block 80 leaves a 220-sample fade, so every block
    // below starts with a voice playing.
    for (int block = 0; block <= 80; ++block)
    {
      if (block == 10)
      {
        rig.plug->ProcessMidiMsg(iplug::IMidiMsg::ControlChange(3, 0, 1, 90));
        rig.plug->ProcessMidiMsg(iplug::IMidiMsg::ControlChange(7, 0, 11, 30));
      }
      if (block == 70)
        rig.plug->ProcessMidiMsg(iplug::IMidiMsg::NoteOn(100, 0, 62, 127)); // restart
      if (block == 71)
      {
        const NotCounted engineThreadsWork;
        MOKANTestAccess::PublishRiser(*rig.plug, waiting);
      }
      if (block == 80)
        rig.plug->ProcessMidiMsg(iplug::IMidiMsg::NoteOff(0, 0, 62));
      rig.plug->ProcessBlock(nullptr, outputs, 512);
      hitPlayed = hitPlayed || MOKANTestAccess::HitPos(*rig.plug) >= 0;
    }
    allocations = scope.Allocations();
    frees = scope.Frees();
    locks = scope.Locks();
  }
  EXPECT_TRUE(hitPlayed) << "the blocks covered riser and hit";
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(locks, 0);
  EXPECT_EQ(MOKANTestAccess::Riser(*rig.plug), playing);

  // Silent now: the waiting riser is taken up at the next block boundary.
  rig.plug->ProcessBlock(nullptr, outputs, 512);
  EXPECT_EQ(MOKANTestAccess::Riser(*rig.plug), waiting);
}

namespace {

// A 5 s stereo noise sample at 44.1 kHz: each full render of it runs a
// 10 s reverb, each re-stretch squeezes 10 s into a few beats.
std::shared_ptr<mokan::SampleData> LongSample()
{
  constexpr int kFrames = 5 * 44100;
  auto sample = std::make_shared<mokan::SampleData>();
  sample->left.resize(kFrames);
  sample->right.resize(kFrames);
  uint32_t state = 5;
  for (int i = 0; i < kFrames; ++i)
  {
    state = state * 1664525u + 1013904223u;
    const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    sample->left[static_cast<size_t>(i)] = 0.3f * noise;
    sample->right[static_cast<size_t>(i)] = -0.2f * noise;
  }
  sample->sampleRate = 44100.0;
  sample->numChannels = 2;
  return sample;
}

bool EngineIdle(mokan::MokanProcessor& engine)
{
  return !engine.isRendering() && engine.activeWorkerCount() == 0;
}

} // namespace

// While riser and hit play, the host changes Lush (the engine holds the
// only reference to a cache of megabytes, which the change empties), then
// the tempo on every block and the riser length once, while the engine
// renders the long sample anew: each block pushes its change into the
// engine under the engine's mutex, which waits for no render. The render
// thread, not the audio thread, frees the emptied cache.
TEST(RealtimeSafety, SettingChangesWhileLongRendersRunTakeOnlyTheEngineMutex)
{
  constexpr int kBlock = 512;
  constexpr int kBlocks = 200;
  PlayerRig rig(44100.0, kBlock);
  rig.Load(MakeRiser((kBlocks + 20) * kBlock, (kBlocks + 10) * kBlock, 110, 0.2f, 0), MakeHit(20000, 0.4f));
  rig.host.SetTempo(100.0);
  rig.plug->GetParam(kParamLush)->Set(40.0);
  rig.host.ProcessBlock(kBlock); // settings reach the engine before counting starts
  mokan::MokanProcessor& engine = MOKANTestAccess::Engine(*rig.plug);
  engine.setSample(LongSample(), 0.0, 0.0); // as the load job would
  ASSERT_TRUE(mokan_test::WaitUntil([&engine] { return EngineIdle(engine); }));
  std::weak_ptr<const std::vector<float>> cache;
  cache = mokan::MokanProcessorTestAccess::Cache(engine).first;
  ASSERT_EQ(cache.use_count(), 1) << "the engine alone holds its cache";
  rig.NoteOn(0);
  rig.host.ProcessBlock(kBlock);
  ASSERT_GE(MOKANTestAccess::RiserPos(*rig.plug), 0);

  std::vector<double> left(kBlock);
  std::vector<double> right(kBlock);
  double* outputs[2] = {left.data(), right.data()};
  iplug::ITimeInfo timeInfo;
  int allocations = 0;
  int frees = 0;
  int locks = 0;
  int otherLocks = 0;
  bool renderingAfterLush = false;
  bool renderingAtEnd = false;
  {
    CountingScope scope(mokan::MokanProcessorTestAccess::Mutex(engine).native_handle());
    for (int block = 0; block < kBlocks; ++block)
    {
      timeInfo.mTempo = 100.0 + 0.2 * block;
      rig.plug->SetTimeInfo(timeInfo);
      if (block == 0)
        rig.plug->GetParam(kParamLush)->Set(60.0);
      if (block == 130)
        rig.plug->GetParam(kParamRiserLength)->Set(3.0);
      rig.plug->ProcessBlock(nullptr, outputs, kBlock);
      if (block == 0)
        renderingAfterLush = engine.activeWorkerCount() > 0;
    }
    renderingAtEnd = engine.activeWorkerCount() > 0;
    allocations = scope.Allocations();
    frees = scope.Frees();
    locks = scope.Locks();
    otherLocks = scope.LocksOfOtherMutexes();
  }
  EXPECT_TRUE(renderingAfterLush && renderingAtEnd) << "renders ran throughout";
  EXPECT_GE(MOKANTestAccess::RiserPos(*rig.plug), 0) << "the riser played throughout";
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(locks, kBlocks + 1) << "one lock of the engine's mutex per changed setting";
  EXPECT_EQ(otherLocks, 0);
  EXPECT_TRUE(mokan_test::WaitUntil([&cache] { return cache.expired(); })) << "freed by the render thread";
}

// In real time a start never waits for what it would play: while a full
// render of a long sample runs, a block with a note-on and a preview start
// plays the riser in use, takes no lock, allocates and frees nothing, and
// leaves the render running. (Offline, the same block would wait.)
TEST(RealtimeSafety, AStartWhileARiserRendersWaitsForNothing)
{
  constexpr int kBlock = 512;
  PlayerRig rig(44100.0, kBlock);
  rig.Load(MakeRiser(40000, 30000, 110, 0.2f, 0), MakeHit(20000, 0.4f));
  rig.host.ProcessBlock(kBlock); // settings reach the engine before counting starts
  mokan::MokanProcessor& engine = MOKANTestAccess::Engine(*rig.plug);
  engine.setSample(LongSample(), 0.0, 0.0); // as the load job would
  ASSERT_TRUE(engine.hasPendingRender());
  ASSERT_TRUE(rig.plug->PushPreviewCommand({kPreviewStart, 60, 100}));

  std::vector<double> left(kBlock);
  std::vector<double> right(kBlock);
  double* outputs[2] = {left.data(), right.data()};
  int allocations = 0;
  int frees = 0;
  int locks = 0;
  {
    CountingScope scope;
    rig.plug->ProcessMidiMsg(iplug::IMidiMsg::NoteOn(100, 0, 60, 127));
    rig.plug->ProcessBlock(nullptr, outputs, kBlock);
    allocations = scope.Allocations();
    frees = scope.Frees();
    locks = scope.Locks();
  }
  EXPECT_TRUE(engine.hasPendingRender()) << "the block returned while the render still ran";
  EXPECT_FLOAT_EQ(static_cast<float>(left[200]), 0.2f) << "the riser in use plays";
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(locks, 0);
}

namespace {

// An old riser (level 0.2) and hit are in use, and with oldPairPlaying a note
// plays them. Then a new pair (riser level 0.3) is ready; the engine no
// longer holds the old riser, and the main thread has freed what the first
// take-up let go of: the player holds the last references to the old pair.
// One block with a note-on at frame 100 takes the new pair up, and it plays
// from the note on; the block locks only the sample mutex and frees nothing.
void ExpectATakeUpBlockLocksOnlyTheSampleMutexAndFreesNothing(bool oldPairPlaying)
{
  PlayerRig rig(44100.0, 512);
  std::weak_ptr<mokan::RiserData> oldRiser;
  std::weak_ptr<mokan::SampleData> oldHit;
  {
    auto riser = MakeRiser(4000, 3000, 10, 0.2f, 0);
    auto hit = MakeHit(2000, 0.4f);
    oldRiser = riser;
    oldHit = hit;
    rig.Load(std::move(riser), std::move(hit));
  }
  if (oldPairPlaying)
    rig.NoteOn(0);
  rig.host.ProcessBlock(512); // settings reach the engine before counting starts
  ASSERT_EQ(MOKANTestAccess::Riser(*rig.plug), oldRiser.lock());
  ASSERT_EQ(MOKANTestAccess::RiserPos(*rig.plug) >= 0, oldPairPlaying);

  const int version = rig.nextVersion++;
  const auto newRiser = MakeRiser(4000, 3000, 10, 0.3f, version);
  const auto newHit = MakeHit(2000, 0.5f);
  MOKANTestAccess::SetPendingSample(*rig.plug, newHit, 0, 2000, version);
  MOKANTestAccess::PublishRiser(*rig.plug, newRiser);
  rig.host.Idle();

  std::vector<double> left(512);
  std::vector<double> right(512);
  double* outputs[2] = {left.data(), right.data()};
  int allocations = 0;
  int frees = 0;
  int locks = 0;
  int otherLocks = 0;
  {
    CountingScope scope;
    rig.plug->ProcessMidiMsg(iplug::IMidiMsg::NoteOn(100, 0, 60, 127)); // the new pair plays in the same block
    rig.plug->ProcessBlock(nullptr, outputs, 512);
    allocations = scope.Allocations();
    frees = scope.Frees();
    locks = scope.Locks();
    otherLocks = scope.LocksOtherThan(MOKANTestAccess::SampleMutex(*rig.plug).native_handle());
  }
  EXPECT_EQ(MOKANTestAccess::Riser(*rig.plug), newRiser) << "the block took the new riser up";
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(*rig.plug), newHit);
  EXPECT_FLOAT_EQ(static_cast<float>(left[50]), oldPairPlaying ? 0.2f : 0.0f) << "before the note";
  EXPECT_FLOAT_EQ(static_cast<float>(left[200]), 0.3f) << "the new riser from the note on";
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0) << "the old riser and hit are not freed on the audio thread";
  EXPECT_EQ(locks, 1) << "the sample mutex, once";
  EXPECT_EQ(otherLocks, 0) << "no lock but the sample mutex";

  EXPECT_FALSE(oldRiser.expired());
  EXPECT_FALSE(oldHit.expired());
  rig.host.Idle();
  EXPECT_TRUE(oldRiser.expired()) << "freed at the next idle tick, on the main thread";
  EXPECT_TRUE(oldHit.expired());
}

} // namespace

TEST(RealtimeSafety, ATakeUpBlockLocksOnlyTheSampleMutexAndFreesNothing)
{
  ExpectATakeUpBlockLocksOnlyTheSampleMutexAndFreesNothing(false);
}

// A note that restarts a playing voice takes a ready riser up too.
TEST(RealtimeSafety, ATakeUpAtARestartLocksOnlyTheSampleMutexAndFreesNothing)
{
  ExpectATakeUpBlockLocksOnlyTheSampleMutexAndFreesNothing(true);
}

#else

TEST(RealtimeSafety, AStartWhileARiserRendersWaitsForNothing)
{
  GTEST_SKIP() << "the sanitizer's allocator and lock interceptors cannot be replaced";
}
TEST(RealtimeSafety, SettingChangesWhileLongRendersRunTakeOnlyTheEngineMutex)
{
  GTEST_SKIP() << "the sanitizer's allocator and lock interceptors cannot be replaced";
}
TEST(RealtimeSafety, ATakeUpBlockLocksOnlyTheSampleMutexAndFreesNothing)
{
  GTEST_SKIP() << "the sanitizer's allocator and lock interceptors cannot be replaced";
}
TEST(RealtimeSafety, ATakeUpAtARestartLocksOnlyTheSampleMutexAndFreesNothing)
{
  GTEST_SKIP() << "the sanitizer's allocator and lock interceptors cannot be replaced";
}

TEST(RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksWhilePlaying)
{
  GTEST_SKIP() << "the sanitizer's allocator and lock interceptors cannot be replaced";
}

#endif
