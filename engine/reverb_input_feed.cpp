/*
 * Feeds a kernel its input stage, worked out piece by piece by a single producer that runs a
 * MatrixVerbInputStage over the input padded with silence. The producer keeps its own count of
 * frames done, so it relies on the pieces coming in order. InputOrSilence is shared with the
 * kernel's own path, so both read the same frames.
 */
#include "engine/reverb_input_feed.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace mokan {

const float* InputOrSilence(const float* in, size_t inFrames, size_t offset, size_t count, float* buffer)
{
  // The common case: the whole piece lies in the input and is read in place, without a copy.
  if (offset + count <= inFrames)
    return in + offset;
  // With inFrames 1000, offset 900 and count 200, 100 frames are copied and 100 zeros follow; an
  // offset past the input copies nothing and fills all count frames with zeros.
  const size_t fromInput = offset < inFrames ? inFrames - offset : 0;
  if (fromInput > 0)
    std::copy_n(in + offset, fromInput, buffer);
  std::fill(buffer + fromInput, buffer + count, 0.0f);
  return buffer;
}

namespace {

std::vector<PieceFeed::Producer> InputStageProducer(EMatrixVerbChannel channel, const MatrixVerbSetup& setup,
                                                    const float* in, size_t inFrames)
{
  struct State
  {
    explicit State(EMatrixVerbChannel channel) : stage(channel) {}
    MatrixVerbInputStage stage;
    size_t done = 0;
    std::array<float, ReverbInputFeed::kPieceFrames> silence{};
  };
  // Shared so that every copy of the producer's callback works on the same stage and frame count.
  auto state = std::make_shared<State>(channel);
  std::vector<PieceFeed::Producer> producers;
  producers.push_back({[state, setup, in, inFrames](size_t frames, double* slot) {
                         // The silence buffer holds kPieceFrames floats, so a piece must be no
                         // longer than that.
                         const float* piece = InputOrSilence(in, inFrames, state->done, frames, state->silence.data());
                         state->stage.Process(piece, frames, setup, slot);
                         state->done += frames;
                       },
                       // One producer: it never steps over another's piece.
                       [](size_t) {}});
  return producers;
}

} // namespace

ReverbInputFeed::ReverbInputFeed(EMatrixVerbChannel channel, const MatrixVerbSetup& setup, const float* in,
                                 size_t inFrames, size_t totalFrames)
  : mFeed(totalFrames, kPieceFrames, kInputStageValues, InputStageProducer(channel, setup, in, inFrames))
{
}

} // namespace mokan
