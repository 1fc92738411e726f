/*
 * Builds the modulation producers for a PieceFeed: each producer owns its own MatrixVerbModulation
 * and either writes offsets for a piece or skips that piece's frames.
 */
#include "engine/reverb_modulation_feed.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace mokan {

namespace {

std::vector<PieceFeed::Producer> ModulationProducers(EMatrixVerbChannel channel, const MatrixVerbSetup& setup,
                                                     int threads)
{
  std::vector<PieceFeed::Producer> producers;
  // threads is clamped to 1..kMaxProducers, so zero or a negative count still gives one producer.
  for (int i = 0; i < std::clamp(threads, 1, PieceFeed::kMaxProducers); ++i)
  {
    // Each thread advances a modulation of its own over every piece.
    auto modulation = std::make_shared<MatrixVerbModulation>(channel);
    producers.push_back({[modulation, setup](size_t frames, double* slot) { modulation->Advance(frames, setup, slot); },
                         [modulation, setup](size_t frames) { modulation->Skip(frames, setup); }});
  }
  return producers;
}

} // namespace

ReverbModulationFeed::ReverbModulationFeed(EMatrixVerbChannel channel, const MatrixVerbSetup& setup,
                                           size_t totalFrames, int threads)
  : mFeed(totalFrames, kPieceFrames, kNumMatrixLines, ModulationProducers(channel, setup, threads))
{
}

} // namespace mokan
