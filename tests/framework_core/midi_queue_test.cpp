/*
 * Tests iplug::IMidiQueueBase, a fixed-capacity queue of IMidiMsg kept sorted by frame offset, and
 * IMidiMsg's decoding of the status byte. Add inserts a message after any already queued with the
 * same offset, and refuses it when the queue is full. Peek and Remove work at the front. Flush(n)
 * moves the remaining messages n frames earlier for the next block.
 */
#include "framework/core/IPlugMidi.h"

#include <gtest/gtest.h>

#include <vector>

using iplug::IMidiMsg;
using iplug::IMidiQueueBase;

namespace {

// Offsets and first data bytes of the queued messages, front to back;
// empties the queue.
std::vector<std::pair<int, int>> Drain(IMidiQueueBase<IMidiMsg>& queue)
{
  std::vector<std::pair<int, int>> out;
  while (!queue.Empty())
  {
    out.emplace_back(queue.Peek().mOffset, queue.Peek().mData1);
    queue.Remove();
  }
  return out;
}

} // namespace

TEST(MidiQueue, OrdersByOffsetAndKeepsArrivalOrderForEqualOffsets)
{
  IMidiQueueBase<IMidiMsg> queue(8);
  queue.Add(IMidiMsg::NoteOn(30, 0, 1, 100));
  queue.Add(IMidiMsg::NoteOn(10, 0, 2, 100));
  queue.Add(IMidiMsg::NoteOn(30, 0, 3, 100));
  queue.Add(IMidiMsg::NoteOn(0, 0, 4, 100));
  queue.Add(IMidiMsg::NoteOn(10, 0, 5, 100));

  // Offsets sort ascending. Equal offsets keep arrival order, so note 2 precedes note 5 at 10 and
  // note 1 precedes note 3 at 30.
  const std::vector<std::pair<int, int>> expected{{0, 4}, {10, 2}, {10, 5}, {30, 1}, {30, 3}};
  EXPECT_EQ(Drain(queue), expected);
}

TEST(MidiQueue, FlushMovesTheRemainingMessagesIntoTheNextBlock)
{
  IMidiQueueBase<IMidiMsg> queue(8);
  queue.Add(IMidiMsg::NoteOn(5, 0, 1, 100));
  queue.Add(IMidiMsg::NoteOn(70, 0, 2, 100));
  queue.Add(IMidiMsg::NoteOn(130, 0, 3, 100));

  // A block of 64 frames handles the message at 5 only.
  ASSERT_EQ(queue.Peek().mOffset, 5);
  queue.Remove();
  // Subtracts 64 from each offset: 70 becomes 6 and 130 becomes 66.
  queue.Flush(64);
  EXPECT_EQ(queue.ToDo(), 2);
  EXPECT_EQ(queue.Peek().mOffset, 6);

  queue.Flush(0);
  EXPECT_EQ(queue.Peek().mOffset, 6) << "a flush of 0 frames changes nothing";

  // A message that arrives for the next block sorts among the carried ones.
  queue.Add(IMidiMsg::NoteOn(6, 0, 4, 100));
  // Note 4 arrives after note 2 at the same offset 6, so it follows it.
  const std::vector<std::pair<int, int>> expected{{6, 2}, {6, 4}, {66, 3}};
  EXPECT_EQ(Drain(queue), expected);
}

TEST(MidiQueue, AFullQueueDropsNewMessagesWithoutGrowing)
{
  IMidiQueueBase<IMidiMsg> queue(4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(queue.Add(IMidiMsg::NoteOn(i, 0, i, 100)));
  EXPECT_FALSE(queue.Add(IMidiMsg::NoteOn(0, 0, 9, 100)));
  EXPECT_EQ(queue.Capacity(), 4);
  EXPECT_EQ(queue.ToDo(), 4);

  // Removing from the front makes room again, also after many rounds.
  for (int round = 0; round < 20; ++round)
  {
    queue.Remove();
    // Each round frees one front slot, so the fixed storage must reuse it over all 20 rounds.
    EXPECT_TRUE(queue.Add(IMidiMsg::NoteOn(100 + round, 0, round, 100))) << round;
  }
  EXPECT_EQ(queue.ToDo(), 4);
}

TEST(MidiQueue, ResizeKeepsQueuedMessagesAndNeverShrinksBelowThem)
{
  IMidiQueueBase<IMidiMsg> queue(4);
  queue.Add(IMidiMsg::NoteOn(3, 0, 1, 100));
  queue.Add(IMidiMsg::NoteOn(1, 0, 2, 100));
  queue.Resize(64);
  EXPECT_EQ(queue.Capacity(), 64);
  // Capacity is 64 here. The request for 1 settles on 4, the size given at construction, and both
  // queued messages survive in order.
  queue.Resize(1);
  EXPECT_EQ(queue.Capacity(), 4) << "never below the room it was made with";
  const std::vector<std::pair<int, int>> expected{{1, 2}, {3, 1}};
  EXPECT_EQ(Drain(queue), expected);
}

TEST(MidiMsg, StatusKindsFromTheHighFourBits)
{
  // In 0x93 the high four bits, 9, mean note on, and the low four bits give channel 3.
  EXPECT_EQ(IMidiMsg(0, 0x93, 60, 100).StatusMsg(), IMidiMsg::kNoteOn);
  EXPECT_EQ(IMidiMsg(0, 0x93, 60, 100).Channel(), 3);
  EXPECT_EQ(IMidiMsg(0, 0x80, 60, 0).StatusMsg(), IMidiMsg::kNoteOff);
  EXPECT_EQ(IMidiMsg(0, 0xBF, 1, 64).StatusMsg(), IMidiMsg::kControlChange);
  EXPECT_EQ(IMidiMsg(0, 0xF8, 0, 0).StatusMsg(), IMidiMsg::kNone) << "system messages";
  // Bytes below 0x80 are data bytes, not statuses.
  EXPECT_EQ(IMidiMsg(0, 0x40, 0, 0).StatusMsg(), IMidiMsg::kNone) << "a data byte";
}
