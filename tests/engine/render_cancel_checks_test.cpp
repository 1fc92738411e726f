// The render's long passes over whole buffers ask whether the render is still
// wanted at least once per kFramesPerCancelCheck frames and stop at the first
// question answered yes, so a destroyed engine or a newer request never waits
// for a pass over tens of millions of frames.
#include "engine/cancel_check.h"
#include "engine/render_pieces.h"
#include "engine/signal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace {

using mokan::CancelCheck;
using mokan::kFramesPerCancelCheck;

constexpr std::size_t kFrames = 10 * kFramesPerCancelCheck + 123;

struct PassCase
{
  const char* name;
  std::size_t framesOfWork; // the longer of what the pass reads and writes
  // Runs the pass; true when it finished, false when it reports that it stopped.
  std::function<bool(const CancelCheck&)> run;
};

std::vector<PassCase> Passes()
{
  static const std::vector<float> loud(kFrames, 0.5f);
  static const std::vector<float> silent(kFrames, 0.0f);
  return {
      {"reversing in place", kFrames,
       [](const CancelCheck& c) {
         std::vector<float> x = loud;
         return mokan::ReverseInPlace(x, c);
       }},
      {"the peak of both channels", kFrames,
       [](const CancelCheck& c) { return mokan::PeakOfStereo(loud, loud, c).has_value(); }},
      {"the reversed copy", kFrames, [](const CancelCheck& c) { return mokan::ReversedCopy(loud, c) != nullptr; }},
      {"resampling up", 2 * kFrames,
       [](const CancelCheck& c) { return !mokan::resampleLinear(loud.data(), kFrames, 48000.0, 96000.0, c).empty(); }},
      {"resampling down", kFrames,
       [](const CancelCheck& c) { return !mokan::resampleLinear(loud.data(), kFrames, 96000.0, 48000.0, c).empty(); }},
      {"the copy at the same rate", kFrames,
       [](const CancelCheck& c) { return !mokan::resampleLinear(loud.data(), kFrames, 48000.0, 48000.0, c).empty(); }},
      {"the check for numbers that are not finite", kFrames,
       [](const CancelCheck& c) { return mokan::allFiniteStereo(loud, loud, c); }},
      {"the silence trim searching silence", kFrames,
       [](const CancelCheck& c) {
         std::vector<float> l = silent;
         std::vector<float> r = silent;
         return mokan::trimTrailingSilenceStereo(l, r, 0.032f, 64, c);
       }},
  };
}

TEST(RenderCancelChecks, EveryLongPassAsksAtLeastOncePerPieceAndStopsAtTheFirstYes)
{
  for (const PassCase& pass : Passes())
  {
    SCOPED_TRACE(pass.name);
    int asked = 0;
    EXPECT_TRUE(pass.run(CancelCheck([&asked] {
      ++asked;
      return false;
    })));
    EXPECT_GE(static_cast<std::size_t>(asked), pass.framesOfWork / kFramesPerCancelCheck)
        << "more than " << kFramesPerCancelCheck << " frames between two questions";

    asked = 0;
    EXPECT_FALSE(pass.run(CancelCheck([&asked] { return ++asked >= 3; })));
    EXPECT_EQ(asked, 3) << "the pass goes on after it was told to stop";
  }
}

// The pieces add up to exactly the whole pass. (The signal functions' results
// are tested on their own; here the finite check and the silence trim find
// what they look for pieces away from the start or the end.)
TEST(RenderCancelChecks, PassesInPiecesGiveTheWholeResult)
{
  std::vector<float> ramp(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i)
    ramp[i] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
  ramp[kFrames / 3] = -0.75f;

  EXPECT_EQ(mokan::PeakOfStereo(ramp, std::vector<float>(3, 0.25f), CancelCheck{}), 0.75f);
  EXPECT_EQ(mokan::PeakOfStereo({}, {}, CancelCheck{}), 0.0f);

  const auto reversed = mokan::ReversedCopy(ramp, CancelCheck{});
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(*reversed, std::vector<float>(ramp.rbegin(), ramp.rend()));
  // In place, for an odd and an even length (the middle frame of an odd one
  // stays where it is).
  for (const std::size_t length : {kFrames, kFrames - 1})
  {
    std::vector<float> inPlace(ramp.begin(), ramp.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_TRUE(mokan::ReverseInPlace(inPlace, CancelCheck{}));
    EXPECT_EQ(inPlace, std::vector<float>(ramp.rend() - static_cast<std::ptrdiff_t>(length), ramp.rend()));
  }

  EXPECT_TRUE(mokan::allFiniteStereo(ramp, ramp, CancelCheck{}));
  std::vector<float> notFinite = ramp;
  notFinite[kFrames - 5] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(mokan::allFiniteStereo(ramp, notFinite, CancelCheck{}));

  // A loud frame two pieces before the end: the cut keeps it and 64 frames after it.
  std::vector<float> l(kFrames, 0.0f);
  std::vector<float> r(kFrames, 0.0f);
  const std::size_t loud = kFrames - 2 * kFramesPerCancelCheck - 10;
  r[loud] = 0.5f;
  ASSERT_TRUE(mokan::trimTrailingSilenceStereo(l, r, 0.032f, 64, CancelCheck{}));
  EXPECT_EQ(l.size(), loud + 1 + 64);
  EXPECT_EQ(r.size(), loud + 1 + 64);
}

} // namespace
