#include "engine/reverb.h"

#include "engine/matrix_verb.h"
#include "engine/parallel_pair.h"
#include "engine/reverb_input_feed.h"
#include "engine/reverb_modulation_feed.h"
#include "engine/stepped_sines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace mokan {

namespace {

// Frames the kernel runs between two questions whether the render is still
// wanted: about 2 ms of work at 48 kHz. Also the piece the dry/wet mix works
// on while it is still in the processor's cache.
constexpr size_t kFramesPerPiece = 4096;
// The kernel takes its modulation from a feed a smaller piece at a time.
constexpr size_t kModulationPiece = ReverbModulationFeed::kPieceFrames;
static_assert(kFramesPerPiece % kModulationPiece == 0, "a piece is made of whole modulation pieces");
// Reverbs shorter than this work their modulation out on the kernel's own
// thread: starting a thread would cost more than it saves.
constexpr size_t kMinFramesForModulationThread = 4 * kFramesPerPiece;
// Two channels and their two modulations; with more cores, each channel's
// input stage on a thread of its own as well, and its modulation on two
// threads where its sines come from the C library alone. Where they are
// rotated, one thread keeps about level with the kernel's four-frame steps;
// with a core for each, two keep ahead of it.
constexpr unsigned kCoresForModulationThreads = 4;
constexpr unsigned kCoresForMoreFeedThreads = 6;
constexpr unsigned kCoresForTwoModulationThreads = 8;

// Memory ranges [a, a + aCount) and [b, b + bCount) of floats overlap.
bool Overlap(const float* a, size_t aCount, const float* b, size_t bCount)
{
  const auto x = reinterpret_cast<std::uintptr_t>(a);
  const auto y = reinterpret_cast<std::uintptr_t>(b);
  return x < y + bCount * sizeof(float) && y < x + aCount * sizeof(float);
}

// Receives each finished piece of a channel's output: count frames that
// belong at frame offset of the output.
using PieceWriter = std::function<void(size_t offset, const float* piece, size_t count)>;

// How a reverb channel's work is spread over threads.
struct ChannelThreads
{
  int modulation = 0;       // threads working out the modulation (none: the kernel does)
  bool inputStage = false;  // a thread working out the input stage, beside the modulation's
};

// One channel of a reverb call: the input followed by tailFrames frames of
// silence, through a one-channel kernel and the dry/wet mix, a piece at a
// time, its modulation and input stage worked out on threads of their own
// where threads says so (else by the kernel itself). Each piece goes to
// write in order. Stops, leaving the output unfinished, once cancelled
// answers true.
void ReverbChannel(EMatrixVerbChannel channel, const float* in, size_t inFrames, size_t tailFrames,
                   const PieceWriter& write, double sampleRate, float lush, ChannelThreads threads,
                   const CancelCheck& cancelled)
{
  // A fresh kernel per call: every render starts from silence with the same
  // noise and modulation state, so equal inputs give bit-identical outputs.
  AirwindowsMatrixVerb kernel(channel);
  kernel.sampleRate = sampleRate > 1.0 ? sampleRate : 44100.0;
  const AirwindowsMatrixVerbParams params = MatrixVerbParamsForLush(lush);
  const MatrixVerbSetup setup = ComputeMatrixVerbSetup(params, kernel.sampleRate);
  const size_t total = inFrames + tailFrames;
  std::optional<ReverbModulationFeed> modulation;
  if (threads.modulation > 0 && total >= kMinFramesForModulationThread)
    modulation.emplace(channel, setup, total, threads.modulation);
  const bool fed = modulation.has_value() && modulation->HasThread();
  std::optional<ReverbInputFeed> inputStage;
  if (fed && threads.inputStage)
    inputStage.emplace(channel, setup, in, inFrames, total);
  const bool inputFed = inputStage.has_value() && inputStage->HasThread();
  // The kernel delivers the reverb alone; the dry signal falls to half at
  // full Lush while the reverb comes in at three times Lush.
  const float dryGain = 1.0f - 0.5f * lush;

  std::array<float, kFramesPerPiece> silence;
  std::array<float, kFramesPerPiece> wetPiece;
  // The kernel's state carries from one call to the next, so running it in
  // pieces gives exactly the output of one call over the whole buffer.
  for (size_t done = 0; done < total; done += kFramesPerPiece)
  {
    if (cancelled())
      return;
    const size_t count = std::min(kFramesPerPiece, total - done);
    const float* dry = InputOrSilence(in, inFrames, done, count, silence.data());
    for (size_t sub = 0; sub < count; sub += kModulationPiece)
    {
      const size_t subCount = std::min(kModulationPiece, count - sub);
      if (inputFed)
        kernel.ProcessChannelWithInputStage(inputStage->NextPiece(), wetPiece.data() + sub, subCount, params,
                                            modulation->NextPiece());
      else
        kernel.ProcessChannel(dry + sub, wetPiece.data() + sub, subCount, params,
                              fed ? modulation->NextPiece() : nullptr);
    }
    for (size_t i = 0; i < count; ++i)
      wetPiece[i] = dry[i] * dryGain + (wetPiece[i] * lush) * 3.0f;
    write(done, wetPiece.data(), count);
  }
}

// Both channels of a reverb call, each to its writer, on the threads threads
// allows.
void ReverbChannels(EReverbThreads threads, const float* inL, const float* inR, size_t inFrames, size_t tailFrames,
                    const PieceWriter& writeL, const PieceWriter& writeR, double sampleRate, float lush,
                    const CancelCheck& cancelled)
{
  const unsigned cores = std::thread::hardware_concurrency();
  ChannelThreads channelThreads;
  if (threads == EReverbThreads::kWithFeeds && cores >= kCoresForModulationThreads)
  {
    const bool more = cores >= kCoresForMoreFeedThreads;
    const bool two = cores >= kCoresForTwoModulationThreads || (more && !SteppedSines::HasFastPath());
    channelThreads.modulation = two ? 2 : 1;
    channelThreads.inputStage = more;
  }
  const auto left = [&] {
    ReverbChannel(EMatrixVerbChannel::kLeft, inL, inFrames, tailFrames, writeL, sampleRate, lush, channelThreads,
                  cancelled);
  };
  const auto right = [&] {
    ReverbChannel(EMatrixVerbChannel::kRight, inR, inFrames, tailFrames, writeR, sampleRate, lush, channelThreads,
                  cancelled);
  };
  if (threads != EReverbThreads::kOne)
  {
    RunPair(left, right);
  }
  else
  {
    left();
    right();
  }
}

} // namespace

const char* AirwindowsReverbEngine::GetName() const
{
  return "AirwindowsMatrixVerb";
}

void AirwindowsReverbEngine::ProcessStereo(const float* inL, const float* inR, float* outL, float* outR,
                                           size_t numFrames, double sampleRate, const ReverbSettings& settings,
                                           const CancelCheck& cancelled) const
{
  ProcessStereoWithTail(inL, inR, numFrames, 0, outL, outR, sampleRate, settings, cancelled);
}

void AirwindowsReverbEngine::ProcessStereoWithTail(const float* inL, const float* inR, size_t inFrames,
                                                   size_t tailFrames, float* outL, float* outR, double sampleRate,
                                                   const ReverbSettings& settings,
                                                   const CancelCheck& cancelled) const
{
  const size_t total = inFrames + tailFrames;
  if (total == 0 || !outL || !outR || (inFrames > 0 && (!inL || !inR)))
    return;

  const float lush = ClampReverbLush(settings.lush);
  if (lush == 0.0f)
  {
    if (outL != inL)
      std::copy_n(inL, inFrames, outL);
    if (outR != inR)
      std::copy_n(inR, inFrames, outR);
    std::fill_n(outL + inFrames, tailFrames, 0.0f);
    std::fill_n(outR + inFrames, tailFrames, 0.0f);
    return;
  }

  // Each channel writes its output piece by piece while it still reads its
  // input, and the two may run at once: outputs that share memory with any
  // input read from private copies of the inputs.
  std::vector<float> copyL;
  std::vector<float> copyR;
  if (Overlap(outL, total, inL, inFrames) || Overlap(outL, total, inR, inFrames) ||
      Overlap(outR, total, inL, inFrames) || Overlap(outR, total, inR, inFrames))
  {
    copyL.assign(inL, inL + inFrames);
    copyR.assign(inR, inR + inFrames);
    inL = copyL.data();
    inR = copyR.data();
  }

  const auto into = [](float* out) {
    return [out](size_t offset, const float* piece, size_t count) { std::copy_n(piece, count, out + offset); };
  };
  ReverbChannels(mThreads, inL, inR, inFrames, tailFrames, into(outL), into(outR), sampleRate, lush, cancelled);
}

void AirwindowsReverbEngine::ProcessStereoWithTail(const float* inL, const float* inR, size_t inFrames,
                                                   size_t tailFrames, std::vector<float>& outL,
                                                   std::vector<float>& outR, double sampleRate,
                                                   const ReverbSettings& settings,
                                                   const CancelCheck& cancelled) const
{
  outL.clear();
  outR.clear();
  const size_t total = inFrames + tailFrames;
  if (total == 0 || (inFrames > 0 && (!inL || !inR)))
    return;
  outL.reserve(total);
  outR.reserve(total);

  const float lush = ClampReverbLush(settings.lush);
  if (lush == 0.0f)
  {
    outL.assign(inL, inL + inFrames);
    outR.assign(inR, inR + inFrames);
    outL.resize(total, 0.0f);
    outR.resize(total, 0.0f);
    return;
  }

  const auto appendTo = [](std::vector<float>& out) {
    return [&out](size_t, const float* piece, size_t count) { out.insert(out.end(), piece, piece + count); };
  };
  ReverbChannels(mThreads, inL, inR, inFrames, tailFrames, appendTo(outL), appendTo(outR), sampleRate, lush,
                 cancelled);
}

} // namespace mokan
