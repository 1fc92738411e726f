// The real-time player: once per block it passes changed settings to the
// engine, takes up a finished riser with the hit made for it and runs the
// editor's preview commands; then, sample by sample, it handles MIDI and
// renders the riser voice (fade-in, stutter gate) and the dry hit voice,
// both with velocity, volume and stop fades.
#include "plugin/MOKAN.h"

#include "engine/signal.h"
#include "plugin/decibels.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

// At most this many preview commands are run per block (the queue's room);
// any pushed while a block runs wait for the next one.
constexpr size_t kPreviewCommandsPerBlock = 16;

// A note-on with a velocity above 0, on any channel.
bool StartsPlayback(const iplug::IMidiMsg& msg)
{
  return msg.StatusMsg() == iplug::IMidiMsg::kNoteOn && msg.Velocity() > 0;
}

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

// Gain of the stutter gate at one sample, before depth and smoothing: a
// ramp up over r samples, open, a ramp down ending at half the period, then
// closed until the period ends.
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

// Samples per stutter period at rate Hz: truncated, 1 below 2, and bounded so
// that a tiny rate cannot overflow the integer.
int StutterPeriod(double sampleRate, float rate)
{
  const double period = sampleRate / static_cast<double>(rate);
  const int frames = period >= static_cast<double>(INT_MAX / 2) ? INT_MAX / 2 : static_cast<int>(period);
  return frames < 2 ? 1 : frames;
}

} // namespace

bool MOKAN::BlockStartsPlayback(int nFrames, const PreviewCommand* commands, int numCommands) const
{
  for (int i = 0; i < numCommands; ++i)
    if (commands[i].kind == kPreviewStart)
      return true;
  // The block handles the messages of offsets below nFrames (ordered by offset).
  for (int i = 0; i < mMidiQueue.ToDo(); ++i)
  {
    const iplug::IMidiMsg& msg = mMidiQueue.Get(i);
    if (msg.mOffset >= nFrames)
      break;
    if (StartsPlayback(msg))
      return true;
  }
  return false;
}

void MOKAN::ProcessMidiMsg(const iplug::IMidiMsg& msg)
{
  mMidiActivityCount.fetch_add(1, std::memory_order_relaxed);
  mMidiQueue.Add(msg);
}

void MOKAN::OnReset()
{
  mMidiQueue.Resize(GetBlockSize());
  const double sampleRate = GetSampleRate();
  const int stopFade = static_cast<int>(sampleRate * 5.0 / 1000.0);
  mStopFadeSamples = stopFade < 2 ? 1 : stopFade;
  mProcessor.setSampleRate(sampleRate);
}

void MOKAN::TriggerPlayback(int& riserPos, int& hitPos, const std::shared_ptr<mokan::RiserData>& riser,
                            const std::shared_ptr<mokan::SampleData>& hit, int note, int velocity)
{
  mVelocityGain = std::clamp(static_cast<float>(velocity) / 127.0f, 0.0f, 1.0f);
  mRiserFadeRemaining = 0;
  mHitFadeRemaining = 0;
  mStutterCounter = 0;
  mStutterGain = 1.0f;
  if (mokan::IsValidRiser(riser.get()))
  {
    riserPos = 0;
    hitPos = -1;
    mRiserElapsed = 0;
    mHitStartOffset = std::max(0, riser->riserFrames - riser->crossfadeHalfFrames);
  }
  else if (mokan::IsValidSample(hit.get()))
  {
    riserPos = -1;
    mRiserElapsed = -1;
    hitPos = 0;
  }
}

void MOKAN::StopPlayback(int& riserPos, int& hitPos)
{
  // Before the first reset the fade length is still 0; a stop must end the
  // voices all the same.
  const int stopFade = std::max(1, mStopFadeSamples);
  if (riserPos >= 0)
    mRiserFadeRemaining = stopFade;
  if (hitPos >= 0)
    mHitFadeRemaining = stopFade;
  mRiserElapsed = -1;
}

void MOKAN::TakeUpFinishedRiser()
{
  std::shared_ptr<mokan::SampleData> replacedHit;
  std::shared_ptr<mokan::RiserData> replacedRiser;
  const auto takeUp = [&](const std::shared_ptr<mokan::RiserData>& riser) {
    // The comparison with the pending hit and the take-up are one step under
    // the lock. A clear, which empties the same members under it, so comes
    // wholly before or after, and GetCommittedTrimRangeForSample reads the
    // hit in use and its range as the pair committed here.
    std::lock_guard<std::mutex> lock(mSampleMutex);
    if (mPendingSampleVersion > 0 && mokan::IsValidSample(mPendingPlaybackSample.get()) &&
        riser->sampleVersion == mPendingSampleVersion)
    {
      replacedHit = mPlaybackSample.exchange(std::move(mPendingPlaybackSample));
      mCommittedTrimStartFrame.store(mPendingTrimStartFrame);
      mCommittedTrimEndFrame.store(mPendingTrimEndFrame);
      mCommittedHitFadeFrames.store(mPendingHitFadeFrames);
      mCommittedSampleVersion.store(mPendingSampleVersion);
      replacedRiser = mRiser.exchange(riser);
      mPendingPlaybackSample.reset();
      mPendingTrimStartFrame = 0;
      mPendingTrimEndFrame = 0;
      mPendingHitFadeFrames = 0;
      mPendingSampleVersion = 0;
      mRiserElapsed = -1;
      return true;
    }
    if (riser->sampleVersion == mCommittedSampleVersion.load())
    {
      // Rendered again for the hit already in use.
      replacedRiser = mRiser.exchange(riser);
      return true;
    }
    return false;
  };
  // Any riser the engine lets go of may hold the last reference to it by now
  // (a newer one may have been published meanwhile): the main thread frees it.
  const auto letGo = [this](std::shared_ptr<mokan::RiserData> riser) { mReleases.HandOver(std::move(riser)); };
  mProcessor.takeFinishedRiser(takeUp, letGo);
  mReleases.HandOver(std::move(replacedRiser));
  mReleases.HandOver(std::move(replacedHit));
}

void MOKAN::HandleMidiMsg(const iplug::IMidiMsg& msg, int& riserPos, int& hitPos,
                          const std::shared_ptr<mokan::RiserData>& riser,
                          const std::shared_ptr<mokan::SampleData>& hit, float& rate, float& depth)
{
  const iplug::IMidiMsg::EStatusMsg kind = msg.StatusMsg();
  if (StartsPlayback(msg))
  {
    TriggerPlayback(riserPos, hitPos, riser, hit, msg.NoteNumber(), msg.Velocity());
  }
  else if (kind == iplug::IMidiMsg::kNoteOn || kind == iplug::IMidiMsg::kNoteOff)
  {
    StopPlayback(riserPos, hitPos);
  }
  else if (kind == iplug::IMidiMsg::kControlChange && (msg.ControlChangeIdx() == 1 || msg.ControlChangeIdx() == 11))
  {
    // Controllers go to the parameter and to the editor, not to the host.
    const bool isRate = msg.ControlChangeIdx() == 1;
    const double value = isRate ? msg.ControlChangeValue() / 127.0 * 30.0 : msg.ControlChangeValue() / 127.0;
    const int paramIdx = isRate ? kParamStutterRate : kParamStutterDepth;
    GetParam(paramIdx)->Set(value);
    mParamChangesToUI.Push(iplug::ParamTuple(paramIdx, value));
    (isRate ? rate : depth) = static_cast<float>(value);
  }
}

void MOKAN::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  // Declared first, so it ends after the block's riser and hit are let go.
  const mokan::MainThreadReleases::BlockScope blockScope(mReleases);

  // 1. Settings of this block.
  const int nOut = outputs != nullptr ? NChannelsConnected(iplug::kOutput) : 0;
  const double master = GetParam(kParamMasterVolume)->Value();
  const double stutterRate = GetParam(kParamStutterRate)->Value();
  const double stutterDepth = GetParam(kParamStutterDepth)->Value();
  const double fadeIn = GetParam(kParamFadeIn)->Value();
  const float lush = static_cast<float>(GetParam(kParamLush)->Value() / 100.0);
  const int lengthIdx = std::clamp(static_cast<int>(GetParam(kParamRiserLength)->Value()), 0,
                                   static_cast<int>(mokan::kRiserLengthValues.size()) - 1);
  const double beats = mokan::kRiserLengthValues[static_cast<size_t>(lengthIdx)];
  const float riserGain = mokan::DecibelsToGain(GetParam(kParamRiserVolume)->Value());
  const float hitGain = mokan::DecibelsToGain(GetParam(kParamHitVolume)->Value());
  const int quality = static_cast<int>(GetParam(kParamStretchQuality)->Value());
  const double sampleRate = GetSampleRate();
  const double tempo = GetTempo();
  const bool offline = GetRenderingOffline();

  // 2. Only changes beyond the tolerances reach the engine, so a steady host
  // never causes renders.
  if (tempo > 0.0 && std::fabs(tempo - mHostBpm.load()) > 0.01)
  {
    mHostBpm.store(tempo);
    mProcessor.setBPM(tempo, offline);
  }
  if (std::fabs(lush - mLastLush) > 0.0001f)
  {
    mLastLush = lush;
    mProcessor.setLush(lush);
  }
  if (std::fabs(beats - mLastRiserLengthBeats) > 0.000001)
  {
    mLastRiserLengthBeats = beats;
    mProcessor.setRiserLength(beats, offline);
  }
  if (quality != mLastStretchQuality)
  {
    mLastStretchQuality = quality;
    mProcessor.setStretchQuality(static_cast<mokan::EStretchQuality>(quality), offline);
  }

  // The editor's preview buttons of this block (run in step 5).
  std::array<PreviewCommand, kPreviewCommandsPerBlock> commands;
  int numCommands = 0;
  while (numCommands < static_cast<int>(commands.size()) && mPreviewCommands.Pop(commands[static_cast<size_t>(numCommands)]))
    ++numCommands;

  // Offline, a block in which playback starts first waits for what the
  // start would play: a sample still loading, its hand-over and any riser
  // render the settings above or earlier ones asked for. Never in real time.
  if (offline && BlockStartsPlayback(nFrames, commands.data(), numCommands))
    WaitForPlaybackWorkOffline();

  // 3. A finished riser is taken up only when nothing played at the end of
  // the previous block.
  if (mRiserPos.load() < 0 && mHitPos.load() < 0)
    TakeUpFinishedRiser();

  // 4. The voices' data for this block; both stay referenced until it ends.
  const float fadeFraction = static_cast<float>(fadeIn / 100.0);
  std::shared_ptr<mokan::SampleData> hit;
  std::shared_ptr<mokan::RiserData> riser;
  bool riserValid = false;
  bool hitValid = false;
  int riserFrames = 0;
  int trimStart = 0;
  int trimLen = 0;
  int hitEdgeFade = 0;
  int fadeInFrames = 0;
  const auto loadVoices = [&] {
    hit = mPlaybackSample.load();
    riser = mRiser.load();
    riserValid = mokan::IsValidRiser(riser.get());
    hitValid = mokan::IsValidSample(hit.get());
    riserFrames = riserValid ? FrameCount(riser->left, riser->right) : 0;
    trimStart = mCommittedTrimStartFrame.load();
    trimLen = mCommittedTrimEndFrame.load() - trimStart;
    hitEdgeFade = mCommittedHitFadeFrames.load();
    if (hitValid)
    {
      // Never read outside the hit, whatever range is committed.
      const int hitFrames = FrameCount(hit->left, hit->right);
      trimLen = (trimStart < 0 || trimStart > hitFrames) ? 0 : std::min(trimLen, hitFrames - trimStart);
    }
    fadeInFrames = riserValid ? static_cast<int>(static_cast<float>(riser->riserFrames) * fadeFraction) : 0;
  };
  loadVoices();
  int riserPos = mRiserPos.load();
  int hitPos = mHitPos.load();
  if (!riserValid)
    riserPos = -1;
  if (!hitValid)
    hitPos = -1;

  // A start plays the riser from its first frame, so it switches nothing in
  // the middle of a sound: a finished riser is taken up there as well (with
  // its hit, by the rule of step 3), and the rest of the block plays it.
  const auto takeUpFinishedRiserAtStart = [&] {
    if (!mProcessor.hasFinishedRiser())
      return;
    TakeUpFinishedRiser();
    if (mRiser.load() != riser || mPlaybackSample.load() != hit)
    {
      // The main thread frees what this block lets go of.
      mReleases.HandOver(std::move(riser));
      mReleases.HandOver(std::move(hit));
      loadVoices();
    }
  };

  // 5. The editor's preview buttons.
  for (int i = 0; i < numCommands; ++i)
  {
    const PreviewCommand& command = commands[static_cast<size_t>(i)];
    if (command.kind == kPreviewStart)
    {
      takeUpFinishedRiserAtStart();
      TriggerPlayback(riserPos, hitPos, riser, hit, command.note, command.velocity);
    }
    else
    {
      StopPlayback(riserPos, hitPos);
    }
  }

  // 6. Per-block constants.
  float rate = static_cast<float>(stutterRate);
  float depth = static_cast<float>(stutterDepth);
  const float masterGain = static_cast<float>(master / 100.0);
  const int twoMs = static_cast<int>(2.0 * sampleRate / 1000.0);
  const float smoothing = 1.0f / std::max(1.0f, static_cast<float>(2.0 * sampleRate / 1000.0));
  const float stopFadeLength = static_cast<float>(std::max(1, mStopFadeSamples));
  double* outLeft = nOut >= 1 ? outputs[0] : nullptr;
  double* outRight = nOut >= 2 ? outputs[1] : nullptr;

  // 7. Sample by sample.
  for (int s = 0; s < nFrames; ++s)
  {
    while (!mMidiQueue.Empty() && mMidiQueue.Peek().mOffset <= s)
    {
      const iplug::IMidiMsg msg = mMidiQueue.Peek();
      mMidiQueue.Remove();
      if (StartsPlayback(msg))
        takeUpFinishedRiserAtStart();
      HandleMidiMsg(msg, riserPos, hitPos, riser, hit, rate, depth);
    }

    float riserL = 0.0f;
    float riserR = 0.0f;
    if (riserValid && riserPos >= 0)
    {
      if (riserPos >= riserFrames)
      {
        riserPos = -1;
      }
      else
      {
        float left = riser->left[static_cast<size_t>(riserPos)];
        float right = riser->right[static_cast<size_t>(riserPos)];
        if (fadeFraction > 0.0f && fadeInFrames >= 2 && riserPos < fadeInFrames)
        {
          const float fade = static_cast<float>(riserPos) / static_cast<float>(fadeInFrames - 1);
          left *= fade;
          right *= fade;
        }
        float target = 1.0f;
        if (depth > 0.0f && rate > 0.0f)
        {
          const int period = StutterPeriod(sampleRate, rate);
          int ramp = std::min(period >> 3, twoMs);
          if (ramp < 2)
            ramp = 1;
          const int half = period >> 1;
          const float gate = StutterGateGain(mStutterCounter % period, ramp, half);
          mStutterCounter = (mStutterCounter + 1) % period;
          target = 1.0f - (1.0f - gate) * depth;
        }
        mStutterGain += (target - mStutterGain) * smoothing;
        const float gain = mVelocityGain * riserGain;
        left = left * gain * mStutterGain;
        right = right * gain * mStutterGain;
        if (mRiserFadeRemaining > 0)
        {
          const float fade = static_cast<float>(mRiserFadeRemaining) / stopFadeLength;
          left *= fade;
          right *= fade;
          riserPos = --mRiserFadeRemaining == 0 ? -1 : riserPos + 1;
        }
        else
        {
          ++riserPos;
        }
        riserL = left;
        riserR = right;
      }
    }

    // The hit starts mHitStartOffset samples after the riser's first sample.
    if (mRiserElapsed >= 0 && hitPos < 0)
    {
      if (mRiserElapsed >= mHitStartOffset && hitValid && trimLen > 0)
        hitPos = 0;
      if (mRiserElapsed < INT_MAX)
        ++mRiserElapsed;
    }

    float hitL = 0.0f;
    float hitR = 0.0f;
    if (hitPos >= 0 && hitValid)
    {
      if (hitPos >= trimLen)
      {
        mRiserElapsed = -1;
        hitPos = -1;
      }
      else
      {
        // The hit is shared and never changed: the edges of its region fade
        // in and out here, exactly as if they had been faded in the hit.
        const size_t frame = static_cast<size_t>(trimStart + hitPos);
        const float gain = mVelocityGain * hitGain;
        float left = mokan::regionEdgeFadedSample(hit->left[frame], hitPos, trimLen, hitEdgeFade) * gain;
        float right = mokan::regionEdgeFadedSample(hit->right[frame], hitPos, trimLen, hitEdgeFade) * gain;
        if (mHitFadeRemaining > 0)
        {
          const float fade = static_cast<float>(mHitFadeRemaining) / stopFadeLength;
          left *= fade;
          right *= fade;
          hitPos = --mHitFadeRemaining == 0 ? -1 : hitPos + 1;
        }
        else
        {
          ++hitPos;
        }
        hitL = left;
        hitR = right;
      }
    }

    if (outLeft != nullptr)
      outLeft[s] = FiniteOrSilence((riserL + hitL) * masterGain);
    if (outRight != nullptr)
      outRight[s] = FiniteOrSilence((riserR + hitR) * masterGain);
  }

  // 8. Positions for the next block; messages not handled move into it.
  mRiserPos.store(riserPos);
  mHitPos.store(hitPos);
  mMidiQueue.Flush(nFrames);
}
