// The hand-over of a finished riser through MokanProcessor::takeFinishedRiser:
// the riser offered is the newest one, its announcement is cleared only when
// it is taken and only for it, and every reference the call lets go of goes
// to the caller.
#include "engine/processor.h"
#include "tests/engine/processor_test_access.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using mokan::MokanProcessor;
using mokan::RiserData;
using Access = mokan::MokanProcessorTestAccess;

std::shared_ptr<RiserData> Riser(int version, int frames = 100, double rate = 8000.0)
{
  auto riser = std::make_shared<RiserData>();
  riser->left.assign(static_cast<size_t>(frames), 0.1f);
  riser->right.assign(static_cast<size_t>(frames), 0.1f);
  riser->sampleRate = rate;
  riser->sampleVersion = version;
  return riser;
}

// What one call did: the risers offered to takeUp and those let go of.
struct Call
{
  bool taken = false;
  std::vector<std::shared_ptr<RiserData>> offered;
  std::vector<std::shared_ptr<RiserData>> letGo;
};

Call Take(MokanProcessor& engine, bool accept)
{
  Call call;
  call.taken = engine.takeFinishedRiser(
      [&](const std::shared_ptr<RiserData>& riser) {
        call.offered.push_back(riser);
        return accept;
      },
      [&](std::shared_ptr<RiserData> riser) { call.letGo.push_back(std::move(riser)); });
  return call;
}

TEST(RiserHandOver, NothingAnnouncedOffersNothing)
{
  MokanProcessor engine;
  const Call call = Take(engine, true);
  EXPECT_FALSE(call.taken);
  EXPECT_TRUE(call.offered.empty());
  EXPECT_TRUE(call.letGo.empty());
  EXPECT_FALSE(engine.hasFinishedRiser());
}

TEST(RiserHandOver, ARiserTakenIsNoLongerAnnouncedAndStaysTheLatest)
{
  MokanProcessor engine;
  const auto riser = Riser(3);
  Access::Publish(engine, riser);
  ASSERT_TRUE(engine.hasPendingRender());

  const Call call = Take(engine, true);
  EXPECT_TRUE(call.taken);
  ASSERT_EQ(call.offered.size(), 1u);
  EXPECT_EQ(call.offered[0], riser);
  EXPECT_FALSE(engine.hasFinishedRiser());
  EXPECT_FALSE(engine.hasPendingRender());
  EXPECT_EQ(engine.latestRiser(), riser);
  // The loaded riser and the one the announcement was cleared for.
  ASSERT_EQ(call.letGo.size(), 2u);
  EXPECT_EQ(call.letGo[0], riser);
  EXPECT_EQ(call.letGo[1], riser);

  EXPECT_TRUE(Take(engine, true).offered.empty()) << "taken once only";
}

TEST(RiserHandOver, ARiserRefusedStaysAnnouncedForTheNextCall)
{
  MokanProcessor engine;
  const auto riser = Riser(4);
  Access::Publish(engine, riser);

  const Call refused = Take(engine, false);
  EXPECT_FALSE(refused.taken);
  EXPECT_TRUE(engine.hasFinishedRiser());
  ASSERT_EQ(refused.letGo.size(), 1u);
  EXPECT_EQ(refused.letGo[0], riser);

  const Call taken = Take(engine, true);
  EXPECT_TRUE(taken.taken);
  ASSERT_EQ(taken.offered.size(), 1u);
  EXPECT_EQ(taken.offered[0], riser);
  EXPECT_FALSE(engine.hasFinishedRiser());
}

TEST(RiserHandOver, ARiserWithoutAudioIsNeverOffered)
{
  struct Case
  {
    const char* name;
    std::shared_ptr<RiserData> riser;
  };
  const Case cases[] = {{"null", nullptr}, {"no frames", Riser(1, 0)}, {"no rate", Riser(1, 100, 0.0)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MokanProcessor engine;
    Access::Publish(engine, c.riser);
    const Call call = Take(engine, true);
    EXPECT_FALSE(call.taken);
    EXPECT_TRUE(call.offered.empty());
    EXPECT_TRUE(engine.hasFinishedRiser()) << "the announcement stays";
    ASSERT_EQ(call.letGo.size(), 1u);
    EXPECT_EQ(call.letGo[0], c.riser);
  }
}

// A render publishes a newer riser while takeUp compares the one it was
// offered: that one is taken, and the newer one stays announced.
TEST(RiserHandOver, ARiserPublishedDuringTheTakeUpStaysAnnounced)
{
  MokanProcessor engine;
  const auto compared = Riser(5);
  const auto newer = Riser(6);
  Access::Publish(engine, compared);

  std::vector<std::shared_ptr<RiserData>> letGo;
  const bool taken = engine.takeFinishedRiser(
      [&](const std::shared_ptr<RiserData>& riser) {
        EXPECT_EQ(riser, compared);
        Access::Publish(engine, newer);
        return true;
      },
      [&](std::shared_ptr<RiserData> riser) { letGo.push_back(std::move(riser)); });

  EXPECT_TRUE(taken);
  EXPECT_TRUE(engine.hasFinishedRiser()) << "the newer riser was lost";
  EXPECT_EQ(engine.latestRiser(), newer);
  // Both references reach the caller, so it decides where each is freed.
  ASSERT_EQ(letGo.size(), 2u);
  EXPECT_EQ(letGo[0], newer);
  EXPECT_EQ(letGo[1], compared);

  const Call next = Take(engine, true);
  ASSERT_EQ(next.offered.size(), 1u);
  EXPECT_EQ(next.offered[0], newer);
  EXPECT_FALSE(engine.hasFinishedRiser());
}

} // namespace
