// A finished riser is taken up only together with the pending hit of its
// sample version, or alone for the hit already in use, and only while
// nothing plays.
#include "tests/plugin/plugin_test_support.h"
#include "tests/plugin/sample_jobs_test_support.h"
#include "tests/support/mutex_waiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace mokan_test;

namespace {

class RiserTakeUpTest : public ::testing::Test
{
protected:
  PlayerRig rig;
  MOKAN& plug = *rig.plug;
};

} // namespace

TEST_F(RiserTakeUpTest, RiserOfThePendingVersionIsTakenWithItsHit)
{
  auto hit = MakeHit(1000, 0.5f);
  auto riser = MakeRiser(500, 400, 10, 0.1f, 7);
  MOKANTestAccess::SetPendingSample(plug, hit, 100, 900, 7);
  MOKANTestAccess::PublishRiser(plug, riser);
  rig.host.ProcessBlock(0);

  EXPECT_EQ(MOKANTestAccess::Riser(plug), riser);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), hit);
  EXPECT_EQ(MOKANTestAccess::CommittedVersion(plug), 7);
  EXPECT_EQ(MOKANTestAccess::CommittedStart(plug), 100);
  EXPECT_EQ(MOKANTestAccess::CommittedEnd(plug), 900);
  EXPECT_FALSE(MOKANTestAccess::RiserReady(plug));
  int pendingVersion = -1;
  EXPECT_EQ(MOKANTestAccess::PendingSample(plug, &pendingVersion), nullptr);
  EXPECT_EQ(pendingVersion, 0);
}

TEST_F(RiserTakeUpTest, RiserOfAnotherVersionWaits)
{
  auto hit = MakeHit(1000, 0.5f);
  MOKANTestAccess::SetPendingSample(plug, hit, 0, 1000, 8);
  auto staleRiser = MakeRiser(500, 400, 10, 0.1f, 7);
  MOKANTestAccess::PublishRiser(plug, staleRiser);
  rig.host.ProcessBlock(64);
  rig.host.ProcessBlock(64);

  EXPECT_EQ(MOKANTestAccess::Riser(plug), nullptr) << "a new hit never plays with an older riser";
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), nullptr);
  EXPECT_TRUE(MOKANTestAccess::RiserReady(plug)) << "the riser stays announced";
  EXPECT_EQ(MOKANTestAccess::PendingSample(plug), hit);

  // The matching render arrives: both are taken at the next block.
  auto riser = MakeRiser(500, 400, 10, 0.1f, 8);
  MOKANTestAccess::PublishRiser(plug, riser);
  rig.host.ProcessBlock(64);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), riser);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), hit);
}

TEST_F(RiserTakeUpTest, RiserRenderedAgainForTheHitInUseIsTakenAlone)
{
  auto hit = MakeHit(1000, 0.5f);
  rig.Load(MakeRiser(500, 400, 10, 0.1f, 0), hit);
  const int version = MOKANTestAccess::CommittedVersion(plug);

  auto rerendered = MakeRiser(800, 700, 10, 0.2f, version);
  MOKANTestAccess::PublishRiser(plug, rerendered);
  rig.host.ProcessBlock(0);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), rerendered);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), hit);
  EXPECT_FALSE(MOKANTestAccess::RiserReady(plug));
}

TEST_F(RiserTakeUpTest, UnusableRisersAndHitsAreNotTaken)
{
  struct Case
  {
    const char* what;
    std::shared_ptr<mokan::RiserData> riser;
    std::shared_ptr<mokan::SampleData> hit;
  };
  auto emptyRiser = MakeRiser(0, 0, 0, 0.0f, 3);
  auto rateless = MakeRiser(100, 80, 10, 0.1f, 3, 0.0);
  auto emptyHit = MakeHit(0, 0.0f);
  const Case cases[] = {
    {"riser without frames", emptyRiser, MakeHit(100, 0.5f)},
    {"riser without a rate", rateless, MakeHit(100, 0.5f)},
    {"hit without frames", MakeRiser(100, 80, 10, 0.1f, 3), emptyHit},
    {"no hit at all", MakeRiser(100, 80, 10, 0.1f, 3), nullptr},
  };
  for (const Case& c : cases)
  {
    PlayerRig fresh;
    MOKANTestAccess::SetPendingSample(*fresh.plug, c.hit, 0, 100, 3);
    MOKANTestAccess::PublishRiser(*fresh.plug, c.riser);
    fresh.host.ProcessBlock(64);
    EXPECT_EQ(MOKANTestAccess::Riser(*fresh.plug), nullptr) << c.what;
    EXPECT_EQ(MOKANTestAccess::CommittedVersion(*fresh.plug), 0) << c.what;
  }
}

TEST_F(RiserTakeUpTest, NothingIsTakenWhileAVoicePlays)
{
  auto hit = MakeHit(200, 0.5f);
  auto first = MakeRiser(300, 250, 10, 0.1f, 0);
  rig.Load(first, hit);
  const int version = MOKANTestAccess::CommittedVersion(plug);

  rig.NoteOn(0);
  rig.host.ProcessBlock(64);
  auto second = MakeRiser(300, 250, 10, 0.2f, version);
  MOKANTestAccess::PublishRiser(plug, second);

  // Riser (300 frames) and hit (200 frames from frame 240) play until frame 440.
  for (int block = 0; block < 6; ++block)
  {
    rig.host.ProcessBlock(64);
    EXPECT_EQ(MOKANTestAccess::Riser(plug), first) << "block " << block;
  }
  // The hit ended at frame 440, inside the last block: now both are silent
  // and the next block boundary takes the new riser up.
  EXPECT_LT(MOKANTestAccess::RiserPos(plug), 0);
  EXPECT_LT(MOKANTestAccess::HitPos(plug), 0);
  rig.host.ProcessBlock(0);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), second);
}

TEST_F(RiserTakeUpTest, RiserPublishedDuringTheTakeUpStaysAnnounced)
{
  if (!mokan::test::kCanSeeMutexWaiters)
    GTEST_SKIP() << "needs glibc's mutex lock word to see the block wait for the lock";
  // The take-up compares the riser it loaded, then locks the sample mutex.
  // Holding that mutex until the block waits for it lets a newer riser be
  // published between the comparison and the take-up.
  auto hit = MakeHit(1000, 0.5f);
  auto compared = MakeRiser(500, 400, 10, 0.1f, 5);
  auto newer = MakeRiser(500, 400, 10, 0.2f, 6);
  rig.host.ProcessBlock(0); // the first block's settings reach the engine before the race
  MOKANTestAccess::SetPendingSample(plug, hit, 0, 1000, 5);
  MOKANTestAccess::PublishRiser(plug, compared);

  std::unique_lock<std::mutex> sampleLock(MOKANTestAccess::SampleMutex(plug));
  std::thread audio([&] { rig.host.ProcessBlock(0); });
  const bool blockWaits = WaitUntil([&] { return mokan::test::HasWaiter(MOKANTestAccess::SampleMutex(plug)); });
  MOKANTestAccess::PublishRiser(plug, newer);
  sampleLock.unlock();
  audio.join();
  ASSERT_TRUE(blockWaits) << "the block never came to the take-up's lock";

  // The block took up the riser it compared, with its hit, and the newer one
  // is not lost: it is still announced for the next block.
  EXPECT_EQ(MOKANTestAccess::Riser(plug), compared);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), hit);
  EXPECT_EQ(MOKANTestAccess::CommittedVersion(plug), 5);
  EXPECT_EQ(MOKANTestAccess::PendingSample(plug), nullptr);
  EXPECT_TRUE(MOKANTestAccess::RiserReady(plug));
  EXPECT_EQ(MOKANTestAccess::Engine(plug).latestRiser(), newer);

  // Its hit arrives: the next block takes both.
  auto newerHit = MakeHit(1000, 0.25f);
  MOKANTestAccess::SetPendingSample(plug, newerHit, 0, 1000, 6);
  rig.host.ProcessBlock(0);
  EXPECT_EQ(MOKANTestAccess::Riser(plug), newer);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), newerHit);
  EXPECT_FALSE(MOKANTestAccess::RiserReady(plug));
}

TEST(RiserTakeUp, RiserFromTheRealEngineArrivesWithItsHit)
{
  PlayerRig rig;
  MOKAN& plug = *rig.plug;
  auto source = MakeHit(4410, 0.0f);
  for (size_t i = 0; i < source->left.size(); ++i)
    source->left[i] = source->right[i] = (i % 100 < 50) ? 0.5f : -0.5f;
  plug.GetParam(kParamRiserLength)->Set(0.0); // a quarter beat keeps the render short
  rig.host.ProcessBlock(64);

  const int version = MOKANTestAccess::Engine(plug).setSample(source, 0.0, 0.0);
  MOKANTestAccess::SetPendingSample(plug, source, 0, 4410, version);
  for (int i = 0; i < 2000 && MOKANTestAccess::Riser(plug) == nullptr; ++i)
  {
    rig.host.ProcessBlock(64);
    if (MOKANTestAccess::Riser(plug) == nullptr)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto riser = MOKANTestAccess::Riser(plug);
  ASSERT_NE(riser, nullptr) << "the engine did not publish within 10 s";
  EXPECT_EQ(riser->sampleVersion, version);
  EXPECT_EQ(MOKANTestAccess::PlaybackSample(plug), source);
  EXPECT_EQ(MOKANTestAccess::CommittedVersion(plug), version);
}
