// Time-stretch on Rubber Band's offline R3 engine, wrapped so that the output
// length is exact and the output starts where the input starts.
//
// The library alone does not deliver that everywhere: it returns nothing for
// inputs of a few frames, falls short of the requested length at ratios above
// about 30, and stops delivering output past about 65 536 frames when the whole
// input is handed over in one call; and some compression ratios of its full
// (High) analysis read past its own buffers. The wrapper therefore splits the
// stretch into passes whose ratios the library handles (stretch_passes.cpp
// holds the measured limits), pads short inputs, feeds fixed blocks, collects
// output as it goes and cuts or zero-fills the result to the exact length.
#include "engine/stretch.h"

#include "engine/background_release.h"
#include "engine/stretch_options.h"
#include "engine/signal.h"
#include "engine/stretch_passes.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace mokan {
namespace {

using RubberBand::RubberBandStretcher;

constexpr std::size_t kBlockFrames = 1024;         // frames per process() call
constexpr std::size_t kMinPassInputFrames = 4096;  // shorter inputs are zero-padded to this
constexpr double kCopyTolerance = 1e-6;

// Rubber Band writes diagnostics to stderr unless given a logger; this one
// drops them, so a render never prints.
struct QuietLogger final : RubberBandStretcher::Logger
{
  void log(const char*) override {}
  void log(const char*, double) override {}
  void log(const char*, double, double) override {}
};

struct StereoBuffer
{
  std::vector<float> left;
  std::vector<float> right;
};

// Stretches inL/inR to exactly targetFrames frames with one offline
// stretcher. False, with out unfinished, when cancelled.
bool stretchPass(const std::vector<float>& inL, const std::vector<float>& inR, int targetFrames, std::size_t rate,
                 RubberBandStretcher::Options options, const CancelCheck& cancelled, StereoBuffer& out)
{
  const std::size_t inFrames = inL.size();
  const std::size_t target = static_cast<std::size_t>(targetFrames);
  const double passRatio = static_cast<double>(targetFrames) / static_cast<double>(inFrames);

  // Zeros after a short input give the engine enough signal to produce output
  // at all; only the first targetFrames frames of the result are kept. A
  // long input is fed as it is.
  const std::size_t paddedFrames = std::max(inFrames, kMinPassInputFrames);
  std::vector<float> padL;
  std::vector<float> padR;
  const float* input[2] = {inL.data(), inR.data()};
  if (paddedFrames > inFrames)
  {
    padL.reserve(paddedFrames);
    padR.reserve(paddedFrames);
    padL.assign(inL.begin(), inL.end());
    padR.assign(inR.begin(), inR.end());
    padL.resize(paddedFrames, 0.0f);
    padR.resize(paddedFrames, 0.0f);
    input[0] = padL.data();
    input[1] = padR.data();
  }
  if (cancelled())
    return false;

  RubberBandStretcher stretcher(rate, 2, std::make_shared<QuietLogger>(), options, passRatio, 1.0);
  stretcher.setExpectedInputDuration(paddedFrames);
  stretcher.setMaxProcessSize(kBlockFrames);
  stretcher.study(input, paddedFrames, true);

  // The output is sized once, for exactly the target, and every frame is
  // copied in once from a small block that stays in the processor's cache:
  // its fresh memory is first touched a block at a time, between the
  // cancellation checks, and never filled before it is written.
  out.left.clear();
  out.right.clear();
  out.left.reserve(target);
  out.right.reserve(target);
  std::array<float, kBlockFrames> blockL;
  std::array<float, kBlockFrames> blockR;
  std::size_t fed = 0;

  const auto collect = [&] {
    int available = 0;
    while (out.left.size() < target && (available = stretcher.available()) > 0)
    {
      const std::size_t wanted =
          std::min({static_cast<std::size_t>(available), target - out.left.size(), kBlockFrames});
      float* const output[2] = {blockL.data(), blockR.data()};
      const std::size_t retrieved = stretcher.retrieve(output, wanted);
      if (retrieved == 0)
        break;
      out.left.insert(out.left.end(), blockL.begin(), blockL.begin() + static_cast<std::ptrdiff_t>(retrieved));
      out.right.insert(out.right.end(), blockR.begin(), blockR.begin() + static_cast<std::ptrdiff_t>(retrieved));
    }
  };

  // Without worker threads the engine does all its work inside process(), so
  // once the final block is in, everything it will ever deliver is available.
  // Feeding stops as soon as the target is reached (a padded tiny input costs
  // only its target); a shortfall stays silent.
  while (fed < paddedFrames && out.left.size() < target)
  {
    if (cancelled())
      return false;
    const std::size_t len = std::min(kBlockFrames, paddedFrames - fed);
    const float* const block[2] = {input[0] + fed, input[1] + fed};
    stretcher.process(block, len, fed + len == paddedFrames);
    fed += len;
    collect();
  }
  out.left.resize(target, 0.0f);
  out.right.resize(target, 0.0f);
  return true;
}

} // namespace

void stretchBufferStereo(const std::vector<float>& inL, const std::vector<float>& inR, double ratio,
                         std::vector<float>& outL, std::vector<float>& outR, double sampleRate,
                         EStretchQuality quality, const CancelCheck& cancelled)
{
  // A NaN or infinity would make the library print to stderr and spread
  // through its whole output.
  if (inL.empty() || inR.empty() || !(ratio > 0.0) || inL.size() != inR.size() ||
      inL.size() > static_cast<std::size_t>(INT_MAX) || !allFiniteStereo(inL, inR, cancelled))
  {
    outL.clear();
    outR.clear();
    return;
  }

  try
  {
    if (std::fabs(ratio - 1.0) < kCopyTolerance)
    {
      outL = inL;
      outR = inR;
      return;
    }

    const int inFrames = static_cast<int>(inL.size());
    const double exactFrames = inFrames * ratio;
    if (!(exactFrames < static_cast<double>(INT_MAX)))
    {
      // Not representable as a frame count (or an infinite ratio).
      outL.clear();
      outR.clear();
      return;
    }
    const int outFrames = std::max(1, static_cast<int>(std::lround(exactFrames)));

    // Offline mode compensates the engine's start-up delay itself, so output
    // frame 0 is input frame 0 with nothing added before the input and no
    // output frames dropped.
    const std::size_t rate = RubberBandSampleRate(sampleRate);
    const RubberBandStretcher::Options options = RubberBandOptionsForQuality(quality);
    // The first pass reads the input itself; each later one the output of
    // the pass before it.
    StereoBuffer signal;
    for (const int target : PlanStretchPasses(inFrames, outFrames, quality))
    {
      const bool first = signal.left.empty();
      StereoBuffer passOut;
      if (!stretchPass(first ? inL : signal.left, first ? inR : signal.right, target, rate, options, cancelled,
                       passOut))
      {
        // Whoever stopped the stretch may be waiting for it: the partial
        // output, up to hundreds of megabytes, is freed in the background.
        for (std::vector<float>* buffer : {&passOut.left, &passOut.right, &signal.left, &signal.right})
          ReleaseInBackground(*buffer);
        outL.clear();
        outR.clear();
        return;
      }
      signal = std::move(passOut);
    }
    outL = std::move(signal.left);
    outR = std::move(signal.right);
  }
  catch (const std::exception&)
  {
    // Out of memory, or a failure inside the library: no result.
    outL.clear();
    outR.clear();
  }
}

} // namespace mokan
