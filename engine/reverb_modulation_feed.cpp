#include "engine/reverb_modulation_feed.h"

#include <algorithm>
#include <system_error>

namespace mokan {

ReverbModulationFeed::ReverbModulationFeed(EMatrixVerbChannel channel, const MatrixVerbSetup& setup,
                                           size_t totalFrames, int threads)
  : mChannel(channel), mSetup(setup),
    mPieces(static_cast<int>((totalFrames + kPieceFrames - 1) / kPieceFrames)), mTotalFrames(totalFrames),
    mThreadCount(std::clamp(threads, 1, kMaxThreads)),
    // Not filled first: every slot is written by its thread before the
    // kernel reads it, so its memory is first touched there, piece by piece.
    mSlots(new double[static_cast<size_t>(kPiecesAhead) * kPieceFrames * kNumMatrixLines])
{
  try
  {
    for (int producer = 0; producer < mThreadCount; ++producer)
      mThreads[static_cast<size_t>(producer)] = std::thread([this, producer] { Produce(producer); });
    mStarted = true;
  }
  catch (const std::system_error&)
  {
    // No thread to be had (the process's limit, or no memory for a stack):
    // those that started are stopped, and the kernel does without.
    Stop();
  }
}

ReverbModulationFeed::~ReverbModulationFeed()
{
  Stop();
}

void ReverbModulationFeed::Stop()
{
  mStopping.store(true);
  // Wakes the threads that wait for a free slot.
  mConsumed.fetch_add(1);
  mConsumed.notify_all();
  for (std::thread& thread : mThreads)
  {
    if (thread.joinable())
      thread.join();
  }
}

size_t ReverbModulationFeed::PieceFrames(int piece) const
{
  return std::min(kPieceFrames, mTotalFrames - static_cast<size_t>(piece) * kPieceFrames);
}

double* ReverbModulationFeed::Slot(int piece)
{
  return mSlots.get() + static_cast<size_t>(piece % kPiecesAhead) * kPieceFrames * kNumMatrixLines;
}

void ReverbModulationFeed::Produce(int producer)
{
  MatrixVerbModulation modulation(mChannel);
  std::atomic<int>& produced = mProduced[static_cast<size_t>(producer)];
  for (int piece = 0; piece < mPieces && !mStopping.load(std::memory_order_relaxed); ++piece)
  {
    if (piece % mThreadCount != producer)
    {
      modulation.Skip(PieceFrames(piece), mSetup);
      continue;
    }
    // When the slot this piece goes into still holds a piece the kernel has
    // not read, waits until the kernel has read a quarter of the slots.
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
    modulation.Advance(PieceFrames(piece), mSetup, Slot(piece));
    produced.store(produced.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    produced.notify_one();
  }
}

const double* ReverbModulationFeed::NextPiece()
{
  const int piece = mNextPiece++;
  // The kernel is done with the piece before this one: its slot is free.
  mConsumed.store(piece, std::memory_order_release);
  if (piece % kWakeEvery == 0)
    mConsumed.notify_all();
  // The piece is the (piece / threads)-th of its thread's own.
  std::atomic<int>& produced = mProduced[static_cast<size_t>(piece % mThreadCount)];
  const int needed = piece / mThreadCount + 1;
  int done = produced.load(std::memory_order_acquire);
  if (done < needed)
  {
    // Its thread may be asleep waiting for a slot that is free by now.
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
