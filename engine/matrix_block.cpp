/*
 * Reads, mixes and writes one block of the eight matrix lines, with an AVX2 path of four frames
 * per step and a one-frame path that finishes whatever frames are left over. Each public entry
 * point asks MatrixBlockHasFastPath, lets the four-frame helper handle the frames it can, then
 * hands the rest (from the returned count to count) to the one-frame helper. The four-frame
 * helpers repeat the scalar operations in the same order, so results match bit for bit. A block is
 * read with ReadMatrixTaps, mixed with MixMatrixTaps, and only then written with WriteMatrixLine,
 * line by line.
 */
#include "engine/matrix_block.h"

#include <cmath>

#include <immintrin.h>

namespace mokan {

namespace {

// A read index w >= 0 wrapped into a line of `elements` elements: w modulo
// elements. A modulated read lies at most 2 x 102.7 + 1 elements past the
// line's oldest element, and a matrix line has at least 471 elements, so one
// subtraction wraps it without the cost of a division.
int32_t WrapIndex(int32_t w, int32_t elements)
{
  // Most reads land inside the line, so this costs one comparison.
  if (w < elements)
    return w;
  w -= elements;
  // The modulo is reached only when w is still past the end after one subtraction, which the bound
  // above says a matrix line never needs.
  return w < elements ? w : w % elements;
}

double ReadTap(const double* line, int32_t cycle, int32_t oldest, double offset, double blend)
{
  // Truncation takes the integer part of the offset. For example, oldest 10 and offset 3.25 give w
  // 13, fraction 0.25, and a tap of line[13]*0.75 + line[14]*0.25.
  const int32_t w = oldest + static_cast<int32_t>(offset);
  const double fraction = offset - std::floor(offset);
  const double tap = line[WrapIndex(w, cycle)] * (1.0 - fraction) + line[WrapIndex(w + 1, cycle)] * fraction;
  // A blend of 0 keeps only the interpolated tap, and a blend of 1 keeps only the oldest element.
  return tap * (1.0 - blend) + line[oldest] * blend;
}

void ReadLineTaps(const MatrixTapReads& r, int line, size_t first, size_t end, MatrixBlockValues& taps)
{
  for (size_t f = first; f < end; ++f)
    taps[line][f] = ReadTap(r.lines[line], r.cycles[line], r.oldest[line][f],
                            r.offsets[f * kMatrixBlockLines + line], r.blend);
}

void MixFrames(const MatrixBlockValues& taps, double crossmod, double regen, size_t first, size_t end,
               double* sums, MatrixBlockValues& feedback)
{
  const double crossmodAmount = std::fabs(crossmod);
  for (size_t f = first; f < end; ++f)
  {
    // Lines A and E trade a share of each other. With crossmod -0.5, oA = 0.5*A - 0.5*E and oE =
    // 0.5*E - 0.5*A; with 0, they stay unchanged.
    const double oA = taps[0][f] * (1.0 - crossmodAmount) + crossmod * taps[4][f];
    const double oE = taps[4][f] * (1.0 - crossmodAmount) + crossmod * taps[0][f];
    const double oB = taps[1][f], oC = taps[2][f], oD = taps[3][f];
    const double oF = taps[5][f], oG = taps[6][f], oH = taps[7][f];

    sums[f] = (oA + oB + oC + oD + oE + oF + oG + oH) * 0.125;

    // Lines A..D and E..H form two separate halves. For example, taps of 1, 0, 0, 0 in the first
    // half give a feedback of regen for line A and -regen for B, C and D.
    feedback[0][f] = (oA - (oB + oC + oD)) * regen;
    feedback[1][f] = (oB - (oA + oC + oD)) * regen;
    feedback[2][f] = (oC - (oA + oB + oD)) * regen;
    feedback[3][f] = (oD - (oA + oB + oC)) * regen;
    feedback[4][f] = (oE - (oF + oG + oH)) * regen;
    feedback[5][f] = (oF - (oE + oG + oH)) * regen;
    feedback[6][f] = (oG - (oE + oF + oH)) * regen;
    feedback[7][f] = (oH - (oE + oF + oG)) * regen;
  }
}

// Frames first..end of a line's new elements; frame 0 takes lastFeedback.
void WriteFrames(double* line, const int32_t* at, const double* feed, size_t feedStride, double lastFeedback,
                 const double* feedback, size_t first, size_t end)
{
  // Frame f takes the feedback of frame f-1, which is why the previous block's last feedback is
  // passed in for frame 0.
  for (size_t f = first; f < end; ++f)
    line[at[f]] = feed[f * feedStride] + (f == 0 ? lastFeedback : feedback[f - 1]);
}

// Four rows of four doubles turned into four columns.
__attribute__((target("avx2"))) inline void Transpose(const __m256d (&rows)[4], __m256d* columns)
{
  // Unpack pairs each element of one row with the matching element of the next. The permutes then
  // join the low halves (0x20) or the high halves (0x31), so columns[c] = {rows[0][c], rows[1][c],
  // rows[2][c], rows[3][c]}.
  const __m256d t0 = _mm256_unpacklo_pd(rows[0], rows[1]);
  const __m256d t1 = _mm256_unpackhi_pd(rows[0], rows[1]);
  const __m256d t2 = _mm256_unpacklo_pd(rows[2], rows[3]);
  const __m256d t3 = _mm256_unpackhi_pd(rows[2], rows[3]);
  columns[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
  columns[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
  columns[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
  columns[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// w wrapped by one subtraction of cycle where it reached it; lanes that
// still reach it after that are left to WrapIndex.
__attribute__((target("avx2"))) inline __m128i WrapOnce(__m128i w, __m128i cycle, __m128i cycleLess1)
{
  // The mask covers only the lanes where w >= cycle. For example, with cycle 500, a w of 503
  // becomes 3 and a w of 499 stays 499.
  return _mm_sub_epi32(w, _mm_and_si128(_mm_cmpgt_epi32(w, cycleLess1), cycle));
}

// memory[index] for four indices. Neighbouring frames mostly read
// neighbouring elements: then one load takes all four. (The processor's
// gather instruction is slower than four single loads on some processors.)
__attribute__((target("avx2"))) inline __m256d LoadFour(const double* memory, __m128i index)
{
  const int32_t first = _mm_cvtsi128_si32(index);
  const __m128i neighbours = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
  // A mask of 0xFFFF means all four lanes equal first, first+1, first+2 and first+3.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(index, neighbours)) == 0xFFFF)
    return _mm256_loadu_pd(memory + first);
  return _mm256_setr_pd(memory[first], memory[_mm_extract_epi32(index, 1)], memory[_mm_extract_epi32(index, 2)],
                        memory[_mm_extract_epi32(index, 3)]);
}

// Four frames at a time while four are left; returns how many frames it did.
__attribute__((target("avx2"))) size_t ReadTapsFourAtATime(const MatrixTapReads& r, size_t count,
                                                            MatrixBlockValues& taps)
{
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d keep = _mm256_set1_pd(1.0 - r.blend);
  const __m256d blend = _mm256_set1_pd(r.blend);
  const __m128i oneIndex = _mm_set1_epi32(1);
  size_t f = 0;
  for (; f + 4 <= count; f += 4)
  {
    // The offsets of four frames, eight lines each, as one vector per line.
    __m256d low[4];
    __m256d high[4];
    for (int k = 0; k < 4; ++k)
    {
      low[k] = _mm256_loadu_pd(r.offsets + (f + k) * kMatrixBlockLines);
      high[k] = _mm256_loadu_pd(r.offsets + (f + k) * kMatrixBlockLines + 4);
    }
    __m256d offsets[kMatrixBlockLines];
    Transpose(low, offsets);
    Transpose(high, offsets + 4);

    for (int line = 0; line < kMatrixBlockLines; ++line)
    {
      const double* const memory = r.lines[line];
      const __m128i cycle = _mm_set1_epi32(r.cycles[line]);
      const __m128i cycleLess1 = _mm_set1_epi32(r.cycles[line] - 1);
      const __m128i oldest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.oldest[line] + f));
      const __m256d offset = offsets[line];
      // Truncation toward zero matches the static_cast<int32_t> that ReadTap uses.
      const __m128i w = _mm_add_epi32(oldest, _mm256_cvttpd_epi32(offset));
      const __m128i before = WrapOnce(w, cycle, cycleLess1);
      const __m128i after = WrapOnce(_mm_add_epi32(w, oneIndex), cycle, cycleLess1);
      // If any lane is still past the end after one wrap, these four frames of this line go
      // through ReadLineTaps, whose modulo gives the same result.
      if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(before, cycleLess1), _mm_cmpgt_epi32(after, cycleLess1))))
      {
        // A read more than a whole cycle ahead: one frame at a time.
        ReadLineTaps(r, line, f, f + 4, taps);
        continue;
      }
      // The same operations in the same order as ReadTap: interpolation, then (1 - blend) and
      // blend.
      const __m256d fraction = _mm256_sub_pd(offset, _mm256_floor_pd(offset));
      const __m256d tap = _mm256_add_pd(_mm256_mul_pd(LoadFour(memory, before), _mm256_sub_pd(one, fraction)),
                                        _mm256_mul_pd(LoadFour(memory, after), fraction));
      const __m256d oldestValue = LoadFour(memory, oldest);
      _mm256_storeu_pd(&taps[line][f], _mm256_add_pd(_mm256_mul_pd(tap, keep), _mm256_mul_pd(oldestValue, blend)));
    }
  }
  // The result is a multiple of four; the caller reads the remaining frames one at a time.
  return f;
}

// A line's feedback: its own tap less the other three of its half, times gain.
__attribute__((target("avx2"))) inline __m256d LineFeedback(__m256d own, __m256d x, __m256d y, __m256d z, __m256d gain)
{
  return _mm256_mul_pd(_mm256_sub_pd(own, _mm256_add_pd(_mm256_add_pd(x, y), z)), gain);
}

__attribute__((target("avx2"))) size_t MixFourAtATime(const MatrixBlockValues& taps, double crossmod, double regen,
                                                       size_t count, double* sums, MatrixBlockValues& feedback)
{
  const __m256d keep = _mm256_set1_pd(1.0 - std::fabs(crossmod));
  const __m256d cross = _mm256_set1_pd(crossmod);
  const __m256d gain = _mm256_set1_pd(regen);
  const __m256d eighth = _mm256_set1_pd(0.125);
  size_t f = 0;
  for (; f + 4 <= count; f += 4)
  {
    const __m256d a = _mm256_loadu_pd(&taps[0][f]);
    const __m256d e = _mm256_loadu_pd(&taps[4][f]);
    // a*keep + crossmod*e matches the operand order of MixFrames.
    const __m256d oA = _mm256_add_pd(_mm256_mul_pd(a, keep), _mm256_mul_pd(cross, e));
    const __m256d oE = _mm256_add_pd(_mm256_mul_pd(e, keep), _mm256_mul_pd(cross, a));
    const __m256d oB = _mm256_loadu_pd(&taps[1][f]);
    const __m256d oC = _mm256_loadu_pd(&taps[2][f]);
    const __m256d oD = _mm256_loadu_pd(&taps[3][f]);
    const __m256d oF = _mm256_loadu_pd(&taps[5][f]);
    const __m256d oG = _mm256_loadu_pd(&taps[6][f]);
    const __m256d oH = _mm256_loadu_pd(&taps[7][f]);

    // The sum is added left to right, A through H, as in MixFrames, so rounding is the same.
    __m256d sum = _mm256_add_pd(oA, oB);
    for (const __m256d next : {oC, oD, oE, oF, oG, oH})
      sum = _mm256_add_pd(sum, next);
    _mm256_storeu_pd(sums + f, _mm256_mul_pd(sum, eighth));

    // The argument order gives (own - ((x + y) + z)) * gain, the same grouping as the scalar
    // feedback lines.
    _mm256_storeu_pd(&feedback[0][f], LineFeedback(oA, oB, oC, oD, gain));
    _mm256_storeu_pd(&feedback[1][f], LineFeedback(oB, oA, oC, oD, gain));
    _mm256_storeu_pd(&feedback[2][f], LineFeedback(oC, oA, oB, oD, gain));
    _mm256_storeu_pd(&feedback[3][f], LineFeedback(oD, oA, oB, oC, gain));
    _mm256_storeu_pd(&feedback[4][f], LineFeedback(oE, oF, oG, oH, gain));
    _mm256_storeu_pd(&feedback[5][f], LineFeedback(oF, oE, oG, oH, gain));
    _mm256_storeu_pd(&feedback[6][f], LineFeedback(oG, oE, oF, oH, gain));
    _mm256_storeu_pd(&feedback[7][f], LineFeedback(oH, oE, oF, oG, gain));
  }
  return f;
}

// Frame 0 alone, then four frames at a time while four are left; returns
// how many frames it did.
__attribute__((target("avx2"))) size_t WriteFourAtATime(double* line, const int32_t* at, const double* feed,
                                                         size_t feedStride, double lastFeedback,
                                                         const double* feedback, size_t count)
{
  // With fewer than five frames, frame 0 plus one group of four does not fit, so the caller writes
  // every frame.
  if (count < 5)
    return 0;
  // Frame 0 alone takes lastFeedback. From frame 1 on, the feedback of frames f-1..f+2 is
  // contiguous and loads in one step.
  WriteFrames(line, at, feed, feedStride, lastFeedback, feedback, 0, 1);
  size_t f = 1;
  for (; f + 4 <= count; f += 4)
  {
    const double* const frameFeed = feed + f * feedStride;
    // feed is strided, so its four values are loaded one by one.
    const __m256d fed = _mm256_setr_pd(frameFeed[0], frameFeed[feedStride], frameFeed[2 * feedStride],
                                       frameFeed[3 * feedStride]);
    const __m256d values = _mm256_add_pd(fed, _mm256_loadu_pd(feedback + f - 1));
    const int32_t first = at[f];
    // Positions run consecutively except where the line wraps back to 0. There the four values are
    // stored one at a time.
    if (at[f + 1] == first + 1 && at[f + 2] == first + 2 && at[f + 3] == first + 3)
    {
      _mm256_storeu_pd(line + first, values);
      continue;
    }
    alignas(32) double stored[4];
    _mm256_store_pd(stored, values);
    for (int k = 0; k < 4; ++k)
      line[at[f + k]] = stored[k];
  }
  // f is 1 plus a multiple of four. For count 128, f reaches 125 and the caller writes frames
  // 125..127.
  return f;
}

} // namespace

bool MatrixBlockHasFastPath()
{
  // Runs once; later calls return the stored answer. __builtin_cpu_init fills the data that
  // __builtin_cpu_supports reads.
  static const bool hasFastPath = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return hasFastPath;
}

// Uses the one-frame code on any processor, so its results can be compared with the four-frame
// path.
void ReadMatrixTapsOneByOne(const MatrixTapReads& reads, size_t count, MatrixBlockValues& taps)
{
  for (int line = 0; line < kMatrixBlockLines; ++line)
    ReadLineTaps(reads, line, 0, count, taps);
}

void MixMatrixTapsOneByOne(const MatrixBlockValues& taps, double crossmod, double regen, size_t count,
                           double* sums, MatrixBlockValues& feedback)
{
  MixFrames(taps, crossmod, regen, 0, count, sums, feedback);
}

void WriteMatrixLineOneByOne(double* line, const int32_t* at, const double* feed, size_t feedStride,
                             double lastFeedback, const double* feedback, size_t count)
{
  WriteFrames(line, at, feed, feedStride, lastFeedback, feedback, 0, count);
}

void WriteMatrixLine(double* line, const int32_t* at, const double* feed, size_t feedStride, double lastFeedback,
                     const double* feedback, size_t count)
{
  // Without AVX2, done is 0 and WriteFrames writes every frame.
  const size_t done =
      MatrixBlockHasFastPath() ? WriteFourAtATime(line, at, feed, feedStride, lastFeedback, feedback, count) : 0;
  WriteFrames(line, at, feed, feedStride, lastFeedback, feedback, done, count);
}

void ReadMatrixTaps(const MatrixTapReads& reads, size_t count, MatrixBlockValues& taps)
{
  // For count 7, the four-frame path reads frames 0..3, and each line's frames 4..6 are read one
  // at a time.
  const size_t done = MatrixBlockHasFastPath() ? ReadTapsFourAtATime(reads, count, taps) : 0;
  for (int line = 0; line < kMatrixBlockLines; ++line)
    ReadLineTaps(reads, line, done, count, taps);
}

void MixMatrixTaps(const MatrixBlockValues& taps, double crossmod, double regen, size_t count, double* sums,
                   MatrixBlockValues& feedback)
{
  // Same split as for reading: the four-frame part first, then MixFrames from done to count.
  const size_t done = MatrixBlockHasFastPath() ? MixFourAtATime(taps, crossmod, regen, count, sums, feedback) : 0;
  MixFrames(taps, crossmod, regen, done, count, sums, feedback);
}

} // namespace mokan
