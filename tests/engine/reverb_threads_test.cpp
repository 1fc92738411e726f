// The reverb split into its two channels: one-channel kernels, the channels on
// two threads, and the silent tail the reverb makes itself all give exactly
// the bits of the stereo kernel on one thread.
#include "engine/matrix_verb.h"
#include "engine/reverb.h"
#include "engine/reverb_input_feed.h"
#include "engine/reverb_modulation_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using mokan::AirwindowsMatrixVerb;
using mokan::AirwindowsMatrixVerbParams;
using mokan::AirwindowsReverbEngine;
using mokan::EMatrixVerbChannel;
using mokan::EReverbThreads;

struct Stereo
{
  std::vector<float> left;
  std::vector<float> right;
};

// A noise burst and a tone over the first `loud` frames, silence after;
// left and right different.
Stereo Hit(size_t frames, size_t loud)
{
  Stereo s{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
  uint32_t state = 99;
  for (size_t i = 0; i < loud && i < frames; ++i)
  {
    state = state * 1664525u + 1013904223u;
    const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    const float tone = static_cast<float>(i % 200) / 100.0f - 1.0f;
    s.left[i] = 0.5f * noise + 0.3f * tone;
    s.right[i] = -0.4f * noise + 0.2f * tone;
  }
  return s;
}

bool BitIdentical(const std::vector<float>& a, const std::vector<float>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

void ExpectBitIdentical(const Stereo& actual, const Stereo& expected)
{
  EXPECT_TRUE(BitIdentical(actual.left, expected.left)) << "left";
  EXPECT_TRUE(BitIdentical(actual.right, expected.right)) << "right";
}

// The engine's mix computed the plain way: the stereo kernel on this thread
// over the whole buffer, then dry and wet mixed frame by frame.
Stereo StereoKernelReverb(const Stereo& in, double rate, float lush)
{
  AirwindowsMatrixVerb kernel;
  kernel.sampleRate = rate;
  Stereo wet{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  kernel.ProcessStereo(in.left.data(), in.right.data(), wet.left.data(), wet.right.data(), in.left.size(),
                       mokan::MatrixVerbParamsForLush(lush));
  Stereo out = wet;
  for (size_t i = 0; i < in.left.size(); ++i)
  {
    out.left[i] = in.left[i] * (1.0f - 0.5f * lush) + (wet.left[i] * lush) * 3.0f;
    out.right[i] = in.right[i] * (1.0f - 0.5f * lush) + (wet.right[i] * lush) * 3.0f;
  }
  return out;
}

Stereo EngineReverb(const Stereo& in, double rate, float lush, EReverbThreads threads)
{
  const AirwindowsReverbEngine engine(threads);
  Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  engine.ProcessStereo(in.left.data(), in.right.data(), out.left.data(), out.right.data(), in.left.size(), rate,
                       mokan::ReverbSettings{lush});
  return out;
}

// Long enough for the feedback to go round the matrix many times, and not a
// whole number of the engine's 4096-frame pieces.
constexpr size_t kFrames = 30001;

TEST(ReverbThreads, TwoThreadsGiveTheBitsOfTheStereoKernelOnOneThread)
{
  const Stereo in = Hit(kFrames, 6000);
  for (const double rate : {44100.0, 96000.0})
  {
    for (const float lush : {0.15f, 0.4f, 1.0f})
    {
      SCOPED_TRACE(std::to_string(rate) + " Hz, Lush " + std::to_string(lush));
      const Stereo expected = StereoKernelReverb(in, rate, lush);
      ExpectBitIdentical(EngineReverb(in, rate, lush, EReverbThreads::kWithFeeds), expected);
      ExpectBitIdentical(EngineReverb(in, rate, lush, EReverbThreads::kTwo), expected);
      ExpectBitIdentical(EngineReverb(in, rate, lush, EReverbThreads::kOne), expected);
    }
  }
}

// Every control in use, the predelay and the cross-modulation of lines A and
// E included, and the input given in uneven pieces.
TEST(ReverbThreads, OneChannelKernelsMatchTheStereoKernelWithEveryControlInUse)
{
  const Stereo in = Hit(kFrames, 3000);
  for (const float flavor : {0.5f, 0.1f, 0.9f})
  {
    SCOPED_TRACE(flavor);
    const AirwindowsMatrixVerbParams params{0.6f, 0.3f, 0.7f, 0.4f, 0.8f, flavor, 0.5f, 0.7f};
    AirwindowsMatrixVerb stereo;
    AirwindowsMatrixVerb left(EMatrixVerbChannel::kLeft);
    AirwindowsMatrixVerb right(EMatrixVerbChannel::kRight);
    for (AirwindowsMatrixVerb* kernel : {&stereo, &left, &right})
      kernel->sampleRate = 48000.0;
    Stereo expected{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    Stereo actual = expected;
    stereo.ProcessStereo(in.left.data(), in.right.data(), expected.left.data(), expected.right.data(), kFrames,
                         params);
    for (size_t done = 0, piece = 1; done < kFrames; done += piece, piece = piece * 3 + 1)
    {
      const size_t count = std::min(piece, kFrames - done);
      left.ProcessChannel(in.left.data() + done, actual.left.data() + done, count, params);
      right.ProcessChannel(in.right.data() + done, actual.right.data() + done, count, params);
    }
    ExpectBitIdentical(actual, expected);
  }
}

// A kernel given its modulation from a MatrixVerbModulation of its channel,
// in pieces of any size, gives the bits of a kernel that works it out itself.
TEST(ReverbThreads, ModulationWorkedOutElsewhereGivesTheSameBits)
{
  const Stereo in = Hit(kFrames, 3000);
  const AirwindowsMatrixVerbParams params{0.6f, 0.3f, 0.7f, 0.4f, 0.8f, 0.2f, 0.5f, 0.7f};
  const mokan::MatrixVerbSetup setup = mokan::ComputeMatrixVerbSetup(params, 48000.0);
  for (const EMatrixVerbChannel channel : {EMatrixVerbChannel::kLeft, EMatrixVerbChannel::kRight})
  {
    const std::vector<float>& input = channel == EMatrixVerbChannel::kLeft ? in.left : in.right;
    AirwindowsMatrixVerb own(channel);
    AirwindowsMatrixVerb fed(channel);
    own.sampleRate = fed.sampleRate = 48000.0;
    mokan::MatrixVerbModulation modulation(channel);
    std::vector<float> expected(kFrames);
    std::vector<float> actual(kFrames);
    std::vector<double> offsets;
    own.ProcessChannel(input.data(), expected.data(), kFrames, params);
    for (size_t done = 0, piece = 1; done < kFrames; done += piece, piece = piece * 3 + 1)
    {
      const size_t count = std::min(piece, kFrames - done);
      offsets.resize(count * mokan::kNumMatrixLines);
      modulation.Advance(count, setup, offsets.data());
      fed.ProcessChannel(input.data() + done, actual.data() + done, count, params, offsets.data());
    }
    EXPECT_TRUE(BitIdentical(actual, expected)) << (channel == EMatrixVerbChannel::kLeft ? "left" : "right");
  }
}

// A kernel given its input stage and its modulation from the feeds, which
// work them out on threads of their own, gives the bits of a kernel that
// works both out itself: every control in use (the predelay included), the
// input ending inside a piece and silence after it, which the input feed
// makes itself.
TEST(ReverbThreads, InputStageAndModulationFromTheFeedsGiveTheSameBits)
{
  using mokan::ReverbInputFeed;
  constexpr size_t kPiece = ReverbInputFeed::kPieceFrames;
  static_assert(kPiece == mokan::ReverbModulationFeed::kPieceFrames);
  constexpr size_t kInput = 10 * kPiece + 300;
  constexpr size_t kTotal = 45 * kPiece + 17;
  const Stereo in = Hit(kInput, 5000);
  const AirwindowsMatrixVerbParams params{0.6f, 0.3f, 0.7f, 0.4f, 0.8f, 0.2f, 0.5f, 0.7f};
  const mokan::MatrixVerbSetup setup = mokan::ComputeMatrixVerbSetup(params, 48000.0);
  for (const EMatrixVerbChannel channel : {EMatrixVerbChannel::kLeft, EMatrixVerbChannel::kRight})
  {
    SCOPED_TRACE(channel == EMatrixVerbChannel::kLeft ? "left" : "right");
    const std::vector<float>& input = channel == EMatrixVerbChannel::kLeft ? in.left : in.right;
    std::vector<float> padded = input;
    padded.resize(kTotal, 0.0f);
    AirwindowsMatrixVerb own(channel);
    AirwindowsMatrixVerb fed(channel);
    own.sampleRate = fed.sampleRate = 48000.0;
    std::vector<float> expected(kTotal);
    own.ProcessChannel(padded.data(), expected.data(), kTotal, params);

    ReverbInputFeed inputStage(channel, setup, input.data(), kInput, kTotal);
    mokan::ReverbModulationFeed modulation(channel, setup, kTotal);
    ASSERT_TRUE(inputStage.HasThread());
    ASSERT_TRUE(modulation.HasThread());
    std::vector<float> actual(kTotal);
    for (size_t done = 0; done < kTotal; done += kPiece)
    {
      // A pause lets the feeds fill every slot and sleep.
      if (done == 2 * kPiece)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      fed.ProcessChannelWithInputStage(inputStage.NextPiece(), actual.data() + done, std::min(kPiece, kTotal - done),
                                       params, modulation.NextPiece());
    }
    EXPECT_TRUE(BitIdentical(actual, expected));
  }
}

// The feed works a channel's modulation out on one thread or on two taking
// turns piece by piece (each advancing its phases over the other's pieces
// without their sines): every piece holds the bits the kernel's own
// modulation gives, to the short last piece, also when the reader pauses
// long enough for the threads to fill every slot and go to sleep, again and
// again. A feed let go of before its last piece stops its threads.
TEST(ReverbThreads, ModulationFeedOnOneOrTwoThreadsGivesTheKernelsOwnOffsets)
{
  using mokan::ReverbModulationFeed;
  const AirwindowsMatrixVerbParams params{0.6f, 0.3f, 0.7f, 0.4f, 0.8f, 0.2f, 0.5f, 0.7f};
  const mokan::MatrixVerbSetup setup = mokan::ComputeMatrixVerbSetup(params, 48000.0);
  constexpr size_t kPiece = ReverbModulationFeed::kPieceFrames;
  constexpr int kAhead = ReverbModulationFeed::kPiecesAhead;
  constexpr size_t kTotal = (3 * kAhead + 5) * kPiece + 77;
  for (const int threads : {1, 2})
  {
    for (const EMatrixVerbChannel channel : {EMatrixVerbChannel::kLeft, EMatrixVerbChannel::kRight})
    {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + (channel == EMatrixVerbChannel::kLeft ? "left" : "right"));
      ReverbModulationFeed feed(channel, setup, kTotal, threads);
      ASSERT_TRUE(feed.HasThread());
      mokan::MatrixVerbModulation own(channel);
      std::vector<double> expected(kPiece * mokan::kNumMatrixLines);
      for (size_t done = 0; done < kTotal; done += kPiece)
      {
        // Pauses at pieces 1, kAhead + 3 and 2 kAhead + 5: the threads
        // fill the slots and sleep, each time at a different piece of the
        // wake-up cycle.
        if (done / kPiece % (kAhead + 2) == 1)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const size_t count = std::min(kPiece, kTotal - done);
        own.Advance(count, setup, expected.data());
        const double* actual = feed.NextPiece();
        ASSERT_EQ(std::memcmp(actual, expected.data(), count * mokan::kNumMatrixLines * sizeof(double)), 0)
            << "piece " << done / kPiece;
      }
    }
    // Three pieces taken of many: the threads wait for free slots and stop.
    ReverbModulationFeed unfinished(EMatrixVerbChannel::kLeft, setup, 400 * kPiece, threads);
    for (int piece = 0; piece < 3; ++piece)
      unfinished.NextPiece();
  }
}

// The reverb makes the silence after the input itself; the result is that of
// the input with the zeros appended, wherever the input ends among the pieces,
// whether it writes into given memory or appends to vectors (which may hold
// something already).
TEST(ReverbThreads, TheTailAfterTheInputIsTheReverbOfAppendedSilence)
{
  const AirwindowsReverbEngine engine;
  for (const size_t inFrames : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{10000}})
  {
    SCOPED_TRACE(inFrames);
    constexpr size_t kTail = 9000;
    const Stereo hit = Hit(inFrames, inFrames);
    Stereo padded = hit;
    padded.left.resize(inFrames + kTail, 0.0f);
    padded.right.resize(inFrames + kTail, 0.0f);
    for (const float lush : {0.0f, 0.4f})
    {
      const Stereo expected = EngineReverb(padded, 48000.0, lush, EReverbThreads::kOne);
      Stereo actual{std::vector<float>(inFrames + kTail, 7.0f), std::vector<float>(inFrames + kTail, 7.0f)};
      engine.ProcessStereoWithTail(hit.left.data(), hit.right.data(), inFrames, kTail, actual.left.data(),
                                   actual.right.data(), 48000.0, mokan::ReverbSettings{lush}, {});
      ExpectBitIdentical(actual, expected);
      Stereo appended{std::vector<float>(3, 7.0f), {}};
      engine.ProcessStereoWithTail(hit.left.data(), hit.right.data(), inFrames, kTail, appended.left,
                                   appended.right, 48000.0, mokan::ReverbSettings{lush}, {});
      ExpectBitIdentical(appended, expected);
    }
  }
}

// Outputs that are the other channel's input: the two channels must not read
// what the other has already written.
TEST(ReverbThreads, OutputsCrossingTheInputsGiveTheSameResult)
{
  const Stereo in = Hit(kFrames, 5000);
  const Stereo expected = StereoKernelReverb(in, 48000.0, 0.5f);
  Stereo crossed = in;
  const AirwindowsReverbEngine engine;
  engine.ProcessStereo(crossed.left.data(), crossed.right.data(), crossed.right.data(), crossed.left.data(),
                       kFrames, 48000.0, mokan::ReverbSettings{0.5f});
  EXPECT_TRUE(BitIdentical(crossed.right, expected.left));
  EXPECT_TRUE(BitIdentical(crossed.left, expected.right));
}

} // namespace
