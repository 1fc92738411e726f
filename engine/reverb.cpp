#include "engine/reverb.h"

#include "engine/matrix_verb.h"

#include <algorithm>
#include <vector>

namespace mokan {

const char* AirwindowsReverbEngine::GetName() const
{
  return "AirwindowsMatrixVerb";
}

void AirwindowsReverbEngine::ProcessStereo(const float* inL, const float* inR, float* outL, float* outR,
                                           size_t numFrames, double sampleRate,
                                           const ReverbSettings& settings) const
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

  std::vector<float> wetL(numFrames, 0.0f);
  std::vector<float> wetR(numFrames, 0.0f);
  kernel.ProcessStereo(inL, inR, wetL.data(), wetR.data(), numFrames, MatrixVerbParamsForLush(lush));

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
