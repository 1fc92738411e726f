// Lock-free single-producer single-consumer queue. A ring of capacity + 1
// slots: empty when the read and write indices are equal, full when
// advancing the write index would reach the read index. A push into a full
// queue drops the item. The slots are made in the constructor; Push and Pop
// never allocate. Pop moves the item out, so a slot keeps nothing alive (a
// shared pointer handed over in it is owned by the consumer alone).
#pragma once

#include <atomic>
#include <utility>
#include <vector>

namespace iplug {

template <typename T>
class IPlugQueue
{
public:
  explicit IPlugQueue(int capacity)
    : mSlots(static_cast<size_t>(capacity > 0 ? capacity : 0) + 1)
  {
  }
  IPlugQueue(const IPlugQueue&) = delete;
  IPlugQueue& operator=(const IPlugQueue&) = delete;

  // Producer only. Returns false and drops item when the queue is full.
  bool Push(const T& item) { return Emplace(item); }
  // Producer only. Moves item in; when the queue is full item is left as it was.
  bool Push(T&& item) { return Emplace(std::move(item)); }

  // Consumer only. Returns false when the queue is empty.
  bool Pop(T& item)
  {
    const size_t read = mReadIndex.load(std::memory_order_relaxed);
    if (read == mWriteIndex.load(std::memory_order_acquire))
      return false;
    item = std::move(mSlots[read]);
    mReadIndex.store(Advance(read), std::memory_order_release);
    return true;
  }

  // Items waiting; exact only on the producer's or the consumer's thread.
  size_t ElementsAvailable() const
  {
    const size_t write = mWriteIndex.load(std::memory_order_acquire);
    const size_t read = mReadIndex.load(std::memory_order_acquire);
    return (write + mSlots.size() - read) % mSlots.size();
  }

  size_t Capacity() const { return mSlots.size() - 1; }
  size_t NumSlots() const { return mSlots.size(); }

private:
  template <typename U>
  bool Emplace(U&& item)
  {
    const size_t write = mWriteIndex.load(std::memory_order_relaxed);
    const size_t next = Advance(write);
    if (next == mReadIndex.load(std::memory_order_acquire))
      return false;
    mSlots[write] = std::forward<U>(item);
    mWriteIndex.store(next, std::memory_order_release);
    return true;
  }

  size_t Advance(size_t index) const { return index + 1 == mSlots.size() ? 0 : index + 1; }

  std::vector<T> mSlots;
  std::atomic<size_t> mWriteIndex{0};
  std::atomic<size_t> mReadIndex{0};
};

} // namespace iplug
