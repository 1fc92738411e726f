// The matrix reverb against the step-by-step reference model, bit for bit.
//
// The matrix lines are 1 400 to 5 100 frames long at these settings, so the
// first few hundred frames hold little more than the dither; 12 000 frames let
// the feedback go round the matrix at least twice, which makes any change to
// a line's feed, a constant, the modulation, the filters or the dither show.
// A third signal is so faint that its samples straddle the level below which
// the kernel replaces its input by noise, which pins that level too.
#include "engine/matrix_verb.h"
#include "engine/reverb.h"
#include "tests/engine/reference_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

namespace ref = mokan::reference;

constexpr size_t kFrames = 12000;

ref::Stereo Impulse()
{
  ref::Stereo s{std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)};
  s.left[0] = 1.0f;
  s.right[0] = -0.5f;
  return s;
}

// Different white noise on each channel, over the whole buffer.
ref::Stereo Noise()
{
  ref::Stereo s{std::vector<float>(kFrames), std::vector<float>(kFrames)};
  uint32_t state = 2024;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return 0.5f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
  };
  for (size_t i = 0; i < kFrames; ++i)
  {
    s.left[i] = next();
    s.right[i] = next();
  }
  return s;
}

// Noise that fades from 1e-19 to 1e-27 over the buffer: some samples lie on
// either side of the 1.18e-23 below which the kernel takes its noise instead,
// and the reverb of earlier samples stays faint enough for either choice to show.
ref::Stereo Faint()
{
  ref::Stereo s = Noise();
  for (size_t i = 0; i < kFrames; ++i)
  {
    const float level = 2.0f * std::pow(10.0f, -19.0f - 8.0f * static_cast<float>(i) / kFrames);
    s.left[i] *= level;
    s.right[i] *= level;
  }
  return s;
}

bool SameBits(float a, float b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Fails with the first differing frame of each channel and the number of differing frames.
void ExpectBitIdentical(const ref::Stereo& actual, const ref::Stereo& expected)
{
  ASSERT_EQ(actual.left.size(), expected.left.size());
  ASSERT_EQ(actual.right.size(), expected.right.size());
  for (const auto& [name, a, e] : {std::tuple{"left", &actual.left, &expected.left},
                                   std::tuple{"right", &actual.right, &expected.right}})
  {
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < a->size(); ++i)
      if (!SameBits((*a)[i], (*e)[i]) && differing++ == 0)
        first = i;
    EXPECT_EQ(differing, 0u) << name << " channel, first at frame " << first << ": " << (*a)[first]
                             << " instead of " << (*e)[first];
  }
}

TEST(ReverbReferenceTest, EngineMatchesTheReferenceForImpulseAndNoise)
{
  const mokan::AirwindowsReverbEngine engine;
  for (const double rate : {44100.0, 48000.0})
    for (const float lush : {0.15f, 0.4f, 1.0f})
      for (const auto& [signalName, in] :
           {std::pair{"impulse", Impulse()}, std::pair{"noise", Noise()}, std::pair{"faint noise", Faint()}})
      {
        SCOPED_TRACE(testing::Message() << signalName << " at " << rate << " Hz, Lush " << lush);
        ref::Stereo out{std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)};
        engine.ProcessStereo(in.left.data(), in.right.data(), out.left.data(), out.right.data(), kFrames, rate,
                             mokan::ReverbSettings{lush});
        ExpectBitIdentical(out, ref::Reverb(in, rate, lush));
      }
}

// The engine leaves the predelay, the cross-modulation, the vibrato and the
// kernel's dry share unused; the kernel itself must get them right too.
TEST(ReverbReferenceTest, KernelWithEveryControlInUseMatchesTheReference)
{
  struct Case
  {
    const char* name;
    ref::MatrixVerbControls controls;
  };
  const Case cases[] = {
    {"predelay, negative cross-modulation, vibrato, dry share", {0.6f, 0.3f, 0.7f, 0.6f, 0.5f, 0.2f, 0.05f, 0.7f}},
    {"positive cross-modulation, full room", {0.9f, 0.0f, 0.2f, 0.3f, 1.0f, 0.9f, 0.0f, 0.9f}},
    // The shortest lines and the farthest modulated reads: the closest the
    // reads of a block of frames come to what the block writes.
    {"deepest and fastest vibrato, smallest room", {0.5f, 0.1f, 1.0f, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases)
    for (const auto& [signalName, in] : {std::pair{"impulse", Impulse()}, std::pair{"noise", Noise()}})
    {
      SCOPED_TRACE(testing::Message() << c.name << ", " << signalName);
      const ref::MatrixVerbControls& k = c.controls;
      mokan::AirwindowsMatrixVerb kernel;
      kernel.sampleRate = 48000.0;
      ref::Stereo out{std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)};
      kernel.ProcessStereo(in.left.data(), in.right.data(), out.left.data(), out.right.data(), kFrames,
                           {k.filter, k.damping, k.speed, k.vibrato, k.roomSize, k.flavor, k.predelay, k.wet});
      ExpectBitIdentical(out, ref::MatrixVerb(in, 48000.0, k));
    }
}

} // namespace
