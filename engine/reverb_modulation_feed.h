// A reverb channel's delay-line modulation, worked out on threads of their
// own, up to kPiecesAhead pieces ahead of the kernel that reads it. The
// modulation's sines are a large share of the work of a reverb channel (two
// thirds where they all come from the C library) and do not depend on the
// signal, so the kernel's long chain of dependent steps runs beside them
// instead of after them. With two threads the pieces alternate between them,
// so library sines keep ahead of the kernel instead of just keeping up with
// it. The offsets are the same as the kernel's own, bit for bit.
#pragma once

#include "engine/matrix_verb.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

namespace mokan {

class ReverbModulationFeed
{
public:
  // Frames of one piece: the kernel asks for the modulation of this many
  // frames at a time (fewer for the last piece).
  static constexpr size_t kPieceFrames = 1024;
  static constexpr int kMaxThreads = 2;
  // Pieces worked out ahead of the kernel at most. A thread that finds them
  // all still unread sleeps until the kernel has read a quarter of them, and
  // the kernel wakes sleeping threads only then (or before it waits itself).
  // Woken for every piece, the threads would spend their time waking up, and
  // where waking a thread takes longer than the kernel needs for a few pieces
  // (a busy or virtual machine) the kernel would wait for them again and
  // again; this way they are woken with most of the pieces ahead still to go.
  static constexpr int kPiecesAhead = 32;
  static constexpr int kWakeEvery = kPiecesAhead / 4;

  // Starts working out the modulation of totalFrames frames of channel for a
  // kernel run with setup, on threads threads (1 or 2). When not all of them
  // can be started, HasThread() is false and the kernel works its modulation
  // out itself.
  ReverbModulationFeed(EMatrixVerbChannel channel, const MatrixVerbSetup& setup, size_t totalFrames,
                       int threads = 1);
  // Stops the threads, also when not every piece was asked for.
  ~ReverbModulationFeed();
  ReverbModulationFeed(const ReverbModulationFeed&) = delete;
  ReverbModulationFeed& operator=(const ReverbModulationFeed&) = delete;

  // True when the threads run; only then may NextPiece be called.
  bool HasThread() const { return mStarted; }

  // The offsets of the next piece, kNumMatrixLines per frame; valid until the
  // next call, which may come once for each piece of totalFrames at most.
  // Waits while the thread that works it out has not got that far.
  const double* NextPiece();

private:
  // Thread number producer works out every piece whose number leaves
  // producer when divided by the number of threads, and only advances the
  // phases over the others.
  void Produce(int producer);
  void Stop();
  size_t PieceFrames(int piece) const;
  double* Slot(int piece);

  const EMatrixVerbChannel mChannel;
  const MatrixVerbSetup mSetup;
  const int mPieces;
  const size_t mTotalFrames;
  const int mThreadCount;
  std::unique_ptr<double[]> mSlots;
  int mNextPiece = 0;                             // the piece NextPiece returns next
  std::array<std::atomic<int>, kMaxThreads> mProduced{}; // pieces each thread has worked out
  std::atomic<int> mConsumed{0};                  // pieces the kernel is done with
  std::atomic<bool> mStopping{false};
  std::array<std::thread, kMaxThreads> mThreads;
  bool mStarted = false;
};

} // namespace mokan
