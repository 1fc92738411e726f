// A reverb channel's delay-line modulation, worked out on a thread of its own
// a few pieces ahead of the kernel that reads it. The modulation's sines are
// about half the work of a reverb channel and do not depend on the signal, so
// the kernel's long chain of dependent steps runs beside them instead of
// after them. The offsets are the same as the kernel's own, bit for bit.
#pragma once

#include "engine/matrix_verb.h"

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace mokan {

class ReverbModulationFeed
{
public:
  // Frames of one piece: the kernel asks for the modulation of this many
  // frames at a time (fewer for the last piece).
  static constexpr size_t kPieceFrames = 1024;

  // Starts working out the modulation of totalFrames frames of channel for a
  // kernel run with setup. When no thread can be started, HasThread() is
  // false and the kernel works its modulation out itself.
  ReverbModulationFeed(EMatrixVerbChannel channel, const MatrixVerbSetup& setup, size_t totalFrames);
  // Stops the thread, also when not every piece was asked for.
  ~ReverbModulationFeed();
  ReverbModulationFeed(const ReverbModulationFeed&) = delete;
  ReverbModulationFeed& operator=(const ReverbModulationFeed&) = delete;

  // True when the thread runs; only then may NextPiece be called.
  bool HasThread() const { return mThread.joinable(); }

  // The offsets of the next piece, kNumMatrixLines per frame; valid until the
  // next call, which may come once for each piece of totalFrames at most.
  // Waits while the thread has not got that far.
  const double* NextPiece();

private:
  static constexpr int kSlots = 8; // pieces worked out ahead at most

  void Produce();
  size_t PieceFrames(int piece) const;
  double* Slot(int piece);

  MatrixVerbModulation mModulation;
  const MatrixVerbSetup mSetup;
  const int mPieces;
  const size_t mTotalFrames;
  std::vector<double> mSlots;
  int mNextPiece = 0;                // the piece NextPiece returns next
  std::atomic<int> mProduced{0};     // pieces worked out
  std::atomic<int> mConsumed{0};     // pieces the kernel is done with
  std::atomic<bool> mStopping{false};
  std::thread mThread;
};

} // namespace mokan
