/*
 * Checks ComputeRiserTiming against a table of worked cases, each run as its own named test
 * through a parameterized suite. Each case gives the inputs (rate, tempo, beat count, release
 * milliseconds, tail mode, reversed buffer frames) and every field the returned RiserTiming must
 * hold. A separate test checks that a near-zero tempo saturates riserFrames at the int maximum.
 */
#include "engine/riser_timing.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct TimingCase
{
  const char* name;
  double rate, bpm, beats, releaseMs;
  int mode, reversedFrames;
  int riserFrames, crossfadeHalfFrames, releaseFrames, tailFrames, fadeFrames;
  double ratio;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os)
{
  *os << c.name;
}

constexpr int kFixed = mokan::kTransitionFixedRelease;
constexpr int kBeat = mokan::kTransitionBeatTail;

const TimingCase kCases[] = {
    {"BeatTailShortBuffer", 44100, 120, 4, 50, kBeat, 44100, 88200, 110, 2205, 1378, 1378, 89578.0 / 44100},
    {"BeatTailLongBuffer", 44100, 120, 4, 50, kBeat, 200000, 88200, 110, 2205, 689, 1378, 88889.0 / 200000},
    {"BeatTailCapsAtOneBeat", 44100, 120, 4, 50, kBeat, 2000, 88200, 110, 2205, 22050, 22050, 110250.0 / 2000},
    {"FixedRelease50ms", 44100, 120, 4, 50, kFixed, 44100, 88200, 110, 2205, 2205, 2205, 90405.0 / 44100},
    {"FixedReleaseAt48k", 48000, 120, 4, 50, kFixed, 48000, 96000, 120, 2400, 2400, 2400, 98400.0 / 48000},
    {"ReleaseClampedTo500", 44100, 120, 4, 650, kFixed, 44100, 88200, 110, 22050, 22050, 22050, 110250.0 / 44100},
    {"NegativeReleaseIsZero", 44100, 120, 4, -5, kFixed, 44100, 88200, 110, 0, 0, 0, 88200.0 / 44100},
    {"ReleaseZero", 44100, 120, 4, 0, kFixed, 30000, 88200, 110, 0, 0, 0, 88200.0 / 30000},
    {"BodyShorterThanRelease", 44100, 120, 0.25, 500, kFixed, 1000, 5513, 110, 22050, 5513, 5513, 11026.0 / 1000},
    {"TempoZero", 44100, 0, 4, 50, kBeat, 44100, 0, 110, 2205, 0, 0, 1.0},
    {"NegativeLength", 44100, 120, -1, 50, kFixed, 44100, 0, 110, 2205, 0, 0, 1.0},
    {"RateZero", 0, 120, 4, 50, kFixed, 44100, 0, 0, 0, 0, 0, 1.0},
    {"EmptyBuffer", 44100, 120, 4, 50, kFixed, 0, 88200, 110, 2205, 0, 0, 1.0},
    {"UnknownModeIsFixed", 44100, 120, 4, 50, 7, 44100, 88200, 110, 2205, 2205, 2205, 90405.0 / 44100},
};

class RiserTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(RiserTimingTest, MatchesWorkedExample)
{
  const TimingCase& c = GetParam();
  const mokan::RiserTiming t =
      mokan::ComputeRiserTiming(c.rate, c.bpm, c.beats, c.releaseMs, c.mode, c.reversedFrames);
  EXPECT_EQ(t.riserFrames, c.riserFrames);
  EXPECT_EQ(t.crossfadeHalfFrames, c.crossfadeHalfFrames);
  EXPECT_EQ(t.releaseFrames, c.releaseFrames);
  EXPECT_EQ(t.tailFrames, c.tailFrames);
  EXPECT_EQ(t.fadeFrames, c.fadeFrames);
  EXPECT_DOUBLE_EQ(t.ratio, c.ratio);
}

// Uses each case's name as its test name, so a failure names its row.
INSTANTIATE_TEST_SUITE_P(Cases, RiserTimingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RiserTiming, ExtremeTempoDoesNotOverflow)
{
  // At this tempo, 16 beats would need far more frames than an int can hold.
  const mokan::RiserTiming t = mokan::ComputeRiserTiming(192000, 1e-9, 16, 500, kFixed, 100);
  EXPECT_EQ(t.riserFrames, 2147483647);
  EXPECT_GT(t.ratio, 0.0);
}

} // namespace
