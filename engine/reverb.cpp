#include "engine/reverb.h"

#include "engine/matrix_verb.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mokan {

namespace {

// Frames the kernel runs between two questions whether the render is still
// wanted: about 2 ms of work at 48 kHz.
constexpr size_t kFramesBetweenCancelChecks = 4096;

bool Overlap(const float* a, const float* b, size_t n)
{
  const auto x = reinterpret_cast<std::uintptr_t>(a);
  const auto y = reinterpret_cast<std::uintptr_t>(b);
  const std::uintptr_t bytes = n * sizeof(float);
  return x < y + bytes && y < x + bytes;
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
  if (numFrames == 0 || !inL || !inR || !outL || !outR)
    return;

  const float lush = ClampReverbLush(settings.lush);
  if (lush == 0.0f)
  {
    if (outL != inL)
      std::copy_n(inL, numFrames, outL);
    if (outR != inR)
      std::copy_n(inR, numFrames, outR);
    return;
  }

  // A fresh kernel per call: every render starts from silence with the same
  // noise and modulation state, so equal inputs give bit-identical outputs.
  AirwindowsMatrixVerb kernel;
  kernel.sampleRate = sampleRate > 1.0 ? sampleRate : 44100.0;

  // The reverb goes straight into the outputs and is mixed there, unless
  // they share memory with the inputs, whose dry signal the mix still needs.
  std::vector<float> wetBufferL;
  std::vector<float> wetBufferR;
  float* wetL = outL;
  float* wetR = outR;
  if (Overlap(outL, inL, numFrames) || Overlap(outL, inR, numFrames) || Overlap(outR, inL, numFrames) ||
      Overlap(outR, inR, numFrames))
  {
    wetBufferL.assign(numFrames, 0.0f);
    wetBufferR.assign(numFrames, 0.0f);
    wetL = wetBufferL.data();
    wetR = wetBufferR.data();
  }

  // The kernel's state carries from one call to the next, so running it in
  // pieces gives exactly the output of one call over the whole buffer.
  const AirwindowsMatrixVerbParams params = MatrixVerbParamsForLush(lush);
  for (size_t done = 0; done < numFrames; done += kFramesBetweenCancelChecks)
  {
    if (cancelled())
      return;
    const size_t count = std::min(kFramesBetweenCancelChecks, numFrames - done);
    kernel.ProcessStereo(inL + done, inR + done, wetL + done, wetR + done, count, params);
  }

  // The kernel delivers the reverb alone; the dry signal falls to half at full
  // Lush while the reverb comes in at three times Lush.
  const float dryGain = 1.0f - 0.5f * lush;
  for (size_t i = 0; i < numFrames; ++i)
  {
    outL[i] = inL[i] * dryGain + (wetL[i] * lush) * 3.0f;
    outR[i] = inR[i] * dryGain + (wetR[i] * lush) * 3.0f;
  }
}

} // namespace mokan
