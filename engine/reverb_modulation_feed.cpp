#include "engine/reverb_modulation_feed.h"

#include <algorithm>
#include <system_error>

namespace mokan {

ReverbModulationFeed::ReverbModulationFeed(EMatrixVerbChannel channel, const MatrixVerbSetup& setup,
                                           size_t totalFrames)
  : mModulation(channel), mSetup(setup),
    mPieces(static_cast<int>((totalFrames + kPieceFrames - 1) / kPieceFrames)), mTotalFrames(totalFrames),
    mSlots(static_cast<size_t>(kSlots) * kPieceFrames * kNumMatrixLines)
{
  try
  {
    mThread = std::thread([this] { Produce(); });
  }
  catch (const std::system_error&)
  {
    // No thread to be had (the process's limit, or no memory for a stack).
  }
}

ReverbModulationFeed::~ReverbModulationFeed()
{
  if (!HasThread())
    return;
  mStopping.store(true);
  // Wakes the thread if it waits for a free slot.
  mConsumed.fetch_add(1);
  mConsumed.notify_one();
  mThread.join();
}

size_t ReverbModulationFeed::PieceFrames(int piece) const
{
  return std::min(kPieceFrames, mTotalFrames - static_cast<size_t>(piece) * kPieceFrames);
}

double* ReverbModulationFeed::Slot(int piece)
{
  return mSlots.data() + static_cast<size_t>(piece % kSlots) * kPieceFrames * kNumMatrixLines;
}

void ReverbModulationFeed::Produce()
{
  for (int piece = 0; piece < mPieces; ++piece)
  {
    // Waits for the kernel to free the slot this piece goes into.
    int consumed = mConsumed.load(std::memory_order_acquire);
    while (piece - consumed >= kSlots && !mStopping.load())
    {
      mConsumed.wait(consumed, std::memory_order_acquire);
      consumed = mConsumed.load(std::memory_order_acquire);
    }
    if (mStopping.load())
      return;
    mModulation.Advance(PieceFrames(piece), mSetup, Slot(piece));
    mProduced.store(piece + 1, std::memory_order_release);
    mProduced.notify_one();
  }
}

const double* ReverbModulationFeed::NextPiece()
{
  const int piece = mNextPiece++;
  // The kernel is done with the piece before this one: its slot is free.
  mConsumed.store(piece, std::memory_order_release);
  mConsumed.notify_one();
  int produced = mProduced.load(std::memory_order_acquire);
  while (produced <= piece)
  {
    mProduced.wait(produced, std::memory_order_acquire);
    produced = mProduced.load(std::memory_order_acquire);
  }
  return Slot(piece);
}

} // namespace mokan
