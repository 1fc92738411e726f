// Sines of eight phases that each grow by a fixed step every frame, exactly
// as std::sin returns them, at about half its cost.
//
// Each phase's sine and cosine are carried from frame to frame by rotating
// them through the angle the phase actually moved, in double-double
// arithmetic (about 106 bits), which stays far more accurate over millions
// of frames than a double can show. A value is taken from the rotation only
// where it rounds to one double beyond doubt: where the exact sine lies
// close to halfway between two doubles, std::sin's own result is used, since
// the C library does not round every such case the same way. So every value
// equals std::sin of the same phase, bit for bit; the rotation only saves
// the calls whose result is certain. It needs AVX2 and FMA; without them, or
// for phases it is not made for, every value comes from std::sin.
#pragma once

#include <array>
#include <cstddef>

namespace mokan {

class SteppedSines
{
public:
  static constexpr int kCount = 8;
  using Values = std::array<double, kCount>;

  // For numFrames frames: phases[i] += steps[i] (one addition a frame, as a
  // plain loop makes it), then out[frame * kCount + i] =
  // (std::sin(phases[i]) + 1.0) * depth, with std::sin's exact result.
  // The state kept between calls only saves work: any phases may be given,
  // also ones that moved on elsewhere in between (the state is then turned
  // by the angles they moved, or worked out afresh where that cannot be
  // done exactly).
  void Advance(Values& phases, const Values& steps, size_t numFrames, double depth, double* out);

  // Whether this processor runs the rotation (AVX2 and FMA).
  static bool HasFastPath();

  // The rotation's state, in double-double (hi + lo) pairs, per phase.
  struct alignas(32) Rotation
  {
    Values sinHi, sinLo, cosHi, cosLo; // sine and cosine of the phase
    Values move;                       // the angle the phase moved last
    Values moveSinHi, moveSinLo;       // its sine
    Values moveCosM1Hi, moveCosM1Lo;   // its cosine minus one (kept apart from the 1 for precision)
  };

private:
  // Where the phases moved on elsewhere since the last call (the frames a
  // feed's other thread took), turns the state by the angles they moved
  // instead of working it out afresh; false where that cannot be done
  // exactly.
  bool turnTo(Values& phases, const Values& steps);

  Rotation mRotation{};
  Rotation mTurn{}; // the last turn's angles (in move) and their sines
  Values mRotationPhases{}; // the phases the rotation belongs to
  bool mRotationValid = false;
  size_t mFramesSinceExact = 0; // frames rotated since the state was last worked out afresh
};

} // namespace mokan
