// The matrix reverb that gives the hit the tail the riser is made from.
#pragma once

#include "engine/cancel_check.h"

#include <cstddef>
#include <cstdint>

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
  // Asks cancelled every few thousand frames and stops as soon as it answers
  // true, leaving the outputs unfinished; the caller then discards them.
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

// Maps Lush onto the matrix reverb kernel's parameters, runs a fresh kernel
// over the whole buffer and mixes dry and wet. Lush 0 (or below, or NaN)
// copies the inputs; a sample rate of 1 Hz or less counts as 44 100 Hz.
// The engine holds no state, so one object may serve any number of calls
// and threads at once.
class AirwindowsReverbEngine final : public IReverbEngine
{
public:
  ~AirwindowsReverbEngine() override {}
  const char* GetName() const override;
  using IReverbEngine::ProcessStereo;
  void ProcessStereo(const float* inL, const float* inR, float* outL, float* outR, size_t numFrames,
                     double sampleRate, const ReverbSettings& settings,
                     const CancelCheck& cancelled) const override;
};

} // namespace mokan
