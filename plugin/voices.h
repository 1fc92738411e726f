// The player's two voices, rendered sample by sample: the riser, faded in
// over the first part of its body and gated by the stutter, and the dry hit,
// which starts half a crossfade before the riser's body ends and overlaps the
// riser's tail. Both play with the velocity of their start and their own
// volume; a stop fades each out over 5 ms.
//
// Audio thread only (and the reset, while processing is stopped). The voices
// only look at the riser and the hit, from SetSources to ForgetSources: the
// player keeps both alive in between (one block). Nothing here allocates,
// locks or waits.
#pragma once

#include "engine/types.h"

namespace mokan {

class Voices
{
public:
  // At a reset: a stop fades over 5 ms at sampleRate, at least one sample
  // (before the first reset, over one sample).
  void ResetStopFade(double sampleRate);

  // ---- Once per block ----
  // The host's sample rate, which the stutter gate's timing follows.
  void SetSampleRate(double sampleRate);
  // Linear gains: the riser's and the hit's volume and the master volume.
  void SetGains(float riserGain, float hitGain, float masterGain);
  // The riser's fade-in, as a fraction of its body.
  void SetFadeIn(float fraction) { mFadeInFraction = fraction; }
  // What the voices play: riser, and the frames [regionStart, regionEnd) of
  // hit, cut to the hit's frames, with the region's edges faded in and out
  // over edgeFadeFrames as they are read (the hit itself is shared and never
  // changed). A riser or hit that is not valid (null included) is silent.
  void SetSources(const RiserData* riser, const SampleData* hit, int regionStart, int regionEnd,
                  int edgeFadeFrames = 0);
  // At the end of a block: the voices no longer look at riser or hit (the
  // positions stay for the next block's SetPositions).
  void ForgetSources() { SetSources(nullptr, nullptr, 0, 0); }
  // Where the voices stand: a frame of the riser and a frame of the hit's
  // region, -1 for a silent voice. A voice without valid data is silent.
  void SetPositions(int riserPos, int hitPos);
  int RiserPosition() const { return mRiserPos; }
  int HitPosition() const { return mHitPos; }

  // ---- At any sample of a block ----
  // The stutter gate: rate in Hz and depth 0..1; either at 0 leaves the gate
  // open. Its period is worked out here, when the rate changes.
  void SetStutterRate(float rate);
  void SetStutterDepth(float depth) { mStutterDepth = depth; }
  // A start (velocity 0..127): the riser from its first frame, its gate from
  // the start of a period, the hit at riserFrames - crossfadeHalfFrames
  // after it; running stop fades end and a playing hit is cut. With no valid
  // riser the hit plays alone from the start of its region; with neither,
  // the positions stay as they are.
  void Start(int velocity);
  // A stop: each playing voice fades out from full length; a hit that has
  // not started yet never starts.
  void Stop();
  // A new hit was taken up: a hit start still counting from an earlier
  // riser does not happen.
  void CancelPendingHitStart() { mRiserElapsed = -1; }

  // Samples [start, end) of the two outputs (either may be null): the
  // riser and hit mixed, times the master volume; a sample that is not a
  // finite number is written as 0.
  void Render(double* left, double* right, int start, int end);

private:
  void UpdateGateTiming();

  // What plays; null for a voice without valid data.
  const RiserData* mRiser = nullptr;
  const SampleData* mHit = nullptr;
  int mRiserFrames = 0;   // frames both riser channels have
  int mHitStart = 0;      // first frame of the hit's region
  int mHitLength = 0;     // frames of the region inside the hit
  int mHitEdgeFadeFrames = 0; // the region's edges fade over this many frames
  float mFadeInFraction = 0.0f; // of the riser's body

  float mRiserGain = 1.0f;
  float mHitGain = 1.0f;
  float mMasterGain = 1.0f;
  float mVelocityGain = 1.0f; // from the velocity of the last start

  int mRiserPos = -1;        // riser frame, -1 when silent
  int mHitPos = -1;          // frame within the hit's region, -1 when silent
  int mHitStartOffset = -1;  // samples after the riser's start at which the hit starts
  int mRiserElapsed = -1;    // samples since the riser started; -1 when not counting
  int mRiserFadeRemaining = 0;
  int mHitFadeRemaining = 0;
  int mStopFadeFrames = 0;

  // The stutter gate: settings, their timing in samples, and its state.
  double mSampleRate = 0.0;
  float mStutterRate = 0.0f;
  float mStutterDepth = 0.0f;
  float mSmoothing = 1.0f;    // the gain follows its target with this coefficient
  int mStutterPeriod = 1;
  int mStutterRamp = 1;
  int mStutterHalf = 0;
  int mStutterCounter = 0;    // sample within the period
  float mStutterGain = 1.0f;  // smoothed gate gain
};

} // namespace mokan
