/*
 * Checks RenderNormalExport, which mixes a riser buffer and a hit into one interleaved stereo
 * buffer at the riser's rounded rate. Parameterised suites cover where the hit lands and how long
 * the mix runs, the fade-in over the start of the riser body, the three gains, and the inputs it
 * refuses. Each case is a named struct that Google Test prints by its name. Riser and hit channels
 * are constants whose sums tell which parts reached each frame. Every check also requires the
 * right channel to be exactly half the left, so a channel swap or a stray write shows.
 */
#include "engine/export_mix.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Riser left 1.0 / right 0.5 and hit left 0.25 / right 0.125: each output
// value tells which parts were mixed into it, and the right channel must be
// exactly half the left one.
mokan::RiserData MakeRiser(int frames, int riserFrames, int crossfadeHalfFrames, double rate = 48000.0)
{
  mokan::RiserData r;
  r.left.assign(frames, 1.0f);
  r.right.assign(frames, 0.5f);
  r.sampleRate = rate;
  // riserFrames and crossfadeHalfFrames are stored as given, even when negative or extreme, so the
  // cases can feed the renderer ints it must clamp or refuse.
  r.riserFrames = riserFrames;
  r.crossfadeHalfFrames = crossfadeHalfFrames;
  return r;
}

mokan::SampleData MakeHit(int frames, double rate = 48000.0)
{
  mokan::SampleData h;
  h.left.assign(frames, 0.25f);
  h.right.assign(frames, 0.125f);
  h.sampleRate = rate;
  h.numChannels = 2;
  return h;
}

// Frames are stored left then right, so the left channel is every even index.
std::vector<float> LeftOf(const mokan::ExportRenderData& d)
{
  std::vector<float> left;
  for (size_t i = 0; i < d.interleaved.size(); i += 2)
    left.push_back(d.interleaved[i]);
  return left;
}

void ExpectRightIsHalfOfLeft(const mokan::ExportRenderData& d)
{
  ASSERT_EQ(d.interleaved.size() % 2, 0u);
  for (size_t i = 0; i < d.interleaved.size(); i += 2)
    EXPECT_EQ(d.interleaved[i + 1], 0.5f * d.interleaved[i]) << "frame " << i / 2;
}

// Google Test only accepts letters, digits and underscores in parameterised test names, so every
// other character becomes an underscore, e.g. "Hit runs past riser" becomes "Hit_runs_past_riser".
std::string TestName(std::string name)
{
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return name;
}

// ---------------------------------------------------------------------------
// Layout: where the hit starts and how long the mix is.

struct LayoutCase
{
  const char* name;
  int riserBufferFrames;
  int riserFrames;
  int crossfadeHalfFrames;
  int hitFrames;
  std::vector<float> expectedLeft;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ExportLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ExportLayout, PlacesHitHalfACrossfadeBeforeBodyEnd)
{
  const LayoutCase& c = GetParam();
  mokan::ExportRenderData out;
  // The hit starts at riserFrames minus crossfadeHalfFrames, clamped to 0, and the mix runs to
  // whichever ends later, the riser buffer or the hit.
  ASSERT_TRUE(mokan::RenderNormalExport(MakeRiser(c.riserBufferFrames, c.riserFrames, c.crossfadeHalfFrames),
                                        MakeHit(c.hitFrames), mokan::ExportRenderConfig{}, out));
  EXPECT_EQ(out.sampleRate, 48000);
  EXPECT_EQ(out.numFrames, static_cast<int>(c.expectedLeft.size()));
  EXPECT_EQ(out.interleaved.size(), 2 * c.expectedLeft.size());
  EXPECT_EQ(LeftOf(out), c.expectedLeft);
  ExpectRightIsHalfOfLeft(out);
}

// Left values read as 1 for riser only, 1.25 for riser and hit, 0.25 for hit only and 0 for
// neither. 2 - 5 = -3 clamps to 0, and INT_MAX - INT_MAX and INT_MIN - INT_MIN both give 0. A body
// of 6 minus 1 puts the hit at 5, past a 3-frame buffer, so frames 3 and 4 are silent and the mix
// is 7 frames.
const LayoutCase kLayoutCases[] = {
    // Hit at 8 - 2 = 6, running past the riser: N = 6 + 6 = 12.
    {"Hit runs past riser", 10, 8, 2, 6, {1, 1, 1, 1, 1, 1, 1.25f, 1.25f, 1.25f, 1.25f, 0.25f, 0.25f}},
    // Hit at 4 - 2 = 2 ends at 5, inside the release tail: N = R, riser alone after it.
    {"Hit ends before tail", 10, 4, 2, 3, {1, 1, 1.25f, 1.25f, 1.25f, 1, 1, 1, 1, 1}},
    {"Crossfade longer than body starts hit at 0", 4, 2, 5, 2, {1.25f, 1.25f, 1, 1}},
    {"Negative body starts hit at 0", 3, -7, 0, 2, {1.25f, 1.25f, 1}},
    {"Body past riser buffer leaves a gap", 3, 6, 1, 2, {1, 1, 1, 0, 0, 0.25f, 0.25f}},
    {"Extreme ints start hit at 0", 2, INT_MAX, INT_MAX, 1, {1.25f, 1}},
    {"Crossfade INT_MIN with body INT_MIN", 2, INT_MIN, INT_MIN, 1, {1.25f, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExportLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return TestName(info.param.name); });

// ---------------------------------------------------------------------------
// Fade-in of the riser body.

struct FadeCase
{
  const char* name;
  int riserFrames;
  float fadeInFraction;
  std::vector<float> expectedLeft; // riser only: the hit lies past these frames
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class ExportFadeIn : public ::testing::TestWithParam<FadeCase> {};

TEST_P(ExportFadeIn, FadesFirstFramesOfBody)
{
  const FadeCase& c = GetParam();
  const int frames = static_cast<int>(c.expectedLeft.size());
  mokan::ExportRenderConfig config;
  config.fadeInFraction = c.fadeInFraction;
  // The hit starts right after the riser buffer, out of the way.
  mokan::ExportRenderData out;
  // A crossfadeHalfFrames of riserFrames - frames puts the hit at frame `frames`, just past the
  // buffer, so the last output frame is the hit alone and is dropped before comparing.
  ASSERT_TRUE(mokan::RenderNormalExport(MakeRiser(frames, c.riserFrames, c.riserFrames - frames),
                                        MakeHit(1), config, out));
  ASSERT_EQ(out.numFrames, frames + 1);
  std::vector<float> left = LeftOf(out);
  left.pop_back();
  EXPECT_EQ(left, c.expectedLeft);
  ExpectRightIsHalfOfLeft(out);
}

// The fade length is fadeInFraction times riserFrames, truncated. Frame i of the fade gets gain i
// / (length - 1), so 4 gives 0, 1/3, 2/3, 1, and 3.9 truncates to 3, giving 0, 0.5, 1. A length of
// one or less, from a zero, negative or NaN fraction, leaves full level. For INT_MAX the second
// frame expects 1 / 2^31, which is INT_MAX - 1 at float precision.
const FadeCase kFadeCases[] = {
    {"Fraction zero", 8, 0.0f, {1, 1, 1, 1}},
    {"Negative fraction", 8, -0.5f, {1, 1, 1, 1}},
    {"NaN fraction", 8, std::numeric_limits<float>::quiet_NaN(), {1, 1, 1, 1}},
    {"D of one", 10, 0.1f, {1, 1, 1, 1}},
    {"D of two", 10, 0.2f, {0, 1, 1, 1}},
    {"D of four", 8, 0.5f, {0, 1 / 3.f, 2 / 3.f, 1, 1, 1}},
    {"Truncated toward zero", 10, 0.39f, {0, 0.5f, 1, 1, 1}},
    // The fade follows riserFrames, not the buffer: it runs on into the tail.
    {"Fade longer than body buffer", 2, 2.5f, {0, 0.25f, 0.5f, 0.75f}},
    {"Negative body never fades", -8, 0.5f, {1, 1, 1}},
    {"Huge fade keeps first frame silent", INT_MAX, 1.0f, {0, 1 / 2147483648.f}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExportFadeIn, ::testing::ValuesIn(kFadeCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(ExportMix, FadeInLeavesTheHitAlone)
{
  mokan::ExportRenderConfig config;
  config.fadeInFraction = 1.0f;
  mokan::ExportRenderData out;
  // Hit at frame 0 under a four-frame fade: only the riser part is faded.
  ASSERT_TRUE(mokan::RenderNormalExport(MakeRiser(4, 4, 4), MakeHit(4), config, out));
  // The hit starts at frame 0, so only the riser's 1.0 takes the gains 0, 1/3, 2/3, 1, while every
  // frame keeps the hit's full 0.25.
  EXPECT_EQ(LeftOf(out), (std::vector<float>{0.25f, 0.25f + 1 / 3.f, 0.25f + 2 / 3.f, 1.25f}));
}

// ---------------------------------------------------------------------------
// Gains.

struct GainCase
{
  const char* name;
  float riserGain;
  float hitGain;
  float masterGain;
  float riserOnly; // output of a riser frame of 1.0
  float both;      // output of a frame of riser 1.0 plus hit 0.25
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class ExportGains : public ::testing::TestWithParam<GainCase> {};

TEST_P(ExportGains, ScaleEachPartAndTheWhole)
{
  const GainCase& c = GetParam();
  // The aggregate order is fade-in fraction, riser gain, hit gain, master gain; a zero fade keeps
  // the fade out of the numbers.
  const mokan::ExportRenderConfig config{0.0f, c.riserGain, c.hitGain, c.masterGain};
  mokan::ExportRenderData out;
  // A body of 2 and a half-crossfade of 1 put the one-frame hit at frame 1, so frame 0 is riser
  // alone and frame 1 is riser plus hit.
  ASSERT_TRUE(mokan::RenderNormalExport(MakeRiser(2, 2, 1), MakeHit(1), config, out));
  EXPECT_EQ(LeftOf(out), (std::vector<float>{c.riserOnly, c.both}));
  ExpectRightIsHalfOfLeft(out);
}

// Each part is scaled by its own gain, then the sum by the master clamped to [0, 1], with NaN
// taken as 0. For example, 0.5 × 1 + 2 × 0.25 = 1.0.
const GainCase kGainCases[] = {
    {"Unity", 1, 1, 1, 1, 1.25f},
    {"Riser and hit gains", 0.5f, 2, 1, 0.5f, 1.0f},
    {"Master half", 1, 1, 0.5f, 0.5f, 0.625f},
    {"Master above one mixes as one", 1, 1, 1.5f, 1, 1.25f},
    {"Negative master is silence", 1, 1, -0.5f, 0, 0},
    {"NaN master is silence", 1, 1, std::numeric_limits<float>::quiet_NaN(), 0, 0},
    {"Zero hit gain", 1, 0, 1, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExportGains, ::testing::ValuesIn(kGainCases),
                         [](const auto& info) { return TestName(info.param.name); });

// ---------------------------------------------------------------------------
// Rates and refusals.

TEST(ExportMix, RateIsRiserRateRoundedHalfAwayFromZero)
{
  const struct
  {
    double riserRate;
    int expected;
  } cases[] = {{44100.4, 44100}, {44100.5, 44101}, {0.5, 1}, {96000.0, 96000}};
  for (const auto& c : cases)
  {
    mokan::ExportRenderData out;
    // The hit's own rate is ignored: it is mixed frame for frame.
    ASSERT_TRUE(mokan::RenderNormalExport(MakeRiser(4, 4, 0, c.riserRate), MakeHit(2, 22050.0),
                                          mokan::ExportRenderConfig{}, out));
    EXPECT_EQ(out.sampleRate, c.expected) << c.riserRate;
    // A body of 4 with no crossfade starts the 2-frame hit at 4, so the mix is 6 frames whatever
    // the rates.
    EXPECT_EQ(out.numFrames, 6);
  }
}

struct RefusedCase
{
  const char* name;
  std::function<void(mokan::RiserData&, mokan::SampleData&)> spoil;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ExportRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ExportRefused, ReturnsFalseWithEmptiedResult)
{
  mokan::RiserData riser = MakeRiser(8, 6, 2);
  mokan::SampleData hit = MakeHit(4);
  GetParam().spoil(riser, hit);

  mokan::ExportRenderData out;
  // out starts filled with a stale result, so the test can see that a refusal resets every field
  // and frees the buffer, capacity included.
  out.interleaved.assign(20, 0.7f);
  out.sampleRate = 44100;
  out.numFrames = 10;
  EXPECT_FALSE(mokan::RenderNormalExport(riser, hit, mokan::ExportRenderConfig{}, out));
  EXPECT_TRUE(out.interleaved.empty());
  EXPECT_EQ(out.interleaved.capacity(), 0u);
  EXPECT_EQ(out.sampleRate, 0);
  EXPECT_EQ(out.numFrames, 0);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// INT_MAX with a zero crossfade puts the hit at INT_MAX, so the mix would pass INT_MAX frames.
// INT_MAX minus INT_MIN would overflow int.
const RefusedCase kRefusedCases[] = {
    {"Riser rate below half a hertz", [](auto& r, auto&) { r.sampleRate = 0.3; }},
    {"Riser rate zero", [](auto& r, auto&) { r.sampleRate = 0.0; }},
    {"Riser rate negative", [](auto& r, auto&) { r.sampleRate = -48000.0; }},
    {"Riser rate NaN", [](auto& r, auto&) { r.sampleRate = kNaN; }},
    {"Riser rate beyond int", [](auto& r, auto&) { r.sampleRate = 1e12; }},
    {"Riser empty", [](auto& r, auto&) { r.left.clear(); r.right.clear(); }},
    {"Riser right channel short", [](auto& r, auto&) { r.right.pop_back(); }},
    {"Hit rate zero", [](auto&, auto& h) { h.sampleRate = 0.0; }},
    {"Hit rate NaN", [](auto&, auto& h) { h.sampleRate = kNaN; }},
    {"Hit empty", [](auto&, auto& h) { h.left.clear(); h.right.clear(); }},
    {"Hit right channel short", [](auto&, auto& h) { h.right.pop_back(); }},
    {"Mix longer than int frames", [](auto& r, auto&) { r.riserFrames = INT_MAX; r.crossfadeHalfFrames = 0; }},
    {"Hit offset overflowing int", [](auto& r, auto&) { r.riserFrames = INT_MAX; r.crossfadeHalfFrames = INT_MIN; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExportRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(ExportMix, LeavesInputsUnchanged)
{
  const mokan::RiserData riser = MakeRiser(6, 4, 1);
  const mokan::SampleData hit = MakeHit(3);
  mokan::ExportRenderConfig config;
  // The fade is on, so the check covers the step that scales riser frames; that step must write
  // only to the output.
  config.fadeInFraction = 1.0f;
  mokan::ExportRenderData out;
  ASSERT_TRUE(mokan::RenderNormalExport(riser, hit, config, out));
  EXPECT_EQ(riser.left, std::vector<float>(6, 1.0f));
  EXPECT_EQ(hit.left, std::vector<float>(3, 0.25f));
}

} // namespace
