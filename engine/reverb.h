// The matrix reverb that gives the hit the tail the riser is made from.
#pragma once

#include "engine/cancel_check.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mokan {

struct ReverbSettings
{
  float lush = 0.0f; // 0..1; values outside are clamped
};

// A reverb held and deleted through this interface by the rendering pipeline.
class IReverbEngine
{
public:
  virtual ~IReverbEngine() = default;
  virtual const char* GetName() const = 0;
  // Reads numFrames frames of each input and writes as many to each output.
  // Asks cancelled every few thousand frames (from each channel's thread,
  // possibly at once) and stops as soon as it answers true, leaving the
  // outputs unfinished; the caller then discards them.
  virtual void ProcessStereo(const float* inL, const float* inR, float* outL, float* outR, size_t numFrames,
                             double sampleRate, const ReverbSettings& settings,
                             const CancelCheck& cancelled) const = 0;
  // The same, never cancelled.
  void ProcessStereo(const float* inL, const float* inR, float* outL, float* outR, size_t numFrames,
                     double sampleRate, const ReverbSettings& settings) const
  {
    ProcessStereo(inL, inR, outL, outR, numFrames, sampleRate, settings, CancelCheck{});
  }
};

// How many threads one reverb call may use.
enum class EReverbThreads
{
  kOne, // both channels on the calling thread
  kTwo, // the right channel on a thread of its own, where the machine has more than one core
  kWithFeeds // as kTwo, and each channel's modulation on a thread of its own where it has four cores or
             // more; from six, each channel's input stage on one more, and the modulation on two where
             // its sines come from the C library alone
};

// Maps Lush onto the matrix reverb kernel's parameters, runs a fresh kernel
// over the whole buffer and mixes dry and wet. Lush 0 (or below, or NaN)
// copies the inputs; a sample rate of 1 Hz or less counts as 44 100 Hz.
// The engine holds no state, so one object may serve any number of calls
// and threads at once.
//
// The kernel keeps every piece of state per channel, so left and right are
// rendered by two one-channel kernels, by default on two threads, each with
// its modulation worked out beside it on threads of its own; the result is
// bit for bit that of one thread.
class AirwindowsReverbEngine final : public IReverbEngine
{
public:
  explicit AirwindowsReverbEngine(EReverbThreads threads = EReverbThreads::kWithFeeds) : mThreads(threads) {}
  ~AirwindowsReverbEngine() override {}
  const char* GetName() const override;
  using IReverbEngine::ProcessStereo;
  void ProcessStereo(const float* inL, const float* inR, float* outL, float* outR, size_t numFrames,
                     double sampleRate, const ReverbSettings& settings,
                     const CancelCheck& cancelled) const override;

  // The reverb of inFrames input frames followed by tailFrames frames of
  // silence, without the caller having to make the silence: each output
  // receives inFrames + tailFrames frames, exactly what ProcessStereo gives
  // for the input with the zeros appended. Cancelled as ProcessStereo.
  void ProcessStereoWithTail(const float* inL, const float* inR, size_t inFrames, size_t tailFrames, float* outL,
                             float* outR, double sampleRate, const ReverbSettings& settings,
                             const CancelCheck& cancelled) const;

  // The same into two vectors, emptied first and sized once: the reverb
  // appends each finished piece, so no frame is filled before it is written
  // and the first touches of fresh memory are spread over the run. Once
  // cancelled, the outputs hold fewer frames. The inputs must not lie in the
  // output vectors.
  void ProcessStereoWithTail(const float* inL, const float* inR, size_t inFrames, size_t tailFrames,
                             std::vector<float>& outL, std::vector<float>& outR, double sampleRate,
                             const ReverbSettings& settings, const CancelCheck& cancelled) const;

private:
  const EReverbThreads mThreads;
};

} // namespace mokan
