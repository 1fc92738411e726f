// The two steps of a block of the reverb kernel's matrix that repeat the
// same arithmetic for every frame: reading each line's taps, and mixing them
// into the matrix sum and each line's feedback. No frame of a block reads
// what another frame of the block writes (see ReadMatrixTaps), so with AVX2
// both steps work on four frames at once, each value with the same
// operations in the same order as one frame at a time, bit for bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mokan {

inline constexpr size_t kMatrixBlockFrames = 128;
inline constexpr int kMatrixBlockLines = 8;

// One value per matrix line and frame of a block: [line][frame].
using MatrixBlockValues = std::array<std::array<double, kMatrixBlockFrames>, kMatrixBlockLines>;

// Where the taps of a block are read.
struct MatrixTapReads
{
  std::array<const double*, kMatrixBlockLines> lines{}; // each line's memory
  std::array<int32_t, kMatrixBlockLines> cycles{};       // elements each line cycles through
  std::array<const int32_t*, kMatrixBlockLines> oldest{}; // each line's oldest element at each frame
  const double* offsets = nullptr; // each frame's tap offsets, kMatrixBlockLines per frame
  double blend = 0.0;              // share of the oldest element in a line's output
};

// For count frames (at most kMatrixBlockFrames): each line's tap at its
// frame's offset past the oldest element, linearly interpolated, blended
// with the oldest element itself. The caller writes the block's new
// elements only after this: a frame's reads (at most about 207 elements
// past the oldest) never reach what earlier frames of the block write just
// behind the oldest, as long as a line cycles through more elements than a
// block's frames and that reach together.
void ReadMatrixTaps(const MatrixTapReads& reads, size_t count, MatrixBlockValues& taps);

// The matrix of count frames: lines A and E cross-modulated by crossmod,
// the sum of all eight lines times 1/8 into sums, and each line's feedback
// for the next frame (its own tap less the other three of its half, times
// regen) into feedback.
void MixMatrixTaps(const MatrixBlockValues& taps, double crossmod, double regen, size_t count, double* sums,
                   MatrixBlockValues& feedback);

// A line's new elements of count frames, once the block's taps are read:
// line[at[f]] = feed[f * feedStride] + the line's feedback of the frame
// before (lastFeedback, for the block's first frame; then feedback[f - 1]).
void WriteMatrixLine(double* line, const int32_t* at, const double* feed, size_t feedStride, double lastFeedback,
                     const double* feedback, size_t count);

// The same, one frame at a time on any processor: what the above must equal.
void ReadMatrixTapsOneByOne(const MatrixTapReads& reads, size_t count, MatrixBlockValues& taps);
void MixMatrixTapsOneByOne(const MatrixBlockValues& taps, double crossmod, double regen, size_t count,
                           double* sums, MatrixBlockValues& feedback);
void WriteMatrixLineOneByOne(double* line, const int32_t* at, const double* feed, size_t feedStride,
                             double lastFeedback, const double* feedback, size_t count);

// Whether this processor takes four frames at once (AVX2).
bool MatrixBlockHasFastPath();

} // namespace mokan
