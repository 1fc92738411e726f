/*
 * Three passes over whole buffers (a stereo peak, a reversed copy and an in-place reversal), each
 * split into pieces of kFramesPerCancelCheck frames with the cancel check asked before every
 * piece, so a cancelled render returns within one piece's work.
 */
#include "engine/render_pieces.h"

#include "engine/background_release.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace mokan {

std::optional<float> PeakOfStereo(const std::vector<float>& left, const std::vector<float>& right,
                                  const CancelCheck& cancelled)
{
  float peak = 0.0f;
  // Left is scanned fully before right, and each channel's pieces start from its own first frame.
  for (const std::vector<float>* channel : {&left, &right})
  {
    const std::vector<float>& x = *channel;
    for (std::size_t done = 0; done < x.size(); done += kFramesPerCancelCheck)
    {
      if (cancelled())
        return std::nullopt;
      // The last piece of a channel is cut short at its size.
      const std::size_t end = std::min(x.size(), done + kFramesPerCancelCheck);
      for (std::size_t i = done; i < end; ++i)
        peak = std::max(peak, std::fabs(x[i]));
    }
  }
  return peak;
}

std::shared_ptr<std::vector<float>> ReversedCopy(const std::vector<float>& x, const CancelCheck& cancelled)
{
  auto reversed = std::make_shared<std::vector<float>>();
  // Reserved once, so the inserts below never reallocate.
  reversed->reserve(x.size());
  for (std::size_t done = 0; done < x.size(); done += kFramesPerCancelCheck)
  {
    if (cancelled())
    {
      // The partly filled buffer is handed off rather than freed here, so the cancelled call
      // returns at once.
      ReleaseInBackground(std::move(reversed));
      return nullptr;
    }
    const std::size_t piece = std::min(kFramesPerCancelCheck, x.size() - done);
    // rbegin() + done is x[size - 1 - done], so each piece appends x[size - 1 - done] down to
    // x[size - done - piece].
    reversed->insert(reversed->end(), x.rbegin() + static_cast<std::ptrdiff_t>(done),
                     x.rbegin() + static_cast<std::ptrdiff_t>(done + piece));
  }
  return reversed;
}

bool ReverseInPlace(std::vector<float>& x, const CancelCheck& cancelled)
{
  // Each piece swaps half of kFramesPerCancelCheck frames from the front
  // with as many from the back.
  constexpr std::size_t kFramesPerEnd = kFramesPerCancelCheck / 2;
  // An odd-sized buffer keeps its middle sample in place: size 5 gives half 2, and x[2] is never
  // swapped.
  const std::size_t half = x.size() / 2;
  for (std::size_t done = 0; done < half; done += kFramesPerEnd)
  {
    if (cancelled())
      return false;
    const std::size_t piece = std::min(kFramesPerEnd, half - done);
    // Front frame done + k trades with x[size - 1 - done - k]; since done + piece never passes
    // half, the two ranges never overlap.
    std::swap_ranges(x.begin() + static_cast<std::ptrdiff_t>(done),
                     x.begin() + static_cast<std::ptrdiff_t>(done + piece),
                     x.rbegin() + static_cast<std::ptrdiff_t>(done));
  }
  return true;
}

} // namespace mokan
