// Risers and hits the audio thread lets go of are freed on the main thread:
// handed over, they live until the main thread's next release; replaced by
// the main thread while a block runs, until that block has ended.
#include "plugin/main_thread_releases.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using mokan::MainThreadReleases;

TEST(MainThreadReleases, WhatTheAudioThreadHandsOverLivesUntilTheMainThreadReleasesIt)
{
  MainThreadReleases releases;
  auto riser = std::make_shared<std::vector<float>>(1000, 0.5f);
  const std::weak_ptr<std::vector<float>> watched = riser;
  releases.HandOver(std::move(riser));
  EXPECT_FALSE(watched.expired());
  releases.ReleaseDue();
  EXPECT_TRUE(watched.expired());
}

TEST(MainThreadReleases, AFullQueueFreesOnTheSpotRatherThanLosingOrKeepingAnything)
{
  MainThreadReleases releases;
  std::vector<std::weak_ptr<int>> handedOver;
  for (int i = 0; i < MainThreadReleases::kCapacity + 1; ++i)
  {
    auto object = std::make_shared<int>(i);
    handedOver.push_back(object);
    releases.HandOver(std::move(object));
  }
  for (int i = 0; i < MainThreadReleases::kCapacity; ++i)
    EXPECT_FALSE(handedOver[static_cast<size_t>(i)].expired()) << i;
  EXPECT_TRUE(handedOver.back().expired()) << "the one that found the queue full";
  releases.ReleaseDue();
  for (const auto& object : handedOver)
    EXPECT_TRUE(object.expired());
}

TEST(MainThreadReleases, WhatTheMainThreadReplacesDuringABlockLivesUntilTheBlockEnds)
{
  MainThreadReleases releases;
  auto outside = std::make_shared<int>(1);
  const std::weak_ptr<int> watchedOutside = outside;
  releases.KeepUntilBlockEnds(std::move(outside));
  EXPECT_TRUE(watchedOutside.expired()) << "no block runs: freed at once";

  auto during = std::make_shared<int>(2);
  const std::weak_ptr<int> watchedDuring = during;
  {
    const MainThreadReleases::BlockScope block(releases);
    releases.KeepUntilBlockEnds(std::move(during));
    releases.ReleaseDue();
    EXPECT_FALSE(watchedDuring.expired()) << "the running block may still hold it";
  }
  EXPECT_FALSE(watchedDuring.expired()) << "freed by the main thread, not by the block's end";
  releases.ReleaseDue();
  EXPECT_TRUE(watchedDuring.expired());
}

} // namespace
