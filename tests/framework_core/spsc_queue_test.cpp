/*
 * Tests iplug::IPlugQueue, a fixed ring buffer for one producer and one consumer. Push returns
 * false and keeps the item when full, and Pop returns false and leaves its target alone when
 * empty. Items arrive in push order, also across the wrap of the ring and between two threads.
 */
#include "framework/core/IPlugQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using iplug::IPlugQueue;

TEST(SpscQueue, HoldsCapacityItemsInOneMoreSlotAndDropsTheNext)
{
  IPlugQueue<int> queue(16);
  // Capacity 16 uses 17 slots. The spare slot stays empty when the queue is full, which lets a
  // full ring be told apart from an empty one.
  EXPECT_EQ(queue.NumSlots(), 17u);
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(queue.Push(i)) << i;
  EXPECT_FALSE(queue.Push(16)) << "the 17th push finds the queue full";
  EXPECT_EQ(queue.ElementsAvailable(), 16u);

  int item = -1;
  for (int i = 0; i < 16; ++i)
  {
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, i);
  }
  EXPECT_FALSE(queue.Pop(item)) << "the dropped item never arrives";
}

TEST(SpscQueue, EmptyPopLeavesTheTargetAlone)
{
  IPlugQueue<int> queue(4);
  int item = 77;
  EXPECT_FALSE(queue.Pop(item));
  EXPECT_EQ(item, 77);
}

TEST(SpscQueue, KeepsOrderAcrossTheWrapOfTheRing)
{
  // Capacity 3 means 4 slots, so 20 pushes and pops wrap the indices several times before the
  // final fill checks the limit still holds.
  IPlugQueue<int> queue(3);
  int next = 0;
  int expected = 0;
  int item = 0;
  for (int round = 0; round < 10; ++round)
  {
    EXPECT_TRUE(queue.Push(next++));
    EXPECT_TRUE(queue.Push(next++));
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, expected++);
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, expected++);
  }
  EXPECT_TRUE(queue.Push(1));
  EXPECT_TRUE(queue.Push(2));
  EXPECT_TRUE(queue.Push(3));
  EXPECT_FALSE(queue.Push(4));
}

TEST(SpscQueue, OneProducerAndOneConsumerThreadSeeEveryItemInOrder)
{
  constexpr int kItems = 100000;
  IPlugQueue<int> queue(32);
  std::thread producer([&] {
    for (int i = 0; i < kItems;)
    {
      // A full queue makes the producer yield and retry the same item, so no number is skipped.
      if (queue.Push(i))
        ++i;
      else
        std::this_thread::yield();
    }
  });

  int expected = 0;
  int item = 0;
  bool inOrder = true;
  while (expected < kItems)
  {
    if (queue.Pop(item))
    {
      // One flag instead of a check per item keeps a mismatch from producing thousands of
      // failures.
      inOrder = inOrder && item == expected;
      ++expected;
    }
    else
    {
      std::this_thread::yield();
    }
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_FALSE(queue.Pop(item));
}

TEST(SpscQueue, APoppedItemIsMovedOutAndARefusedOneStaysWithItsOwner)
{
  // Shared pointers through the queue: the consumer alone owns what it pops.
  IPlugQueue<std::shared_ptr<int>> queue(1);
  auto first = std::make_shared<int>(1);
  const std::weak_ptr<int> watched = first;
  ASSERT_TRUE(queue.Push(std::move(first)));
  auto second = std::make_shared<int>(2);
  EXPECT_FALSE(queue.Push(std::move(second)));
  // A refused push leaves the moved-from argument intact, so second still owns its int.
  ASSERT_NE(second, nullptr) << "a push into a full queue leaves the item with the producer";

  std::shared_ptr<int> popped;
  ASSERT_TRUE(queue.Pop(popped));
  popped.reset();
  // After reset no copy remains in the queue's slot, so the first int is freed.
  EXPECT_TRUE(watched.expired()) << "the slot keeps no reference";
}
