// A reverb channel's delay-line modulation, worked out on threads of their
// own ahead of the kernel that reads it. The modulation's sines are a large
// share of the work of a reverb channel (two thirds where they all come from
// the C library) and do not depend on the signal, so the kernel's long chain
// of dependent steps runs beside them instead of after them. With two
// threads the pieces alternate between them (each advancing its phases over
// the other's pieces without their sines), so the sines keep ahead of the
// kernel instead of just keeping up with it (rotated sines turn their state
// over a skipped piece in one step). The offsets are the same as the
// kernel's own, bit for bit.
#pragma once

#include "engine/matrix_verb.h"
#include "engine/piece_feed.h"

#include <cstddef>

namespace mokan {

class ReverbModulationFeed
{
public:
  // Frames of one piece: the kernel asks for the modulation of this many
  // frames at a time (fewer for the last piece).
  static constexpr size_t kPieceFrames = 1024;
  static constexpr int kMaxThreads = PieceFeed::kMaxProducers;
  static constexpr int kPiecesAhead = PieceFeed::kPiecesAhead;

  // Starts working out the modulation of totalFrames frames of channel for a
  // kernel run with setup, on threads threads (1 or 2). When not all of them
  // can be started, HasThread() is false and the kernel works its modulation
  // out itself.
  ReverbModulationFeed(EMatrixVerbChannel channel, const MatrixVerbSetup& setup, size_t totalFrames,
                       int threads = 1);

  // True when the threads run; only then may NextPiece be called.
  bool HasThread() const { return mFeed.HasThread(); }

  // The offsets of the next piece, kNumMatrixLines per frame; valid until the
  // next call, which may come once for each piece of totalFrames at most.
  // Waits while the thread that works it out has not got that far.
  const double* NextPiece() { return mFeed.NextPiece(); }

private:
  PieceFeed mFeed;
};

} // namespace mokan
