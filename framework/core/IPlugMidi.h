// MIDI messages and the per-block queue that keeps them in time order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace iplug {

// One short MIDI message at a sample offset within the current block.
struct IMidiMsg
{
  enum EStatusMsg
  {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14
  };

  int mOffset = 0;
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  IMidiMsg() = default;
  IMidiMsg(int offset, uint8_t status, uint8_t data1, uint8_t data2)
    : mOffset(offset), mStatus(status), mData1(data1), mData2(data2)
  {
  }

  // The message kind from the high four bits; kNone for data bytes and
  // system messages (0xF0 and above).
  EStatusMsg StatusMsg() const
  {
    const unsigned kind = mStatus >> 4;
    return (kind >= kNoteOff && kind <= kPitchWheel) ? static_cast<EStatusMsg>(kind) : kNone;
  }
  int Channel() const { return mStatus & 0x0F; }
  int NoteNumber() const { return mData1; }
  int Velocity() const { return mData2; }
  int ControlChangeIdx() const { return mData1; }
  int ControlChangeValue() const { return mData2; }

  static IMidiMsg NoteOn(int offset, int channel, int note, int velocity)
  {
    return {offset, static_cast<uint8_t>(0x90 | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
            static_cast<uint8_t>(velocity & 0x7F)};
  }
  static IMidiMsg NoteOff(int offset, int channel, int note, int velocity = 0)
  {
    return {offset, static_cast<uint8_t>(0x80 | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
            static_cast<uint8_t>(velocity & 0x7F)};
  }
  static IMidiMsg ControlChange(int offset, int channel, int controller, int value)
  {
    return {offset, static_cast<uint8_t>(0xB0 | (channel & 0x0F)), static_cast<uint8_t>(controller & 0x7F),
            static_cast<uint8_t>(value & 0x7F)};
  }
};

// Messages of the current and later blocks, ordered by mOffset. Add keeps
// arrival order among equal offsets. The storage is made in the constructor
// and by Resize; Add, Remove and Flush never allocate, so the audio thread
// may call them. A message added to a full queue is dropped.
template <typename T>
class IMidiQueueBase
{
public:
  explicit IMidiQueueBase(int size = kDefaultSize)
    : mMinSize(std::max(1, size))
  {
    mBuffer.resize(static_cast<size_t>(mMinSize));
  }

  // Inserts msg after every queued message with an offset not above its own.
  // Returns false (and drops msg) when the queue is full.
  bool Add(const T& msg)
  {
    if (mCount >= Capacity())
      return false;
    if (mFront + mCount >= Capacity())
      Compact();
    int pos = mFront + mCount;
    while (pos > mFront && mBuffer[static_cast<size_t>(pos - 1)].mOffset > msg.mOffset)
    {
      mBuffer[static_cast<size_t>(pos)] = mBuffer[static_cast<size_t>(pos - 1)];
      --pos;
    }
    mBuffer[static_cast<size_t>(pos)] = msg;
    ++mCount;
    return true;
  }

  bool Empty() const { return mCount == 0; }
  int ToDo() const { return mCount; }
  int Capacity() const { return static_cast<int>(mBuffer.size()); }

  // The earliest queued message; only valid when the queue is not empty.
  const T& Peek() const { return mBuffer[static_cast<size_t>(mFront)]; }
  // The queued message at place i in offset order, 0 being the earliest;
  // only valid for 0 <= i < ToDo().
  const T& Get(int i) const { return mBuffer[static_cast<size_t>(mFront + i)]; }

  // Removes the earliest queued message.
  void Remove()
  {
    if (mCount == 0)
      return;
    ++mFront;
    --mCount;
    if (mCount == 0)
      mFront = 0;
  }

  // Ends a block of nFrames: the remaining messages move nFrames earlier so
  // they fall into the next block. nFrames <= 0 changes nothing.
  void Flush(int nFrames)
  {
    Compact();
    if (nFrames <= 0)
      return;
    for (int i = 0; i < mCount; ++i)
      mBuffer[static_cast<size_t>(i)].mOffset -= nFrames;
  }

  // Makes room for at least size messages (never less than the constructor's
  // room or the queued count). Queued messages stay. May allocate: call it
  // only while processing is stopped.
  void Resize(int size)
  {
    Compact();
    const int newSize = std::max({size, mMinSize, mCount});
    if (newSize != Capacity())
      mBuffer.resize(static_cast<size_t>(newSize));
  }

  void Clear()
  {
    mFront = 0;
    mCount = 0;
  }

  static constexpr int kDefaultSize = 512;

private:
  // Moves the queued messages to the start of the buffer.
  void Compact()
  {
    if (mFront == 0)
      return;
    std::copy(mBuffer.begin() + mFront, mBuffer.begin() + mFront + mCount, mBuffer.begin());
    mFront = 0;
  }

  std::vector<T> mBuffer;
  int mFront = 0;
  int mCount = 0;
  int mMinSize;
};

} // namespace iplug
