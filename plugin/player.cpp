// The real-time player. Once per block it reads the settings, passes changed
// ones to the engine, takes up a finished riser with the hit made for it
// (riser_takeup.cpp) and runs the editor's preview commands; then it handles
// MIDI at each message's sample and lets the voices (voices.h) render the
// samples in between.
#include "plugin/MOKAN.h"

#include "plugin/decibels.h"

#include <algorithm>
#include <cmath>

namespace {

// A note-on with a velocity above 0, on any channel.
bool StartsPlayback(const iplug::IMidiMsg& msg)
{
  return msg.StatusMsg() == iplug::IMidiMsg::kNoteOn && msg.Velocity() > 0;
}

} // namespace

void MOKAN::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  // Declared first, so it ends after the block's riser and hit are let go.
  const mokan::MainThreadReleases::BlockScope blockScope(mReleases);

  const BlockSettings settings = ReadBlockSettings();
  SendSettingsToEngine(settings);
  const BlockPreviewCommands commands = PopPreviewCommands();

  // Offline, a block in which playback starts first waits for what the
  // start would play: a sample still loading, its hand-over and any riser
  // render the settings above or earlier ones asked for. Never in real time.
  if (settings.offline && BlockStartsPlayback(nFrames, commands))
    WaitForPlaybackWorkOffline();

  // A finished riser is taken up only when nothing played at the end of the
  // previous block.
  if (mRiserPos.load() < 0 && mHitPos.load() < 0)
    TakeUpFinishedRiser();

  BlockSources sources;
  PrepareVoices(settings, sources);
  RunPreviewCommands(commands, sources);
  PlayBlock(outputs, nFrames, sources);
  EndBlock(nFrames);
}

void MOKAN::PrepareVoices(const BlockSettings& settings, BlockSources& sources)
{
  mVoices.SetSampleRate(settings.sampleRate);
  mVoices.SetGains(settings.riserGain, settings.hitGain, static_cast<float>(settings.masterVolume / 100.0));
  mVoices.SetFadeIn(static_cast<float>(settings.fadeIn / 100.0));
  mVoices.SetStutterRate(static_cast<float>(settings.stutterRate));
  mVoices.SetStutterDepth(static_cast<float>(settings.stutterDepth));
  LoadSourcesInUse(sources);
  // Where the last block left them.
  mVoices.SetPositions(mRiserPos.load(), mHitPos.load());
}

void MOKAN::RunPreviewCommands(const BlockPreviewCommands& commands, BlockSources& sources)
{
  for (int i = 0; i < commands.count; ++i)
  {
    const PreviewCommand& command = commands.items[static_cast<size_t>(i)];
    if (command.kind == kPreviewStart)
      TriggerPlayback(sources, command.velocity);
    else
      StopPlayback();
  }
}

void MOKAN::EndBlock(int nFrames)
{
  // Positions for the next block and for the main thread; the riser and hit
  // are let go of when the block ends, so the voices forget them; messages
  // not handled move into the next block.
  mRiserPos.store(mVoices.RiserPosition());
  mHitPos.store(mVoices.HitPosition());
  mVoices.ForgetSources();
  mMidiQueue.Flush(nFrames);
}

MOKAN::BlockSettings MOKAN::ReadBlockSettings() const
{
  BlockSettings settings;
  settings.masterVolume = GetParam(kParamMasterVolume)->Value();
  settings.stutterRate = GetParam(kParamStutterRate)->Value();
  settings.stutterDepth = GetParam(kParamStutterDepth)->Value();
  settings.fadeIn = GetParam(kParamFadeIn)->Value();
  settings.lush = static_cast<float>(GetParam(kParamLush)->Value() / 100.0);
  const int lengthIdx = std::clamp(static_cast<int>(GetParam(kParamRiserLength)->Value()), 0,
                                   static_cast<int>(mokan::kRiserLengthValues.size()) - 1);
  settings.riserLengthBeats = mokan::kRiserLengthValues[static_cast<size_t>(lengthIdx)];
  settings.riserGain = mokan::DecibelsToGain(GetParam(kParamRiserVolume)->Value());
  settings.hitGain = mokan::DecibelsToGain(GetParam(kParamHitVolume)->Value());
  settings.stretchQuality = static_cast<int>(GetParam(kParamStretchQuality)->Value());
  settings.sampleRate = GetSampleRate();
  settings.tempo = GetTempo();
  settings.offline = GetRenderingOffline();
  return settings;
}

void MOKAN::SendSettingsToEngine(const BlockSettings& settings)
{
  // Only changes beyond the tolerances reach the engine, so a steady host
  // never causes renders. With offline true the engine re-stretches before
  // the setter returns.
  if (settings.tempo > 0.0 && std::fabs(settings.tempo - mHostBpm.load()) > 0.01)
  {
    mHostBpm.store(settings.tempo);
    mProcessor.setBPM(settings.tempo, settings.offline);
  }
  if (std::fabs(settings.lush - mLastLush) > 0.0001f)
  {
    mLastLush = settings.lush;
    mProcessor.setLush(settings.lush);
  }
  if (std::fabs(settings.riserLengthBeats - mLastRiserLengthBeats) > 0.000001)
  {
    mLastRiserLengthBeats = settings.riserLengthBeats;
    mProcessor.setRiserLength(settings.riserLengthBeats, settings.offline);
  }
  if (settings.stretchQuality != mLastStretchQuality)
  {
    mLastStretchQuality = settings.stretchQuality;
    mProcessor.setStretchQuality(static_cast<mokan::EStretchQuality>(settings.stretchQuality), settings.offline);
  }
}

MOKAN::BlockPreviewCommands MOKAN::PopPreviewCommands()
{
  // At most the queue's room; any pushed while a block runs wait for the next.
  BlockPreviewCommands commands;
  while (commands.count < kPreviewQueueCapacity &&
         mPreviewCommands.Pop(commands.items[static_cast<size_t>(commands.count)]))
    ++commands.count;
  return commands;
}

bool MOKAN::BlockStartsPlayback(int nFrames, const BlockPreviewCommands& commands) const
{
  for (int i = 0; i < commands.count; ++i)
    if (commands.items[static_cast<size_t>(i)].kind == kPreviewStart)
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

void MOKAN::LoadSourcesInUse(BlockSources& sources)
{
  sources.hit = mPlaybackSample.load();
  sources.riser = mRiser.load();
  const int regionStart = mCommittedTrimStartFrame.load();
  const int regionEnd = mCommittedTrimEndFrame.load();
  const int edgeFadeFrames = mCommittedHitFadeFrames.load();
  mVoices.SetSources(sources.riser.get(), sources.hit.get(), regionStart, regionEnd, edgeFadeFrames);
}

void MOKAN::PlayBlock(double** outputs, int nFrames, BlockSources& sources)
{
  const int nOut = outputs != nullptr ? NChannelsConnected(iplug::kOutput) : 0;
  double* left = nOut >= 1 ? outputs[0] : nullptr;
  double* right = nOut >= 2 ? outputs[1] : nullptr;
  int s = 0;
  while (s < nFrames)
  {
    // The messages due at this sample act from it on.
    while (!mMidiQueue.Empty() && mMidiQueue.Peek().mOffset <= s)
    {
      const iplug::IMidiMsg msg = mMidiQueue.Peek();
      mMidiQueue.Remove();
      HandleMidiMsg(msg, sources);
    }
    const int next = mMidiQueue.Empty() ? nFrames : std::min(nFrames, mMidiQueue.Peek().mOffset);
    mVoices.Render(left, right, s, next);
    s = next;
  }
}

void MOKAN::HandleMidiMsg(const iplug::IMidiMsg& msg, BlockSources& sources)
{
  const iplug::IMidiMsg::EStatusMsg kind = msg.StatusMsg();
  if (StartsPlayback(msg))
  {
    TriggerPlayback(sources, msg.Velocity());
  }
  else if (kind == iplug::IMidiMsg::kNoteOn || kind == iplug::IMidiMsg::kNoteOff)
  {
    StopPlayback(); // any note, any channel
  }
  else if (kind == iplug::IMidiMsg::kControlChange && (msg.ControlChangeIdx() == 1 || msg.ControlChangeIdx() == 11))
  {
    // Controllers go to the parameter and to the editor, not to the host.
    const bool isRate = msg.ControlChangeIdx() == 1;
    const double value = isRate ? msg.ControlChangeValue() / 127.0 * 30.0 : msg.ControlChangeValue() / 127.0;
    const int paramIdx = isRate ? kParamStutterRate : kParamStutterDepth;
    GetParam(paramIdx)->Set(value);
    mParamChangesToUI.Push(iplug::ParamTuple(paramIdx, value));
    if (isRate)
      mVoices.SetStutterRate(static_cast<float>(value));
    else
      mVoices.SetStutterDepth(static_cast<float>(value));
  }
}

void MOKAN::TriggerPlayback(BlockSources& sources, int velocity)
{
  // A start plays the riser from its first frame, so it switches nothing in
  // the middle of a sound: a finished riser is taken up here as well (with
  // its hit, by the same rule), and the rest of the block plays it.
  if (mProcessor.hasFinishedRiser())
  {
    TakeUpFinishedRiser();
    if (mRiser.load() != sources.riser || mPlaybackSample.load() != sources.hit)
    {
      // The main thread frees what this block lets go of.
      mReleases.HandOver(std::move(sources.riser));
      mReleases.HandOver(std::move(sources.hit));
      LoadSourcesInUse(sources);
    }
  }
  mVoices.Start(velocity);
}

void MOKAN::ProcessMidiMsg(const iplug::IMidiMsg& msg)
{
  mMidiActivityCount.fetch_add(1, std::memory_order_relaxed);
  mMidiQueue.Add(msg);
}

void MOKAN::OnReset()
{
  mMidiQueue.Resize(GetBlockSize());
  mVoices.ResetStopFade(GetSampleRate());
  mProcessor.setSampleRate(GetSampleRate());
}
