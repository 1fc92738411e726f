#include "plugin/voices.h"

#include "engine/signal.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mokan {

namespace {

// What the host gets for one output sample: anything that is not a finite
// number (a damaged voice, or a sum beyond the float range) is silence.
double FiniteOrSilence(float sample)
{
  return std::isfinite(sample) ? static_cast<double>(sample) : 0.0;
}

// Frames both channels have.
int FrameCount(const std::vector<float>& left, const std::vector<float>& right)
{
  return static_cast<int>(std::min(left.size(), right.size()));
}

// Samples per stutter period at rate Hz: truncated, 1 below 2, and bounded so
// that a tiny rate cannot overflow the integer.
int StutterPeriod(double sampleRate, float rate)
{
  const double period = sampleRate / static_cast<double>(rate);
  const int frames = period >= static_cast<double>(INT_MAX / 2) ? INT_MAX / 2 : static_cast<int>(period);
  return frames < 2 ? 1 : frames;
}

// Gain of the stutter gate at one sample, before depth and smoothing: a
// ramp up over `ramp` samples, open, a ramp down ending at half the period,
// then closed until the period ends.
float StutterGateGain(int phase, int ramp, int half)
{
  if (phase < ramp)
    return static_cast<float>(phase) / static_cast<float>(ramp);
  if (phase < half - ramp)
    return 1.0f;
  if (phase < half)
    return static_cast<float>(half - phase) / static_cast<float>(ramp);
  return 0.0f;
}

// Moves a voice on by the frame just read: while a stop fades it out, the
// frame is scaled by the share of the fade still to go, and the voice ends
// (position -1) when the fade runs out.
inline void StepWithStopFade(float& left, float& right, int& position, int& fadeRemaining, float fadeLength)
{
  if (fadeRemaining > 0)
  {
    const float fade = static_cast<float>(fadeRemaining) / fadeLength;
    left *= fade;
    right *= fade;
    position = --fadeRemaining == 0 ? -1 : position + 1;
  }
  else
  {
    ++position;
  }
}

} // namespace

void Voices::ResetStopFade(double sampleRate)
{
  const int frames = static_cast<int>(sampleRate * 5.0 / 1000.0);
  mStopFadeFrames = frames < 2 ? 1 : frames;
}

void Voices::SetSampleRate(double sampleRate)
{
  if (sampleRate == mSampleRate)
    return;
  mSampleRate = sampleRate;
  UpdateGateTiming();
}

void Voices::SetGains(float riserGain, float hitGain, float masterGain)
{
  mRiserGain = riserGain;
  mHitGain = hitGain;
  mMasterGain = masterGain;
}

void Voices::SetSources(const RiserData* riser, const SampleData* hit, int regionStart, int regionEnd,
                        int edgeFadeFrames)
{
  mHitEdgeFadeFrames = edgeFadeFrames;
  mRiser = IsValidRiser(riser) ? riser : nullptr;
  mHit = IsValidSample(hit) ? hit : nullptr;
  mRiserFrames = mRiser != nullptr ? FrameCount(mRiser->left, mRiser->right) : 0;
  mHitStart = regionStart;
  mHitLength = regionEnd - regionStart;
  if (mHit != nullptr)
  {
    // Never read outside the hit, whatever region is committed.
    const int hitFrames = FrameCount(mHit->left, mHit->right);
    mHitLength = (regionStart < 0 || regionStart > hitFrames) ? 0 : std::min(mHitLength, hitFrames - regionStart);
  }
}

void Voices::SetPositions(int riserPos, int hitPos)
{
  mRiserPos = mRiser != nullptr ? riserPos : -1;
  mHitPos = mHit != nullptr ? hitPos : -1;
}

void Voices::SetStutterRate(float rate)
{
  if (rate == mStutterRate)
    return;
  mStutterRate = rate;
  UpdateGateTiming();
}

void Voices::UpdateGateTiming()
{
  mSmoothing = 1.0f / std::max(1.0f, static_cast<float>(2.0 * mSampleRate / 1000.0));
  if (!(mStutterRate > 0.0f))
    return; // the gate stays open; it has no period
  mStutterPeriod = StutterPeriod(mSampleRate, mStutterRate);
  // The ramps last an eighth of the period, at most 2 ms.
  const int twoMs = static_cast<int>(2.0 * mSampleRate / 1000.0);
  const int ramp = std::min(mStutterPeriod >> 3, twoMs);
  mStutterRamp = ramp < 2 ? 1 : ramp;
  mStutterHalf = mStutterPeriod >> 1;
}

void Voices::Start(int velocity)
{
  mVelocityGain = std::clamp(static_cast<float>(velocity) / 127.0f, 0.0f, 1.0f);
  mRiserFadeRemaining = 0;
  mHitFadeRemaining = 0;
  mStutterCounter = 0;
  mStutterGain = 1.0f;
  if (mRiser != nullptr)
  {
    mRiserPos = 0;
    mHitPos = -1;
    mRiserElapsed = 0;
    mHitStartOffset = std::max(0, mRiser->riserFrames - mRiser->crossfadeHalfFrames);
  }
  else if (mHit != nullptr)
  {
    mRiserPos = -1;
    mRiserElapsed = -1;
    mHitPos = 0;
  }
}

void Voices::Stop()
{
  // Before the first reset the fade length is still 0; a stop must end the
  // voices all the same.
  const int stopFade = std::max(1, mStopFadeFrames);
  if (mRiserPos >= 0)
    mRiserFadeRemaining = stopFade;
  if (mHitPos >= 0)
    mHitFadeRemaining = stopFade;
  mRiserElapsed = -1;
}

void Voices::Render(double* outLeft, double* outRight, int start, int end)
{
  // The loop works on local copies of the voices' state, written back at the
  // end, so the compiler keeps them in registers.
  const bool riserSet = mRiser != nullptr;
  const bool hitSet = mHit != nullptr;
  const float* riserLeft = riserSet ? mRiser->left.data() : nullptr;
  const float* riserRight = riserSet ? mRiser->right.data() : nullptr;
  // The hit's region; only read when it has frames inside the hit.
  const bool hitRegion = hitSet && mHitLength > 0;
  const float* hitLeft = hitRegion ? mHit->left.data() + mHitStart : nullptr;
  const float* hitRight = hitRegion ? mHit->right.data() + mHitStart : nullptr;
  const int riserFrames = mRiserFrames;
  const int hitLength = mHitLength;
  const int hitStartOffset = mHitStartOffset;
  const int hitEdgeFade = mHitEdgeFadeFrames;
  // Riser frames the fade-in spans; below 2 there is no fade-in.
  const int fadeInFrames =
      riserSet ? static_cast<int>(static_cast<float>(mRiser->riserFrames) * mFadeInFraction) : 0;
  const bool fadeIn = mFadeInFraction > 0.0f && fadeInFrames >= 2;
  const bool gated = mStutterDepth > 0.0f && mStutterRate > 0.0f;
  const float stopFadeLength = static_cast<float>(std::max(1, mStopFadeFrames));
  const float riserGain = mVelocityGain * mRiserGain;
  const float hitGain = mVelocityGain * mHitGain;

  int riserPos = mRiserPos;
  int hitPos = mHitPos;
  int riserElapsed = mRiserElapsed;
  int riserFadeRemaining = mRiserFadeRemaining;
  int hitFadeRemaining = mHitFadeRemaining;
  int stutterCounter = mStutterCounter;
  float stutterGain = mStutterGain;

  for (int s = start; s < end; ++s)
  {
    // The riser: fade-in, gate, velocity and volume, stop fade.
    float riserL = 0.0f;
    float riserR = 0.0f;
    if (riserSet && riserPos >= 0)
    {
      if (riserPos >= riserFrames)
      {
        riserPos = -1; // the riser has ended
      }
      else
      {
        float left = riserLeft[riserPos];
        float right = riserRight[riserPos];
        if (fadeIn && riserPos < fadeInFrames)
        {
          const float fade = static_cast<float>(riserPos) / static_cast<float>(fadeInFrames - 1);
          left *= fade;
          right *= fade;
        }
        float target = 1.0f;
        if (gated)
        {
          // The counter stays below the period; only a period shortened since
          // it last moved makes it wrap here.
          if (stutterCounter >= mStutterPeriod)
            stutterCounter %= mStutterPeriod;
          const float gate = StutterGateGain(stutterCounter, mStutterRamp, mStutterHalf);
          stutterCounter = stutterCounter + 1 == mStutterPeriod ? 0 : stutterCounter + 1;
          target = 1.0f - (1.0f - gate) * mStutterDepth;
        }
        stutterGain += (target - stutterGain) * mSmoothing;
        left = left * riserGain * stutterGain;
        right = right * riserGain * stutterGain;
        StepWithStopFade(left, right, riserPos, riserFadeRemaining, stopFadeLength);
        riserL = left;
        riserR = right;
      }
    }

    // The hit starts hitStartOffset samples after the riser's first sample.
    if (riserElapsed >= 0 && hitPos < 0)
    {
      if (riserElapsed >= hitStartOffset && hitSet && hitLength > 0)
        hitPos = 0;
      if (riserElapsed < INT_MAX)
        ++riserElapsed;
    }

    // The hit: velocity and volume, stop fade; no fade-in, no gate.
    float hitL = 0.0f;
    float hitR = 0.0f;
    if (hitPos >= 0 && hitSet)
    {
      if (hitPos >= hitLength)
      {
        riserElapsed = -1; // the hit has ended
        hitPos = -1;
      }
      else
      {
        // The edges of the region fade in and out here, exactly as if they
        // had been faded in the hit.
        float left = regionEdgeFadedSample(hitLeft[hitPos], hitPos, hitLength, hitEdgeFade) * hitGain;
        float right = regionEdgeFadedSample(hitRight[hitPos], hitPos, hitLength, hitEdgeFade) * hitGain;
        StepWithStopFade(left, right, hitPos, hitFadeRemaining, stopFadeLength);
        hitL = left;
        hitR = right;
      }
    }

    if (outLeft != nullptr)
      outLeft[s] = FiniteOrSilence((riserL + hitL) * mMasterGain);
    if (outRight != nullptr)
      outRight[s] = FiniteOrSilence((riserR + hitR) * mMasterGain);
  }

  mRiserPos = riserPos;
  mHitPos = hitPos;
  mRiserElapsed = riserElapsed;
  mRiserFadeRemaining = riserFadeRemaining;
  mHitFadeRemaining = hitFadeRemaining;
  mStutterCounter = stutterCounter;
  mStutterGain = stutterGain;
}

} // namespace mokan
