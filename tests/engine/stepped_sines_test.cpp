// The rotated sines against std::sin of the same phases, value for value.
#include "engine/matrix_verb.h"
#include "engine/stepped_sines.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using mokan::SteppedSines;
using Values = SteppedSines::Values;

uint64_t Bits(double x)
{
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Runs frames in calls of the given sizes (repeated) through one SteppedSines
// and checks every value against a plain loop of additions and std::sin.
// Returns the number of values that differ (reported up to a few).
int CountDifferences(Values phases, const Values& steps, double depth, size_t frames,
                     const std::vector<size_t>& callSizes)
{
  SteppedSines sines;
  Values expectedPhases = phases;
  std::vector<double> out;
  int differences = 0;
  size_t done = 0;
  for (size_t call = 0; done < frames; ++call)
  {
    const size_t count = std::min(callSizes[call % callSizes.size()], frames - done);
    out.assign(count * SteppedSines::kCount, 0.0);
    sines.Advance(phases, steps, count, depth, out.data());
    for (size_t f = 0; f < count; ++f)
    {
      for (int i = 0; i < SteppedSines::kCount; ++i)
      {
        expectedPhases[i] += steps[i];
        const double expected = (std::sin(expectedPhases[i]) + 1.0) * depth;
        const double got = out[f * SteppedSines::kCount + i];
        if (Bits(got) != Bits(expected) && ++differences <= 5)
          ADD_FAILURE() << "frame " << done + f << " line " << i << ": " << got << " instead of " << expected;
      }
    }
    EXPECT_EQ(phases, expectedPhases) << "after frame " << done + count;
    done += count;
  }
  return differences;
}

// The reverb's modulation: its setup at a middle Lush, its lines' steps and
// each channel's starting phases.
mokan::MatrixVerbSetup ReverbSetup()
{
  return mokan::ComputeMatrixVerbSetup(mokan::MatrixVerbParamsForLush(0.5f), 48000.0);
}

Values ReverbModulationSteps(const mokan::MatrixVerbSetup& setup)
{
  const Values rates{0.003251, 0.002999, 0.002917, 0.002749, 0.002503, 0.002423, 0.002146, 0.002088};
  Values steps{};
  for (int i = 0; i < SteppedSines::kCount; ++i)
    steps[i] = rates[i] * setup.vibSpeed;
  return steps;
}

constexpr Values kLeftPhases{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
constexpr Values kRightPhases{0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5};

// The reverb's own modulation: both channels' starting phases, its steps,
// over 4 million frames (87 s at 48 kHz, 21 s at 192 kHz), in the pieces the
// feed works in and the blocks the kernel works in. This covers many
// thousands of values that lie near halfway between two doubles, where the C
// library rounds some one way and some the other.
TEST(SteppedSines, ReverbModulationEqualsTheLibrarysSineBitForBit)
{
  const mokan::MatrixVerbSetup setup = ReverbSetup();
  const Values steps = ReverbModulationSteps(setup);
  EXPECT_EQ(CountDifferences(kLeftPhases, steps, setup.vibDepth, 4'000'000, {1024}), 0);
  EXPECT_EQ(CountDifferences(kRightPhases, steps, setup.vibDepth, 4'000'000, {128, 128, 37, 1}), 0);
}

// Other steps and phases the class accepts, and some it leaves to the library
// (a negative step, a phase below its step, phases too large): the same bits
// either way.
TEST(SteppedSines, OtherPhasesAndStepsEqualTheLibrarysSine)
{
  struct Case
  {
    const char* name;
    Values phases;
    Values steps;
  };
  const Case cases[] = {
      {"fast steps", {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}, {0.01, 0.02, 0.05, 0.1, 0.2, 0.3, 0.7, 1.1}},
      {"tiny steps", {0.0, 0.5, 1.5, 2.5, 100.0, 1000.0, 1e5, 3.0}, {1e-7, 3e-6, 1e-5, 2e-5, 1e-4, 1e-3, 1e-3, 1e-6}},
      {"near a multiple of pi", {3.1415, 6.2831, 9.4247, 12.566, 314.159, 0.0, 1.0, 2.0},
       {1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6}},
      {"a negative step", {10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0}, {1e-3, 1e-3, 1e-3, -1e-3, 1e-3, 1e-3, 1e-3, 1e-3}},
      {"a phase below its step", {1e-4, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {1e-3, 1e-3, 1e-3, 1e-3, 1e-3, 1e-3, 1e-3, 1e-3}},
      {"phases too large", {2e9, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {1e-3, 1e-3, 1e-3, 1e-3, 1e-3, 1e-3, 1e-3, 1e-3}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountDifferences(c.phases, c.steps, 2.7, 300'000, {4096, 1000, 1}), 0);
  }
}

// Phases that moved on elsewhere between two calls, as when two threads take
// turns and each skips the other's pieces: the state is turned by the angle
// each phase moved where that angle is exact and small enough, else worked
// out afresh; the values stay exact either way.
TEST(SteppedSines, PhasesMovedElsewhereBetweenCalls)
{
  struct Case
  {
    const char* name;
    int skippedFrames; // frames of plain additions between two calls; negative: moved back
    double stepScale;
  };
  const Case cases[] = {
      {"a skipped piece", 1024, 1.0},
      {"one skipped frame", 1, 1.0},
      {"moved further than a turn takes", 1024, 10.0},
      {"moved back", -700, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Values steps{5e-4, 4e-4, 3e-4, 2e-4, 1e-4, 6e-4, 7e-4, 8e-4};
    for (double& step : steps)
      step *= c.stepScale;
    Values phases{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    SteppedSines sines;
    std::vector<double> out(1024 * SteppedSines::kCount);
    for (int piece = 0; piece < 40; ++piece)
    {
      if (piece % 2 == 1)
      {
        for (int f = 0; f < std::abs(c.skippedFrames); ++f)
          for (int i = 0; i < SteppedSines::kCount; ++i)
            phases[i] += c.skippedFrames > 0 ? steps[i] : -steps[i];
        continue;
      }
      const Values before = phases;
      sines.Advance(phases, steps, 1024, 2.7, out.data());
      Values expected = before;
      for (int f = 0; f < 1024; ++f)
      {
        for (int i = 0; i < SteppedSines::kCount; ++i)
        {
          expected[i] += steps[i];
          ASSERT_EQ(Bits(out[f * SteppedSines::kCount + i]), Bits((std::sin(expected[i]) + 1.0) * 2.7))
              << "piece " << piece << " frame " << f << " line " << i;
        }
      }
    }
  }
}

// The reverb's modulation as a feed's two threads make it: each its own
// SteppedSines, taking every other piece of 1024 frames and skipping the
// other's (its phases moved on by plain additions), over 4 million frames of
// both channels. Almost every call turns the state by a skipped piece.
TEST(SteppedSines, TwoThreadsTakingTurnsEqualTheLibrarysSineBitForBit)
{
  const mokan::MatrixVerbSetup setup = ReverbSetup();
  const Values steps = ReverbModulationSteps(setup);
  constexpr size_t kPiece = 1024;
  constexpr size_t kFrames = 4'000'000;
  for (const Values& start : {kLeftPhases, kRightPhases})
  {
    std::array<SteppedSines, 2> threads;
    std::array<Values, 2> phases{start, start};
    Values expected = start;
    std::vector<double> out(kPiece * SteppedSines::kCount);
    int differences = 0;
    for (size_t piece = 0; piece * kPiece < kFrames; ++piece)
    {
      const size_t taker = piece % 2;
      threads[taker].Advance(phases[taker], steps, kPiece, setup.vibDepth, out.data());
      for (size_t f = 0; f < kPiece; ++f)
      {
        for (int i = 0; i < SteppedSines::kCount; ++i)
        {
          expected[i] += steps[i];
          const double value = (std::sin(expected[i]) + 1.0) * setup.vibDepth;
          if (Bits(out[f * SteppedSines::kCount + i]) != Bits(value) && ++differences <= 5)
            ADD_FAILURE() << "piece " << piece << " frame " << f << " line " << i;
        }
      }
      // The other thread skips this piece.
      Values& other = phases[1 - taker];
      for (size_t f = 0; f < kPiece; ++f)
        for (int i = 0; i < SteppedSines::kCount; ++i)
          other[i] += steps[i];
    }
    EXPECT_EQ(differences, 0);
  }
}

} // namespace
