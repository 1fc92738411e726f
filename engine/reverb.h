// The matrix reverb that gives the hit the tail the riser is made from.
#pragma once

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
  virtual void ProcessStereo(const float* inL, const float* inR, float* outL, float* outR, size_t numFrames,
                             double sampleRate, const ReverbSettings& settings) const = 0;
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
  void ProcessStereo(const float* inL, const float* inR, float* outL, float* outR, size_t numFrames,
                     double sampleRate, const ReverbSettings& settings) const override;
};

} // namespace mokan
