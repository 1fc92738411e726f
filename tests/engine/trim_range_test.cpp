/*
 * Checks mokan::ComputeTrimRangeFrames against a table of cases and a sweep of rates and trims,
 * and checks that copying mokan::SampleData gives an independent copy. ComputeTrimRangeFrames
 * turns start and end trims in milliseconds into a frame range of a sample. Each call passes 10.0
 * as the last argument. The expected ranges show it acting as a minimum length of 10 ms, rounded
 * up to whole frames, which the trims never cut into. Samples at or below that minimum stay whole,
 * and an empty sample or a zero or negative rate gives the range 0..0.
 */
#include "engine/types.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

namespace {

// One table row: a sample of numFrames frames at sampleRate, the trims in milliseconds, and the
// half-open frame range [expectedStart, expectedEnd) the rule must return.
struct TrimCase
{
  // Also becomes the test's name, with every character other than a letter or digit turned into an
  // underscore.
  const char* name;
  int numFrames;
  double sampleRate;
  double trimStartMs;
  double trimEndMs;
  int expectedStart;
  int expectedEnd;
};

// Lets googletest print a failing case by its name instead of its raw bytes.
void PrintTo(const TrimCase& c, std::ostream* os)
{
  *os << c.name;
}

class TrimRuleTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimRuleTest, GivesExpectedRange)
{
  const TrimCase& c = GetParam();
  const mokan::TrimRangeFrames r =
      mokan::ComputeTrimRangeFrames(c.numFrames, c.sampleRate, c.trimStartMs, c.trimEndMs, 10.0);
  EXPECT_EQ(r.startFrame, c.expectedStart);
  EXPECT_EQ(r.endFrame, c.expectedEnd);
}

// Worked rows: at 1000 Hz the minimum is 10 frames, and 0.5 ms and 1.5 ms are 0.5 and 1.5 frames,
// rounded away from zero to 1 and 2, giving 1..998. In OneAboveMinimum the 1000 ms start cut may
// take only the one frame above 441, giving 1..442. When a cut is longer than the sample, the
// range shrinks to the minimum at the kept end: 44100 - 441 = 43659.
const TrimCase kTrimCases[] = {
    // 480-frame minimum at 48 kHz: both cuts do not fit, the start cut gives way.
    {"BothCutsTooLong", 1000, 48000.0, 5.0, 6.0, 232, 712},
    {"NoTrims", 1000, 48000.0, 0.0, 0.0, 0, 1000},
    {"AtMinimumNeverTrimmed", 441, 44100.0, 5.0, 5.0, 0, 441},
    {"BelowMinimumNeverTrimmed", 100, 44100.0, 1.0, 1.0, 0, 100},
    {"OneAboveMinimum", 442, 44100.0, 1000.0, 0.0, 1, 442},
    {"NegativeTrimsCutNothing", 44100, 44100.0, -20.0, -1.0, 0, 44100},
    {"EndLongerThanSample", 44100, 44100.0, 0.0, 5000.0, 0, 441},
    {"StartLongerThanSample", 44100, 44100.0, 5000.0, 0.0, 43659, 44100},
    {"BothLongerThanSample", 44100, 44100.0, 5000.0, 5000.0, 0, 441},
    {"HalfFrameRoundsAway", 1000, 1000.0, 0.5, 1.5, 1, 998},
    {"ZeroFrames", 0, 44100.0, 1.0, 1.0, 0, 0},
    {"ZeroRate", 1000, 0.0, 1.0, 1.0, 0, 0},
    {"NegativeRate", 1000, -48000.0, 1.0, 1.0, 0, 0},
    {"MinimumAt22050Is221", 221, 22050.0, 1.0, 1.0, 0, 221},
    // 10 ms are not a whole number of frames here: the minimum is rounded up
    // even where the fraction is below a half (110.25 and 441.01 frames).
    {"MinimumAt11025Is111", 111, 11025.0, 5.0, 5.0, 0, 111},
    {"EndLongerThanSampleAt11025Leaves111", 11025, 11025.0, 0.0, 5000.0, 0, 111},
    {"StartLongerThanSampleAt11025Leaves111", 11025, 11025.0, 5000.0, 0.0, 10914, 11025},
    {"EndLongerThanSampleAt44101Leaves442", 44101, 44101.0, 0.0, 5000.0, 0, 442},
    {"Huge trims do not overflow", 48000, 48000.0, 1e300, 1e300, 0, 480},
    {"NaN trims cut nothing", 48000, 48000.0, std::nan(""), std::nan(""), 0, 48000},
};

// googletest names allow only letters, digits and underscores, so "Huge trims do not overflow"
// runs as Huge_trims_do_not_overflow.
INSTANTIATE_TEST_SUITE_P(Cases, TrimRuleTest, ::testing::ValuesIn(kTrimCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // The cast to unsigned char keeps isalnum defined for bytes above 127.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return n;
                         });

// Sweeps rates and trims where each sample is exactly one second long (numFrames equals the rate).
// Each range must stay inside the sample and be at least ceil(rate / 100) frames, the 10 ms
// minimum, for example 111 frames at 11025 Hz. Trims run up to about 1.2 s, so many pairs exceed
// the sample.
TEST(TrimRule, RangeNeverShorterThanMinimum)
{
  for (double rate : {11025.0, 22050.0, 44100.0, 44101.0, 48000.0, 96000.0})
    for (double start = 0.0; start < 1200.0; start += 97.3)
      for (double end = 0.0; end < 1200.0; end += 101.9)
      {
        const auto r = mokan::ComputeTrimRangeFrames(static_cast<int>(rate), rate, start, end, 10.0);
        EXPECT_GE(r.endFrame - r.startFrame, static_cast<int>(std::ceil(rate / 100.0)));
        EXPECT_GE(r.startFrame, 0);
        EXPECT_LE(r.endFrame, static_cast<int>(rate));
      }
}

// The members hold their own storage: changing the copy's vectors and strings leaves the
// original's untouched.
TEST(SampleDataType, CopyIsIndependent)
{
  mokan::SampleData a;
  a.left = {1.0f, 2.0f};
  a.right = {3.0f, 4.0f};
  a.sampleRate = 48000.0;
  a.numChannels = 2;
  a.filePath = "/x/kick.wav";
  a.fileName = "kick.wav";
  mokan::SampleData b = a;
  b.left[0] = 9.0f;
  b.right.push_back(5.0f);
  b.filePath += "x";
  b.fileName.clear();
  EXPECT_EQ(a.left[0], 1.0f);
  EXPECT_EQ(a.right.size(), 2u);
  EXPECT_EQ(a.filePath, "/x/kick.wav");
  EXPECT_EQ(a.fileName, "kick.wav");
}

} // namespace
