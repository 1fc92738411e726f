#include "engine/piece_feed.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace mokan {

PieceFeed::PieceFeed(size_t totalFrames, size_t pieceFrames, size_t valuesPerFrame, std::vector<Producer> producers)
  : mTotalFrames(totalFrames), mPieceFrames(pieceFrames), mValuesPerPiece(pieceFrames * valuesPerFrame),
    mPieces(static_cast<int>((totalFrames + pieceFrames - 1) / pieceFrames)), mProducers(std::move(producers)),
    mProducerCount(std::clamp(static_cast<int>(mProducers.size()), 1, kMaxProducers)),
    // Not filled first: every slot is written by its producer before the
    // reader reads it, so its memory is first touched there, piece by piece.
    mSlots(new double[static_cast<size_t>(kPiecesAhead) * mValuesPerPiece])
{
  if (mProducers.empty())
    return;
  try
  {
    for (int producer = 0; producer < mProducerCount; ++producer)
      mThreads[static_cast<size_t>(producer)] = std::thread([this, producer] { Produce(producer); });
    mStarted = true;
  }
  catch (const std::system_error&)
  {
    // No thread to be had (the process's limit, or no memory for a stack):
    // those that started are stopped, and the reader does without.
    Stop();
  }
}

PieceFeed::~PieceFeed()
{
  Stop();
}

void PieceFeed::Stop()
{
  mStopping.store(true);
  // Wakes the producers that wait for a free slot.
  mConsumed.fetch_add(1);
  mConsumed.notify_all();
  for (std::thread& thread : mThreads)
  {
    if (thread.joinable())
      thread.join();
  }
}

size_t PieceFeed::PieceFrames(int piece) const
{
  return std::min(mPieceFrames, mTotalFrames - static_cast<size_t>(piece) * mPieceFrames);
}

double* PieceFeed::Slot(int piece)
{
  return mSlots.get() + static_cast<size_t>(piece % kPiecesAhead) * mValuesPerPiece;
}

void PieceFeed::Produce(int producer)
{
  Producer& work = mProducers[static_cast<size_t>(producer)];
  std::atomic<int>& produced = mProduced[static_cast<size_t>(producer)];
  for (int piece = 0; piece < mPieces && !mStopping.load(std::memory_order_relaxed); ++piece)
  {
    if (piece % mProducerCount != producer)
    {
      work.skip(PieceFrames(piece));
      continue;
    }
    // When the slot this piece goes into still holds a piece the reader has
    // not read, waits until the reader has read a quarter of the slots.
    int consumed = mConsumed.load(std::memory_order_acquire);
    if (piece - consumed >= kPiecesAhead)
    {
      while (piece - consumed > kPiecesAhead - kWakeEvery && !mStopping.load())
      {
        mConsumed.wait(consumed, std::memory_order_acquire);
        consumed = mConsumed.load(std::memory_order_acquire);
      }
    }
    if (mStopping.load())
      return;
    work.make(PieceFrames(piece), Slot(piece));
    produced.store(produced.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    produced.notify_one();
  }
}

const double* PieceFeed::NextPiece()
{
  const int piece = mNextPiece++;
  // The reader is done with the piece before this one: its slot is free.
  mConsumed.store(piece, std::memory_order_release);
  if (piece % kWakeEvery == 0)
    mConsumed.notify_all();
  // The piece is the (piece / producers)-th of its producer's own.
  std::atomic<int>& produced = mProduced[static_cast<size_t>(piece % mProducerCount)];
  const int needed = piece / mProducerCount + 1;
  int done = produced.load(std::memory_order_acquire);
  if (done < needed)
  {
    // Its producer may be asleep waiting for a slot that is free by now.
    mConsumed.notify_all();
    do
    {
      produced.wait(done, std::memory_order_acquire);
      done = produced.load(std::memory_order_acquire);
    } while (done < needed);
  }
  return Slot(piece);
}

} // namespace mokan
