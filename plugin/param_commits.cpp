// Parameter changes that need more than their stored value: the trims, which
// are handed to the engine on the main thread, and the release, whose commit
// from the editor also reaches the engine.
#include "plugin/MOKAN.h"

void MOKAN::OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset)
{
  iplug::Plugin::OnParamChange(paramIdx, source, sampleOffset);

  if (paramIdx == kParamTrimStart || paramIdx == kParamTrimEnd)
  {
    // Host changes arrive inside the processing call, on the audio thread,
    // which must not lock, call the engine or start a job: the main thread
    // takes the change up at its next idle tick.
    if (source == iplug::kHost || std::this_thread::get_id() != mMainThreadId)
      mTrimChangeDeferred.store(true);
    else
      QueueSequenceForCurrentTrim();
  }
  else if (paramIdx == kParamRiserRelease && source == iplug::kUI)
  {
    mBeatTailTransition = false;
  }
}

void MOKAN::CommitTrimParameters(double startMs, double endMs)
{
  if (!EditorIsOpen())
    return;
  // One host gesture per parameter. Each value runs the trim hand-over
  // through OnParamChange: first with the new start and the old end, then
  // with both new.
  const struct
  {
    int paramIdx;
    double value;
  } commits[] = {{kParamTrimStart, startMs}, {kParamTrimEnd, endMs}};
  for (const auto& commit : commits)
  {
    BeginInformHostOfParamChangeFromUI(commit.paramIdx);
    SendParameterValueFromUI(commit.paramIdx, GetParam(commit.paramIdx)->ToNormalized(commit.value));
    EndInformHostOfParamChangeFromUI(commit.paramIdx);
  }
}

void MOKAN::CommitRiserRelease(double releaseMs)
{
  mBeatTailTransition = false;
  SendParameterValueFromUI(kParamRiserRelease, GetParam(kParamRiserRelease)->ToNormalized(releaseMs));
  // The engine clamps the release itself; offline, it re-stretches at once.
  mProcessor.setRiserRelease(releaseMs, mokan::kTransitionFixedRelease, GetRenderingOffline());
}
