// The rendering pipeline's passes over whole buffers, each done a piece at a
// time with a question between two pieces whether the render is still
// wanted (every kFramesPerCancelCheck frames). At high sample rates a buffer
// holds tens of millions of frames, and first touches of fresh memory are
// slow on some systems (about 4 to 10 ms per megabyte in a virtual machine),
// so a pass in one go would hold up a cancellation for hundreds of
// milliseconds.
#pragma once

#include "engine/cancel_check.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace mokan {

// The largest magnitude of any sample of either channel (0 for empty ones);
// nothing once cancelled answers true.
std::optional<float> PeakOfStereo(const std::vector<float>& left, const std::vector<float>& right,
                                  const CancelCheck& cancelled);

// x reversed (the last sample first) into a new buffer; null once cancelled
// answers true (what was copied is freed in the background).
std::shared_ptr<std::vector<float>> ReversedCopy(const std::vector<float>& x, const CancelCheck& cancelled);

// x reversed in place, a piece from each end at a time. False, with x partly
// reversed, once cancelled answers true.
bool ReverseInPlace(std::vector<float>& x, const CancelCheck& cancelled);

} // namespace mokan
