/*
 * Checks the reverb engine and its matrix kernel by their properties rather than against a model:
 * how Lush, parameters and the sample rate are clamped, the setup numbers for given Lush values,
 * the dry/wet mix formula, stability at low rates, repeatability, in-place and concurrent use, the
 * predelay and state carried between calls. Small helpers build stereo test signals, run either a
 * freshly built engine or a freshly built kernel over them, compare results bit for bit and sum
 * energy over frame ranges. Each helper run starts from a new object, so two runs over the same
 * input are directly comparable.
 */
#include "engine/matrix_verb.h"
#include "engine/reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using mokan::AirwindowsMatrixVerb;
using mokan::AirwindowsMatrixVerbParams;
using mokan::AirwindowsReverbEngine;
using mokan::MatrixVerbSetup;

// Two channels of equal length; every helper here builds both at the same size, and the
// comparisons rely on that.
struct Stereo
{
  std::vector<float> left;
  std::vector<float> right;
};

Stereo Silence(size_t frames)
{
  return {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
}

// A short decaying noise burst followed by silence; left and right differ.
Stereo NoiseBurst(size_t frames)
{
  Stereo s = Silence(frames);
  uint32_t state = 12345;
  // Burst of 4410 frames, a tenth of a second at 44100 Hz; buffers shorter than that are noise all
  // the way through (16 frames in the zero-frame test).
  const size_t burst = std::min<size_t>(frames, 4410);
  for (size_t i = 0; i < burst; ++i)
  {
    // state >> 8 keeps 24 bits (0..16777215); dividing by 16777216 gives [0, 1), and * 2 - 1 gives
    // [-1, 1), so each sample lies below 0.8 in magnitude.
    state = state * 1664525u + 1013904223u;
    const float a = static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
    state = state * 1664525u + 1013904223u;
    const float b = static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
    // Linear fade from 1 at frame 0 down to 1/4410 at the last burst frame, so the burst ends
    // quietly instead of with a step.
    const float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(burst);
    s.left[i] = 0.8f * a * envelope;
    s.right[i] = 0.8f * b * envelope;
  }
  return s;
}

Stereo Impulse(size_t frames)
{
  Stereo s = Silence(frames);
  s.left[0] = 1.0f;
  s.right[0] = 1.0f;
  return s;
}

// A new engine per call with zeroed outputs, so results never depend on an earlier run.
Stereo RunEngine(const Stereo& in, float lush, double sampleRate)
{
  const AirwindowsReverbEngine engine;
  Stereo out = Silence(in.left.size());
  engine.ProcessStereo(in.left.data(), in.right.data(), out.left.data(), out.right.data(), in.left.size(),
                       sampleRate, mokan::ReverbSettings{lush});
  return out;
}

Stereo RunKernel(const Stereo& in, const AirwindowsMatrixVerbParams& params, double sampleRate)
{
  // The rate has to be set before ProcessStereo, since the kernel is built without one.
  AirwindowsMatrixVerb kernel;
  kernel.sampleRate = sampleRate;
  Stereo out = Silence(in.left.size());
  kernel.ProcessStereo(in.left.data(), in.right.data(), out.left.data(), out.right.data(), in.left.size(),
                       params);
  return out;
}

// Bit-for-bit comparison, so that -0.0 against 0.0 and NaN payloads count as differences.
bool BitIdentical(const std::vector<float>& a, const std::vector<float>& b)
{
  // The size check comes first, so memcmp never reads past the shorter vector; two empty vectors
  // count as identical.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

bool BitIdentical(const Stereo& a, const Stereo& b)
{
  return BitIdentical(a.left, b.left) && BitIdentical(a.right, b.right);
}

// Sum of squares over [begin, end) in double; the caller must keep end within the vector.
double Energy(const std::vector<float>& x, size_t begin, size_t end)
{
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i)
    sum += static_cast<double>(x[i]) * x[i];
  return sum;
}

TEST(ReverbEngineTest, NameIsAirwindowsMatrixVerb)
{
  const AirwindowsReverbEngine engine;
  const mokan::IReverbEngine& asInterface = engine;
  EXPECT_STREQ(asInterface.GetName(), "AirwindowsMatrixVerb");
}

TEST(ReverbEngineTest, LushZeroOrBelowCopiesTheInput)
{
  const Stereo in = NoiseBurst(8000);
  // Negative zero, negative infinity and NaN all take the copy path along with zero, so NaN counts
  // as "zero or below".
  for (float lush : {0.0f, -0.0f, -0.5f, -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN()})
  {
    SCOPED_TRACE(lush);
    EXPECT_TRUE(BitIdentical(RunEngine(in, lush, 44100.0), in));
  }
}

TEST(ReverbEngineTest, LushAboveOneBehavesAsOne)
{
  const Stereo in = NoiseBurst(20000);
  const Stereo atOne = RunEngine(in, 1.0f, 44100.0);
  // Without this, a copy at Lush 1 would make the next two checks pass trivially.
  ASSERT_FALSE(BitIdentical(atOne, in));
  EXPECT_TRUE(BitIdentical(RunEngine(in, 2.0f, 44100.0), atOne));
  EXPECT_TRUE(BitIdentical(RunEngine(in, std::numeric_limits<float>::infinity(), 44100.0), atOne));
}

TEST(ReverbSetupTest, LushPointFourAt44100)
{
  const MatrixVerbSetup s = mokan::ComputeMatrixVerbSetup(mokan::MatrixVerbParamsForLush(0.4f), 44100.0);
  // freq is normalised by the rate, so multiplying by 44100 gives the cutoff in Hz.
  EXPECT_NEAR(s.freq * 44100.0, 8542.0, 0.5);
  EXPECT_NEAR(s.size, 45.04, 0.005);
  // Lengths fall from line A to line L; here and at Lush 1 (5115 / 64.76 and 2007 / 64.76) they
  // are about 79 and 31 times size, so the lines scale with size.
  const std::array<int32_t, 12> expectedLengths{3558, 3288, 3198, 3017, 2747, 2657,
                                                2387, 2117, 1936, 1846, 1666, 1396};
  for (int line = mokan::kLineA; line <= mokan::kLineL; ++line)
    EXPECT_EQ(s.lineLengths[line], expectedLengths[line]) << "line " << static_cast<char>('A' + line);
  EXPECT_NEAR(s.blend, 0.6397, 0.00005);
  EXPECT_NEAR(s.regen, 0.4930, 0.00005);
  // The engine's neutral flavor and zero predelay: no cross-modulation, no predelay line,
  // and the modulation depth comes from the fixed 0.027 alone.
  EXPECT_EQ(s.crossmod, 0.0);
  EXPECT_EQ(s.lineLengths[mokan::kLineM], 0);
  EXPECT_NEAR(s.vibDepth, 2.7, 1e-12);
}

TEST(ReverbSetupTest, LushOneAt44100)
{
  const MatrixVerbSetup s = mokan::ComputeMatrixVerbSetup(mokan::MatrixVerbParamsForLush(1.0f), 44100.0);
  EXPECT_NEAR(s.freq * 44100.0, 9730.0, 0.5);
  EXPECT_NEAR(s.size, 64.76, 0.005);
  EXPECT_EQ(s.lineLengths[mokan::kLineA], 5115);
  EXPECT_EQ(s.lineLengths[mokan::kLineL], 2007);
}

TEST(ReverbSetupTest, OutOfRangeParametersAreClamped)
{
  // Field order is filter, damping, speed, vibrato, room size, flavor, predelay, wet; the NaN
  // vibrato is expected to clamp to 0, the same as the negative fields.
  AirwindowsMatrixVerbParams wild{2.0f, -1.0f, 5.0f, std::numeric_limits<float>::quiet_NaN(),
                                  3.0f,  -2.0f, 9.0f, -0.5f};
  AirwindowsMatrixVerbParams clamped{1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
  const MatrixVerbSetup a = mokan::ComputeMatrixVerbSetup(wild, 48000.0);
  const MatrixVerbSetup b = mokan::ComputeMatrixVerbSetup(clamped, 48000.0);
  EXPECT_EQ(a.freq, b.freq);
  // A room size clamped to 1 gives the full size of 100.
  EXPECT_EQ(a.size, 100.0);
  EXPECT_EQ(a.lineLengths, b.lineLengths);
  EXPECT_EQ(a.regen, b.regen);
  EXPECT_EQ(a.vibSpeed, b.vibSpeed);
  EXPECT_EQ(a.vibDepth, b.vibDepth);
  EXPECT_EQ(a.wet, 0.0);
}

TEST(ReverbEngineTest, LushOneMixesHalfTheDryWithThreeTimesTheKernelOutput)
{
  const double rate = 48000.0;
  const Stereo in = NoiseBurst(30000);
  const Stereo wet = RunKernel(in, mokan::MatrixVerbParamsForLush(1.0f), rate);
  const Stereo out = RunEngine(in, 1.0f, rate);
  size_t mismatches = 0;
  for (size_t i = 0; i < in.left.size(); ++i)
  {
    // Compared with != on floats, so the engine must compute exactly this product sum with the
    // same rounding, not just something close.
    mismatches += out.left[i] != in.left[i] * 0.5f + wet.left[i] * 3.0f;
    mismatches += out.right[i] != in.right[i] * 0.5f + wet.right[i] * 3.0f;
  }
  EXPECT_EQ(mismatches, 0u);
  // The reverb itself is audible, not just noise.
  EXPECT_GT(Energy(wet.left, 10000, 30000), 1.0);
}

TEST(ReverbEngineTest, SilenceGivesTinyNoiseNotZeros)
{
  for (float lush : {0.4f, 1.0f})
  {
    SCOPED_TRACE(lush);
    const Stereo out = RunEngine(Silence(88200), lush, 44100.0);
    size_t nonZero = 0;
    float peak = 0.0f;
    for (const std::vector<float>* ch : {&out.left, &out.right})
      for (float x : *ch)
      {
        // The kernel adds faint noise of its own, so pure silence in still gives nonzero samples
        // out, but all of them stay below 0.001.
        nonZero += x != 0.0f;
        peak = std::max(peak, std::fabs(x));
      }
    EXPECT_LT(peak, 0.001f);
    EXPECT_GT(nonZero, 0u);
  }
}

TEST(ReverbEngineTest, SameInputGivesBitIdenticalOutput)
{
  const Stereo in = NoiseBurst(44100);
  const Stereo first = RunEngine(in, 0.4f, 44100.0);
  const Stereo second = RunEngine(in, 0.4f, 44100.0);
  EXPECT_TRUE(BitIdentical(first, second));
  // Shows the reverb actually changed the signal, so the equality above is not just two copies of
  // the input.
  EXPECT_FALSE(BitIdentical(first, in));
}

TEST(ReverbEngineTest, InPlaceProcessingGivesTheSameOutput)
{
  const Stereo in = NoiseBurst(20000);
  const Stereo expected = RunEngine(in, 0.5f, 48000.0);
  Stereo inPlace = in;
  const AirwindowsReverbEngine engine;
  // Input and output pointers are the same buffers here, so the engine reads frames from memory it
  // also writes.
  engine.ProcessStereo(inPlace.left.data(), inPlace.right.data(), inPlace.left.data(), inPlace.right.data(),
                       inPlace.left.size(), 48000.0, mokan::ReverbSettings{0.5f});
  EXPECT_TRUE(BitIdentical(inPlace.left, expected.left));
  EXPECT_TRUE(BitIdentical(inPlace.right, expected.right));
}

TEST(ReverbEngineTest, ZeroFramesLeavesOutputsUntouched)
{
  const AirwindowsReverbEngine engine;
  const Stereo in = NoiseBurst(16);
  // The sentinel values 7 and -7 show that no frame was written when the count is zero.
  std::vector<float> outL(16, 7.0f);
  std::vector<float> outR(16, -7.0f);
  engine.ProcessStereo(in.left.data(), in.right.data(), outL.data(), outR.data(), 0, 44100.0,
                       mokan::ReverbSettings{0.4f});
  EXPECT_TRUE(std::all_of(outL.begin(), outL.end(), [](float x) { return x == 7.0f; }));
  EXPECT_TRUE(std::all_of(outR.begin(), outR.end(), [](float x) { return x == -7.0f; }));
}

TEST(ReverbEngineTest, SampleRateOfOneOrLessCountsAs44100)
{
  const Stereo in = NoiseBurst(12000);
  const Stereo at44100 = RunEngine(in, 0.4f, 44100.0);
  // Proves the rate matters, otherwise the fallback checks below would pass even if the rate were
  // ignored.
  ASSERT_FALSE(BitIdentical(RunEngine(in, 0.4f, 48000.0), at44100)) << "the rate must reach the filters";
  // A rate of 1 or below, a negative rate and NaN all fall back to 44100 Hz.
  for (double rate : {1.0, 0.5, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()})
  {
    SCOPED_TRACE(rate);
    EXPECT_TRUE(BitIdentical(RunEngine(in, 0.4f, rate), at44100));
  }
}

// Between about 11 and 20 kHz the 1..10 kHz cutoff lies at or above Nyquist; the filters
// must stay stable there instead of running off to infinity.
TEST(ReverbEngineTest, LowSampleRatesStayFiniteAndBounded)
{
  const Stereo in = NoiseBurst(3 * 16000);
  for (double rate : {8000.0, 11025.0, 16000.0, 19000.0, 22050.0})
    for (float lush : {0.4f, 1.0f})
    {
      SCOPED_TRACE(testing::Message() << "rate " << rate << " lush " << lush);
      const Stereo out = RunEngine(in, lush, rate);
      for (const std::vector<float>* ch : {&out.left, &out.right})
        EXPECT_TRUE(std::all_of(ch->begin(), ch->end(), [](float x) { return std::fabs(x) < 10.0f; }));
      const MatrixVerbSetup s = mokan::ComputeMatrixVerbSetup(mokan::MatrixVerbParamsForLush(lush), rate);
      EXPECT_GT(s.freq, 0.0);
      // Below 0.5 means the normalised cutoff is below Nyquist even at 8000 Hz, where 1..10 kHz in
      // Hz would not be.
      EXPECT_LT(s.freq, 0.5);
    }
}

TEST(ReverbEngineTest, ImpulseLeavesAFiniteDecayingTail)
{
  const size_t halfSecond = 22050;
  // Twelve half-seconds, six seconds at 44100 Hz, for an impulse at Lush 0.4.
  const Stereo out = RunEngine(Impulse(12 * halfSecond), 0.4f, 44100.0);
  for (const std::vector<float>* ch : {&out.left, &out.right})
  {
    EXPECT_TRUE(std::all_of(ch->begin(), ch->end(), [](float x) { return std::isfinite(x); }));
    // Frame 0 holds the dry impulse; the rest of the first half-second is reverb.
    const double first = Energy(*ch, 1, halfSecond);
    const double second = Energy(*ch, halfSecond, 2 * halfSecond);
    const double last = Energy(*ch, 11 * halfSecond, 12 * halfSecond);
    EXPECT_GT(first, 0.01);
    EXPECT_LT(second, first);
    // The last half-second must carry less than half the energy of the second one, so the tail
    // keeps falling and does not settle at a level.
    EXPECT_LT(last, 0.5 * second);
  }
}

TEST(ReverbEngineTest, ConcurrentCallsOnOneEngineGiveIdenticalResults)
{
  const AirwindowsReverbEngine engine;
  const Stereo in = NoiseBurst(88200);
  // The expected result comes from a separate engine, so the two threads below share one object
  // that has not run before.
  const Stereo reference = RunEngine(in, 0.7f, 48000.0);

  std::vector<Stereo> results(2, Silence(in.left.size()));
  std::vector<std::thread> threads;
  for (Stereo& result : results)
    threads.emplace_back([&engine, &in, &result] {
      engine.ProcessStereo(in.left.data(), in.right.data(), result.left.data(), result.right.data(),
                           in.left.size(), 48000.0, mokan::ReverbSettings{0.7f});
    });
  for (std::thread& t : threads)
    t.join();

  for (const Stereo& result : results)
    EXPECT_TRUE(BitIdentical(result, reference));
}

// Index of the first frame whose magnitude exceeds the threshold in either channel.
size_t FirstArrival(const Stereo& s, float threshold)
{
  for (size_t i = 0; i < s.left.size(); ++i)
    if (std::fabs(s.left[i]) > threshold || std::fabs(s.right[i]) > threshold)
      return i;
  // Returns the buffer length when nothing exceeds the threshold; the test below treats that as a
  // failure.
  return s.left.size();
}

// expectedLength is the length in frames of predelay line M at predelay 1 for that flavor.
struct PredelayCase
{
  const char* name;
  float flavor;
  int32_t expectedLength;
};

// Lets gtest print the case by its name in failure messages instead of dumping raw bytes.
void PrintTo(const PredelayCase& c, std::ostream* os)
{
  *os << c.name;
}

class MatrixVerbPredelayTest : public ::testing::TestWithParam<PredelayCase> {};

TEST_P(MatrixVerbPredelayTest, DelaysTheReverbByThePredelayLength)
{
  const PredelayCase c = GetParam();
  // Predelay starts at 0 for the baseline run and is raised to 1 below, so the two runs differ
  // only in that control.
  AirwindowsMatrixVerbParams params{0.8f, 0.1f, 0.1f, 0.0f, 1.0f, c.flavor, 0.0f, 1.0f};
  const Stereo in = Impulse(16000);
  const Stereo withoutPredelay = RunKernel(in, params, 44100.0);
  params.predelay = 1.0f;
  EXPECT_EQ(mokan::ComputeMatrixVerbSetup(params, 44100.0).lineLengths[mokan::kLineM], c.expectedLength);

  const Stereo withPredelay = RunKernel(in, params, 44100.0);
  const size_t arrival = FirstArrival(withoutPredelay, 1e-4f);
  const size_t delayedArrival = FirstArrival(withPredelay, 1e-4f);
  ASSERT_LT(delayedArrival, in.left.size());
  // The line modulation moves the taps by up to about five samples, so the shift of the
  // first arrival matches the predelay length only to within that.
  EXPECT_NEAR(static_cast<double>(delayedArrival) - static_cast<double>(arrival), c.expectedLength, 8.0);
}

INSTANTIATE_TEST_SUITE_P(Flavors, MatrixVerbPredelayTest,
                         ::testing::Values(PredelayCase{"HalfFlavor", 0.5f, 2900},
                                           PredelayCase{"FlavorZero", 0.0f, 100},
                                           PredelayCase{"FullFlavor", 1.0f, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixVerbTest, StateCarriesOverBetweenCalls)
{
  const AirwindowsMatrixVerbParams params = mokan::MatrixVerbParamsForLush(0.6f);
  const Stereo in = NoiseBurst(10000);
  const Stereo whole = RunKernel(in, params, 44100.0);

  AirwindowsMatrixVerb kernel;
  kernel.sampleRate = 44100.0;
  Stereo pieces = Silence(in.left.size());
  // An uneven split at 3333 frames: the second call must pick up the kernel's lines and positions
  // exactly where the first one left them to match one whole call bit for bit.
  const size_t split = 3333;
  kernel.ProcessStereo(in.left.data(), in.right.data(), pieces.left.data(), pieces.right.data(), split, params);
  kernel.ProcessStereo(in.left.data() + split, in.right.data() + split, pieces.left.data() + split,
                       pieces.right.data() + split, in.left.size() - split, params);
  EXPECT_TRUE(BitIdentical(pieces, whole));
}

} // namespace
