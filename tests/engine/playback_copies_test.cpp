/*
 * Checks the two builders of playback samples. BuildPlaybackSampleFromSource hands back either the
 * shared source or a linearly resampled copy at the host rate. BuildTrimmedSampleCopy copies a
 * frame range and fades both its ends. Both give null for a missing, empty or badly rated source
 * and for results they cannot hold, and neither may change the source. Sources come from
 * MakeSample, whose channels differ and drift frame by frame, so a copy from the wrong offset or
 * channel fails exact comparison.
 */
#include "engine/playback_copies.h"

#include "engine/signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using SamplePtr = std::shared_ptr<mokan::SampleData>;

// A stereo sample whose two channels differ and change from frame to frame, so
// a copy taken from the wrong place or the wrong channel shows.
SamplePtr MakeSample(int frames, double rate)
{
  auto s = std::make_shared<mokan::SampleData>();
  for (int i = 0; i < frames; ++i)
  {
    s->left.push_back(0.5f + 0.0001f * static_cast<float>(i));
    s->right.push_back(-0.25f - 0.0002f * static_cast<float>(i));
  }
  s->sampleRate = rate;
  s->numChannels = 2;
  s->filePath = "/samples/kick.wav";
  s->fileName = "kick.wav";
  return s;
}

// sampleRate is left out, since a resampled copy takes the host rate.
void ExpectSameMetadata(const mokan::SampleData& copy, const mokan::SampleData& source)
{
  EXPECT_EQ(copy.numChannels, source.numChannels);
  EXPECT_EQ(copy.filePath, source.filePath);
  EXPECT_EQ(copy.fileName, source.fileName);
}

// These are the five kinds of source both builders reject, picked by index 0 to 4: null, no
// frames, and a rate of zero, negative or NaN.
SamplePtr UnusableSamples(int which)
{
  switch (which)
  {
  case 0:
    return nullptr;
  case 1:
    return MakeSample(0, 48000.0);
  case 2:
    return MakeSample(100, 0.0);
  case 3:
    return MakeSample(100, -48000.0);
  default:
    return MakeSample(100, std::numeric_limits<double>::quiet_NaN());
  }
}

TEST(PlaybackCopies, UnusableSourceGivesNull)
{
  for (int which = 0; which < 5; ++which)
  {
    const SamplePtr source = UnusableSamples(which);
    EXPECT_EQ(BuildPlaybackSampleFromSource(source, 44100.0), nullptr) << "source " << which;
    EXPECT_EQ(BuildTrimmedSampleCopy(source, {0, 10}), nullptr) << "source " << which;
  }
}

// ---------------------------------------------------------------------------
// Playback copy

// Without resampling the playback hit is the source itself: one copy of the
// sample in memory, shared by the engine and the player.
class PlaybackCopyShared : public ::testing::TestWithParam<double> {};

TEST_P(PlaybackCopyShared, IsTheSourceItselfUnchanged)
{
  const SamplePtr source = MakeSample(1000, 48000.0);
  // A full copy taken before the call, to prove afterward that the source's samples and fields are
  // untouched.
  const mokan::SampleData before = *source;

  const SamplePtr copy = BuildPlaybackSampleFromSource(source, GetParam());
  // Pointer equality means no copy is made. This holds for unusable host rates (zero, negative,
  // NaN, infinite) and for rates within half a hertz of the source's 48000.
  EXPECT_EQ(copy, source);
  EXPECT_EQ(source->sampleRate, 48000.0);
  EXPECT_EQ(source->left, before.left);
  EXPECT_EQ(source->right, before.right);
  ExpectSameMetadata(*source, before);
}

INSTANTIATE_TEST_SUITE_P(HostRates, PlaybackCopyShared,
                         ::testing::Values(0.0, -44100.0, 48000.0, 48000.5, 47999.5,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity()),
                         [](const auto& info) {
                           // "Host48000_5", "HostMinus44100", "HostNaN".
                           const double rate = info.param;
                           if (std::isnan(rate))
                             return std::string("HostNaN");
                           if (std::isinf(rate))
                             return std::string("HostInfinite");
                           // The sign becomes "Minus" and the point becomes an underscore, since
                           // test names take only letters, digits and underscores.
                           std::ostringstream text;
                           text << std::fabs(rate);
                           std::string name = (rate < 0.0 ? "HostMinus" : "Host") + text.str();
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(PlaybackCopy, ResamplesToHostRate)
{
  const SamplePtr source = MakeSample(4800, 48000.0);
  const mokan::SampleData before = *source;

  const SamplePtr copy = BuildPlaybackSampleFromSource(source, 44100.0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->sampleRate, 44100.0);
  // 4800 frames at 48000 Hz resampled to 44100 Hz gives 4800 × 44100 / 48000 = 4410 frames.
  EXPECT_EQ(copy->left.size(), 4410u);
  // Exact equality with resampleLinear on each channel ties the copy to that function, not just to
  // the right length.
  EXPECT_EQ(copy->left, mokan::resampleLinear(source->left, 48000.0, 44100.0));
  EXPECT_EQ(copy->right, mokan::resampleLinear(source->right, 48000.0, 44100.0));
  ExpectSameMetadata(*copy, *source);
  // The source is shared and immutable: it is left as it was.
  EXPECT_EQ(source->left, before.left);
  EXPECT_EQ(source->right, before.right);
  EXPECT_EQ(source->sampleRate, 48000.0);
}

TEST(PlaybackCopy, SourceNearHostRateKeepsItsOwnRate)
{
  // 0.3 Hz off the host rate is close enough that the source itself is returned, keeping its own
  // rate.
  const SamplePtr source = MakeSample(100, 44100.3);
  const SamplePtr copy = BuildPlaybackSampleFromSource(source, 44100.0);
  EXPECT_EQ(copy, source);
  EXPECT_EQ(copy->sampleRate, 44100.3);
}

TEST(PlaybackCopy, ResampledCopyTooLongForIntFramesIsNull)
{
  const SamplePtr source = MakeSample(4, 1.0);
  // 4 frames at 1 Hz resampled to 1e10 Hz would need 4e10 frames, which is past INT_MAX.
  EXPECT_EQ(BuildPlaybackSampleFromSource(source, 1e10), nullptr);
}

// ---------------------------------------------------------------------------
// Trimmed copy

struct BadRange
{
  const char* name;
  mokan::TrimRangeFrames range;
};

void PrintTo(const BadRange& c, std::ostream* os) { *os << c.name; }

class TrimmedCopyRefused : public ::testing::TestWithParam<BadRange> {};

TEST_P(TrimmedCopyRefused, GivesNull)
{
  const SamplePtr source = MakeSample(1000, 48000.0);
  EXPECT_EQ(BuildTrimmedSampleCopy(source, GetParam().range), nullptr);
}

// Ranges are [start, end). Empty or reversed ranges, a start below 0 and an end past the 1000
// frames are all refused, including INT_MAX and INT_MIN.
INSTANTIATE_TEST_SUITE_P(Ranges, TrimmedCopyRefused,
                         ::testing::Values(BadRange{"StartEqualsEnd", {10, 10}},
                                           BadRange{"EndBeforeStart", {500, 100}},
                                           BadRange{"NoRange", {0, 0}},
                                           BadRange{"StartBeforeSource", {-1, 100}},
                                           BadRange{"EndPastSource", {900, 1001}},
                                           BadRange{"EndIntMax", {0, INT_MAX}},
                                           BadRange{"StartIntMin", {INT_MIN, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrimmedCopy, RangeBeyondAShortRightChannelGivesNull)
{
  const SamplePtr source = MakeSample(100, 48000.0);
  source->right.resize(50);
  // The left channel holds 100 frames but the right only 50, so an end of 60 is refused because of
  // the shorter channel.
  EXPECT_EQ(BuildTrimmedSampleCopy(source, {0, 60}), nullptr);
}

TEST(TrimmedCopy, SliceKeepsMiddleAndFadesBothEnds)
{
  // 48000 Hz: 5 ms is 240 frames; a 600-frame slice holds both fades whole.
  const SamplePtr source = MakeSample(1000, 48000.0);
  const mokan::SampleData before = *source;

  const SamplePtr slice = BuildTrimmedSampleCopy(source, {100, 700});
  ASSERT_NE(slice, nullptr);
  EXPECT_NE(slice.get(), source.get());
  ASSERT_EQ(slice->left.size(), 600u);
  ASSERT_EQ(slice->right.size(), 600u);
  EXPECT_EQ(slice->sampleRate, 48000.0);
  ExpectSameMetadata(*slice, *source);

  // Frames 240 to 359 lie between the two 240-frame fades and must match source frames 340 to 459
  // exactly.
  for (int i = 240; i < 360; ++i)
  {
    EXPECT_EQ(slice->left[i], source->left[100 + i]) << i;
    EXPECT_EQ(slice->right[i], source->right[100 + i]) << i;
  }
  EXPECT_EQ(slice->left[0], 0.0f);
  EXPECT_EQ(slice->right[0], 0.0f);
  EXPECT_EQ(slice->left[599], 0.0f);
  EXPECT_EQ(slice->right[599], 0.0f);
  // The fade-in gain of frame i is i / (fade - 1), so frame 1 of a 240-frame fade is scaled by
  // 1/239 and frame 239 by 1. The fade-out mirrors this from the end.
  EXPECT_EQ(slice->left[1], source->left[101] * (1 / 239.f));
  EXPECT_EQ(slice->left[239], source->left[339]);    // fade-in ends at full level
  EXPECT_EQ(slice->right[360], source->right[460]);  // fade-out starts at full level
  EXPECT_EQ(slice->right[598], source->right[698] * (1 / 239.f));

  EXPECT_EQ(source->left, before.left); // the source is not faded
  EXPECT_EQ(source->right, before.right);
}

TEST(TrimmedCopy, ShortSliceFadesOverHalfItsLength)
{
  // 44100 Hz: 5 ms is 221 frames, but a 100-frame slice fades 50 at each end.
  const SamplePtr source = MakeSample(1000, 44100.0);
  for (float& v : source->left)
    v = 1.0f;

  const SamplePtr slice = BuildTrimmedSampleCopy(source, {300, 400});
  ASSERT_NE(slice, nullptr);
  ASSERT_EQ(slice->left.size(), 100u);
  for (int i = 0; i < 50; ++i)
  {
    // Every source frame is 1.0, so each output equals its gain: i / 49, counted in from either
    // end.
    EXPECT_EQ(slice->left[i], static_cast<float>(i) / 49.0f) << i;
    EXPECT_EQ(slice->left[99 - i], static_cast<float>(i) / 49.0f) << 99 - i;
  }
}

TEST(TrimmedCopy, SliceOfOneFrameIsUnfaded)
{
  const SamplePtr source = MakeSample(1000, 44100.0);
  // A one-frame slice leaves no room for a fade, so its frame is copied at full level.
  const SamplePtr slice = BuildTrimmedSampleCopy(source, {999, 1000});
  ASSERT_NE(slice, nullptr);
  ASSERT_EQ(slice->left.size(), 1u);
  EXPECT_EQ(slice->left[0], source->left[999]);
  EXPECT_EQ(slice->right[0], source->right[999]);
}

TEST(TrimmedCopy, WholeSampleAtHugeRateFadesHalfEach)
{
  // A rate whose 5 ms would overflow an int still fades at most half the slice.
  const SamplePtr source = MakeSample(4, 1e300);
  const SamplePtr slice = BuildTrimmedSampleCopy(source, {0, 4});
  ASSERT_NE(slice, nullptr);
  // Each fade is 2 frames long: gains 0 then 1 at the start and 1 then 0 at the end, so only the
  // outer frames are silenced.
  EXPECT_EQ(slice->left, (std::vector<float>{0.0f, source->left[1], source->left[2], 0.0f}));
}

} // namespace
