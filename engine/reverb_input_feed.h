// A reverb channel's input stage (the input, the input lowpass, the sine and
// the diffusing allpasses), worked out on a thread of its own ahead of the
// kernel that reads it: it depends only on the input, so the kernel's matrix,
// one long chain of dependent steps, runs beside it instead of after it. The
// values are the same as the kernel's own input stage gives, bit for bit.
#pragma once

#include "engine/matrix_verb.h"
#include "engine/piece_feed.h"
#include "engine/reverb_modulation_feed.h"

#include <cstddef>

namespace mokan {

// The count frames from offset of an input of inFrames frames followed by
// silence: in + offset where they all lie in the input, else copied into
// buffer (count floats) with the silence filled in.
const float* InputOrSilence(const float* in, size_t inFrames, size_t offset, size_t count, float* buffer);

class ReverbInputFeed
{
public:
  // Pieces as long as the modulation's, so the kernel takes one of each.
  static constexpr size_t kPieceFrames = ReverbModulationFeed::kPieceFrames;

  // Starts working out the input stage of channel for a kernel run with
  // setup over in (inFrames frames) followed by silence, totalFrames frames
  // in all. in must stay until the feed is gone. When the thread cannot be
  // started, HasThread() is false and the kernel runs its own input stage.
  ReverbInputFeed(EMatrixVerbChannel channel, const MatrixVerbSetup& setup, const float* in, size_t inFrames,
                  size_t totalFrames);

  bool HasThread() const { return mFeed.HasThread(); }

  // The next piece's values, kInputStageValues per frame; as
  // ReverbModulationFeed::NextPiece.
  const double* NextPiece() { return mFeed.NextPiece(); }

private:
  PieceFeed mFeed;
};

} // namespace mokan
