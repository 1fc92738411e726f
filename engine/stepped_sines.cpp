#include "engine/stepped_sines.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace mokan {

namespace {

using Values = SteppedSines::Values;
using Rotation = SteppedSines::Rotation;
constexpr int kCount = SteppedSines::kCount;

// Quadruple precision (113 bits), in software: only for working a state out
// afresh, a few times per 65 536 frames.
using Quad = __float128;

// 2 pi as the sum of three doubles, 159 bits.
constexpr double kTwoPiHi = 6.283185307179586;
constexpr double kTwoPiMid = 2.4492935982947064e-16;
constexpr double kTwoPiLo = -5.989539619436679e-33;

// The rotation's error grows by about 2^-104 a frame; worked out afresh this
// often, it stays below 2^-88, far inside the margin the values need.
constexpr size_t kFramesBetweenExactStates = 65536;
// Phases at most this large: their reduction by 2 pi in quadruple precision
// stays exact to about 2^-83.
constexpr double kMaxPhase = 1073741824.0; // 2^30
// Sines smaller than this always come from std::sin (there the rotation's
// absolute error would be a larger share of a unit in the last place).
constexpr double kSmallestRotatedSine = 0x1p-20;
// A rotated value is used when the exact sine is at least this share of a
// unit in the last place away from halfway between two doubles. The C
// library's sine rounds wrongly only much nearer to halfway than this
// (measured: at most 0.016 of a unit, over the 128 million phases of the
// reverb's sixteen modulation lines in 8 million frames).
constexpr double kHalfwayMargin = 1.0 / 16.0;

struct DoubleDouble
{
  double hi;
  double lo;
};

DoubleDouble ToDoubleDouble(Quad x)
{
  const double hi = static_cast<double>(x);
  return {hi, static_cast<double>(x - static_cast<Quad>(hi))};
}

Quad QuadAbs(Quad x)
{
  return x < 0 ? -x : x;
}

// Sine and cosine minus one of x (|x| at most about 4), by their series.
void QuadSinCosM1(Quad x, Quad& sine, Quad& cosM1)
{
  const Quad x2 = x * x;
  const Quad tiny = 1e-40;
  Quad term = x;
  sine = x;
  for (int k = 1; k < 60 && QuadAbs(term) > tiny; ++k)
  {
    term *= -x2 / static_cast<Quad>((2 * k) * (2 * k + 1));
    sine += term;
  }
  term = -x2 / 2;
  cosM1 = term;
  for (int k = 2; k < 60 && QuadAbs(term) > tiny; ++k)
  {
    term *= -x2 / static_cast<Quad>((2 * k - 1) * (2 * k));
    cosM1 += term;
  }
}

// The sine and cosine of phase, worked out afresh.
void ExactState(double phase, int lane, Rotation& r)
{
  const Quad twoPi = static_cast<Quad>(kTwoPiHi) + static_cast<Quad>(kTwoPiMid) + static_cast<Quad>(kTwoPiLo);
  const Quad x = phase;
  const Quad turns = static_cast<Quad>(std::nearbyint(static_cast<double>(x / twoPi)));
  Quad sine = 0;
  Quad cosM1 = 0;
  QuadSinCosM1(x - turns * twoPi, sine, cosM1);
  const DoubleDouble s = ToDoubleDouble(sine);
  const DoubleDouble c = ToDoubleDouble(1 + cosM1);
  r.sinHi[lane] = s.hi;
  r.sinLo[lane] = s.lo;
  r.cosHi[lane] = c.hi;
  r.cosLo[lane] = c.lo;
}

// The sine and cosine minus one of the angle a phase moved by.
void SetMove(double move, int lane, Rotation& r)
{
  Quad sine = 0;
  Quad cosM1 = 0;
  QuadSinCosM1(move, sine, cosM1);
  const DoubleDouble s = ToDoubleDouble(sine);
  const DoubleDouble c = ToDoubleDouble(cosM1);
  r.move[lane] = move;
  r.moveSinHi[lane] = s.hi;
  r.moveSinLo[lane] = s.lo;
  r.moveCosM1Hi[lane] = c.hi;
  r.moveCosM1Lo[lane] = c.lo;
}

// Phases the rotation is made for: each step positive, each phase zero or at
// least its step (so a phase and the next always lie within a factor of two
// of each other and their difference, the angle moved, is exact), and no
// phase beyond kMaxPhase by the end.
bool RotationFits(const Values& phases, const Values& steps, size_t numFrames)
{
  for (int i = 0; i < kCount; ++i)
  {
    const double last = phases[i] + steps[i] * static_cast<double>(numFrames) * 1.001;
    if (!(steps[i] > 0.0) || !(phases[i] == 0.0 || phases[i] >= steps[i]) || !(last < kMaxPhase))
      return false;
  }
  return true;
}

void AdvanceWithLibrary(Values& phases, const Values& steps, size_t numFrames, double depth, double* out)
{
  for (size_t frame = 0; frame < numFrames; ++frame)
  {
    for (int i = 0; i < kCount; ++i)
    {
      phases[i] += steps[i];
      out[frame * kCount + i] = (std::sin(phases[i]) + 1.0) * depth;
    }
  }
}

// a + b exactly, as a rounded sum and its error.
__attribute__((target("avx2,fma"))) inline void TwoSum(__m256d a, __m256d b, __m256d& sum, __m256d& error)
{
  sum = _mm256_add_pd(a, b);
  const __m256d bPart = _mm256_sub_pd(sum, a);
  const __m256d aPart = _mm256_sub_pd(sum, bPart);
  error = _mm256_add_pd(_mm256_sub_pd(a, aPart), _mm256_sub_pd(b, bPart));
}

// The same where |a| >= |b|.
__attribute__((target("avx2,fma"))) inline void FastTwoSum(__m256d a, __m256d b, __m256d& sum, __m256d& error)
{
  sum = _mm256_add_pd(a, b);
  error = _mm256_sub_pd(b, _mm256_sub_pd(sum, a));
}

// (aHi + aLo) * (bHi + bLo) as an unnormalised pair, to about 2^-104 of it.
__attribute__((target("avx2,fma"))) inline void Multiply(__m256d aHi, __m256d aLo, __m256d bHi, __m256d bLo,
                                                         __m256d& product, __m256d& error)
{
  product = _mm256_mul_pd(aHi, bHi);
  error = _mm256_fmsub_pd(aHi, bHi, product);
  error = _mm256_fmadd_pd(aHi, bLo, error);
  error = _mm256_fmadd_pd(aLo, bHi, error);
}

// Four lanes (first .. first + 3) of the rotation, held in registers while
// frames are rotated.
struct FourLanes
{
  int first;
  __m256d phase, step;
  __m256d sinHi, sinLo, cosHi, cosLo;
  __m256d move, moveSinHi, moveSinLo, moveCosHi, moveCosLo;
};

__attribute__((target("avx2,fma"))) inline void LoadMove(const Rotation& r, FourLanes& l)
{
  l.move = _mm256_load_pd(r.move.data() + l.first);
  l.moveSinHi = _mm256_load_pd(r.moveSinHi.data() + l.first);
  l.moveSinLo = _mm256_load_pd(r.moveSinLo.data() + l.first);
  l.moveCosHi = _mm256_load_pd(r.moveCosM1Hi.data() + l.first);
  l.moveCosLo = _mm256_load_pd(r.moveCosM1Lo.data() + l.first);
}

__attribute__((target("avx2,fma"))) inline FourLanes Load(const Rotation& r, const Values& phases,
                                                          const Values& steps, int first)
{
  FourLanes l{};
  l.first = first;
  l.phase = _mm256_loadu_pd(phases.data() + first);
  l.step = _mm256_loadu_pd(steps.data() + first);
  l.sinHi = _mm256_load_pd(r.sinHi.data() + first);
  l.sinLo = _mm256_load_pd(r.sinLo.data() + first);
  l.cosHi = _mm256_load_pd(r.cosHi.data() + first);
  l.cosLo = _mm256_load_pd(r.cosLo.data() + first);
  LoadMove(r, l);
  return l;
}

__attribute__((target("avx2,fma"))) inline void Store(const FourLanes& l, Rotation& r, Values& phases)
{
  _mm256_storeu_pd(phases.data() + l.first, l.phase);
  _mm256_store_pd(r.sinHi.data() + l.first, l.sinHi);
  _mm256_store_pd(r.sinLo.data() + l.first, l.sinLo);
  _mm256_store_pd(r.cosHi.data() + l.first, l.cosHi);
  _mm256_store_pd(r.cosLo.data() + l.first, l.cosLo);
}

// Turns four lanes' sine and cosine by an angle m, given as sin m and
// cos m - 1 in double-double.
__attribute__((target("avx2,fma"))) inline void RotateState(FourLanes& l, __m256d sinHi, __m256d sinLo,
                                                            __m256d cosM1Hi, __m256d cosM1Lo)
{
  // sin(p + m) = sin p + (sin p (cos m - 1) + cos p sin m)
  // cos(p + m) = cos p + (cos p (cos m - 1) - sin p sin m)
  __m256d p1, e1, p2, e2, p3, e3, p4, e4;
  Multiply(l.sinHi, l.sinLo, cosM1Hi, cosM1Lo, p1, e1);
  Multiply(l.cosHi, l.cosLo, sinHi, sinLo, p2, e2);
  Multiply(l.cosHi, l.cosLo, cosM1Hi, cosM1Lo, p3, e3);
  Multiply(l.sinHi, l.sinLo, sinHi, sinLo, p4, e4);

  __m256d t, tError, sum, sumError;
  TwoSum(p1, p2, t, tError);
  tError = _mm256_add_pd(tError, _mm256_add_pd(e1, e2));
  TwoSum(l.sinHi, t, sum, sumError);
  sumError = _mm256_add_pd(sumError, _mm256_add_pd(l.sinLo, tError));
  FastTwoSum(sum, sumError, l.sinHi, l.sinLo);

  TwoSum(p3, _mm256_sub_pd(_mm256_setzero_pd(), p4), t, tError);
  tError = _mm256_add_pd(tError, _mm256_sub_pd(e3, e4));
  TwoSum(l.cosHi, t, sum, sumError);
  sumError = _mm256_add_pd(sumError, _mm256_add_pd(l.cosLo, tError));
  FastTwoSum(sum, sumError, l.cosHi, l.cosLo);
}

// Rotates four lanes by one frame and writes their values to out; returns
// the lanes (bits) whose value must come from std::sin instead.
__attribute__((target("avx2,fma"))) inline int RotateFour(FourLanes& l, Rotation& r, __m256d depth, double* out)
{
  const __m256d next = _mm256_add_pd(l.phase, l.step);
  const __m256d move = _mm256_sub_pd(next, l.phase);
  l.phase = next;
  const int changed = _mm256_movemask_pd(_mm256_cmp_pd(move, l.move, _CMP_NEQ_UQ));
  if (changed != 0)
  {
    // The phase crossed into another binade (or started): the angle it
    // moves by changed with its rounding.
    alignas(32) double moves[4];
    _mm256_store_pd(moves, move);
    for (int lane = 0; lane < 4; ++lane)
    {
      if ((changed & (1 << lane)) != 0)
        SetMove(moves[lane], l.first + lane, r);
    }
    LoadMove(r, l);
  }

  RotateState(l, l.moveSinHi, l.moveSinLo, l.moveCosHi, l.moveCosLo);

  // sinHi is the sine rounded to a double unless the exact value is near
  // halfway between two doubles: the distance of |sinLo| from half a unit
  // decides. A unit is 2^(exponent - 52); a power of two (where the unit
  // below is half as large) and small sines are left to std::sin.
  const __m256i exponentMask = _mm256_set1_epi64x(0x7ff0000000000000LL);
  const __m256i mantissaMask = _mm256_set1_epi64x(0x000fffffffffffffLL);
  const __m256i bits = _mm256_castpd_si256(l.sinHi);
  const __m256d power = _mm256_castsi256_pd(_mm256_and_si256(bits, exponentMask)); // 2^exponent
  const __m256d absHi = _mm256_andnot_pd(_mm256_set1_pd(-0.0), l.sinHi);
  const __m256d absLo = _mm256_andnot_pd(_mm256_set1_pd(-0.0), l.sinLo);
  const __m256d halfUnit = _mm256_mul_pd(power, _mm256_set1_pd(0x1p-53));
  const __m256d margin = _mm256_mul_pd(power, _mm256_set1_pd(kHalfwayMargin * 0x1p-52));
  const __m256d nearHalfway = _mm256_cmp_pd(_mm256_sub_pd(halfUnit, absLo), margin, _CMP_LE_OQ);
  const __m256d small = _mm256_cmp_pd(absHi, _mm256_set1_pd(kSmallestRotatedSine), _CMP_LT_OQ);
  const __m256i powerOfTwo = _mm256_cmpeq_epi64(_mm256_and_si256(bits, mantissaMask), _mm256_setzero_si256());
  const __m256d unsure = _mm256_or_pd(_mm256_or_pd(nearHalfway, small), _mm256_castsi256_pd(powerOfTwo));

  // The same two roundings as (std::sin(phase) + 1.0) * depth.
  _mm256_storeu_pd(out + l.first, _mm256_mul_pd(_mm256_add_pd(l.sinHi, _mm256_set1_pd(1.0)), depth));
  return _mm256_movemask_pd(unsure);
}

// Frames rotated before the values left to std::sin are filled in.
constexpr size_t kChunkFrames = 256;

// The phases of a chunk's frames and, per frame, the lanes (bits) whose
// value std::sin gives.
struct ChunkUnsure
{
  std::array<double, kChunkFrames * kCount> phases;
  std::array<uint8_t, kChunkFrames> lanes;
};

// Fills in the values of a chunk the rotation left to std::sin. Done after
// the rotation's loop, so that loop keeps its state in registers and has no
// branch that depends on the values.
void FillUnsure(const ChunkUnsure& unsure, size_t numFrames, double depth, double* out)
{
  // Their places first, gathered without a branch per lane (which lanes
  // they are is as good as random), then one call after another.
  std::array<uint16_t, kChunkFrames * kCount> places;
  size_t count = 0;
  for (size_t frame = 0; frame < numFrames; ++frame)
  {
    const unsigned lanes = unsure.lanes[frame];
    for (unsigned lane = 0; lane < kCount; ++lane)
    {
      places[count] = static_cast<uint16_t>(frame * kCount + lane);
      count += (lanes >> lane) & 1u;
    }
  }
  for (size_t i = 0; i < count; ++i)
    out[places[i]] = (std::sin(unsure.phases[places[i]]) + 1.0) * depth;
}

__attribute__((target("avx2,fma"))) void RotateFrames(Rotation& r, Values& phases, const Values& steps,
                                                      size_t numFrames, double depth, double* out)
{
  // The two halves are independent chains of dependent steps; rotated in
  // the same loop, the processor overlaps them.
  FourLanes low = Load(r, phases, steps, 0);
  FourLanes high = Load(r, phases, steps, 4);
  const __m256d depths = _mm256_set1_pd(depth);
  ChunkUnsure unsure;
  for (size_t chunk = 0; chunk < numFrames; chunk += kChunkFrames)
  {
    const size_t count = std::min(kChunkFrames, numFrames - chunk);
    double* const chunkOut = out + chunk * kCount;
    for (size_t frame = 0; frame < count; ++frame)
    {
      double* const frameOut = chunkOut + frame * kCount;
      const int lanes = RotateFour(low, r, depths, frameOut) | (RotateFour(high, r, depths, frameOut) << 4);
      unsure.lanes[frame] = static_cast<uint8_t>(lanes);
      _mm256_storeu_pd(unsure.phases.data() + frame * kCount, low.phase);
      _mm256_storeu_pd(unsure.phases.data() + frame * kCount + 4, high.phase);
    }
    FillUnsure(unsure, count, depth, chunkOut);
  }
  Store(low, r, phases);
  Store(high, r, phases);
}

// Turns the rotation's state by the angles in turn's moves (one per lane),
// for phases that moved on elsewhere.
__attribute__((target("avx2,fma"))) void RotateBy(Rotation& r, const Rotation& turn, Values& phases,
                                                  const Values& steps)
{
  for (const int first : {0, 4})
  {
    FourLanes l = Load(r, phases, steps, first);
    RotateState(l, _mm256_load_pd(turn.moveSinHi.data() + first), _mm256_load_pd(turn.moveSinLo.data() + first),
                _mm256_load_pd(turn.moveCosM1Hi.data() + first), _mm256_load_pd(turn.moveCosM1Lo.data() + first));
    Store(l, r, phases);
  }
}

// The largest angle a state is turned by at once: the series of
// QuadSinCosM1 are made for angles up to about 4.
constexpr double kMaxTurn = 4.0;

} // namespace

bool SteppedSines::HasFastPath()
{
  static const bool fast = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return fast;
}

bool SteppedSines::turnTo(Values& phases, const Values& steps)
{
  // Each phase must have moved forward, by at most kMaxTurn, to at most twice
  // where it was: then the angle it moved, their difference, is exact.
  double framesMoved = 0.0;
  for (int i = 0; i < kCount; ++i)
  {
    const double from = mRotationPhases[i];
    const double to = phases[i];
    if (!(to > from && to <= 2.0 * from && to - from <= kMaxTurn))
      return false;
    const double angle = to - from;
    // Skipped pieces of one length move a phase by the same angle until it
    // reaches another binade, so the angle's sine is mostly worked out once.
    if (mTurn.move[i] != angle)
      SetMove(angle, i, mTurn);
    framesMoved = std::max(framesMoved, std::ceil(angle / steps[i]));
  }
  RotateBy(mRotation, mTurn, phases, steps);
  // The turn counts as the frames it stands for, so the state is still
  // worked out afresh as often as where every frame is rotated.
  mFramesSinceExact += static_cast<size_t>(framesMoved);
  return true;
}

void SteppedSines::Advance(Values& phases, const Values& steps, size_t numFrames, double depth, double* out)
{
  if (!HasFastPath() || !RotationFits(phases, steps, numFrames))
  {
    mRotationValid = false;
    AdvanceWithLibrary(phases, steps, numFrames, depth, out);
    return;
  }

  if (!mRotationValid || (phases != mRotationPhases && !turnTo(phases, steps)))
  {
    // Moves that cannot occur: the first frame works each one out.
    mRotation.move.fill(std::numeric_limits<double>::quiet_NaN());
    mFramesSinceExact = kFramesBetweenExactStates;
  }
  size_t done = 0;
  while (done < numFrames)
  {
    if (mFramesSinceExact >= kFramesBetweenExactStates)
    {
      for (int i = 0; i < kCount; ++i)
        ExactState(phases[i], i, mRotation);
      mFramesSinceExact = 0;
    }
    const size_t count = std::min(numFrames - done, kFramesBetweenExactStates - mFramesSinceExact);
    RotateFrames(mRotation, phases, steps, count, depth, out + done * kCount);
    mFramesSinceExact += count;
    done += count;
  }
  mRotationPhases = phases;
  mRotationValid = true;
}

} // namespace mokan
