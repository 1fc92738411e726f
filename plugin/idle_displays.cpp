// What the idle tick shows in the editor's two views and the release knob:
// the riser and the trimmed hit on the waveform timeline with their gains,
// the fade-in and the playhead; the loaded sample with its committed trims
// in the hit preview; the release knob's limit.
//
// Signals are mixed to mono and reduced to peaks only when the riser, the
// hit or its region, or the loaded sample changed, judged by the identity of
// the shared objects, never by their contents; a tick on which nothing
// changed redraws nothing. The views themselves decide what is a change
// worth a redraw for everything else they are given.
#include "plugin/MOKAN.h"

#include "engine/signal.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/control_tags.h"
#include "plugin/decibels.h"
#include "plugin/editor_displays.h"

#include <algorithm>
#include <cmath>

using iplug::igraphics::IGraphics;
using mokan::HitPreviewDisplay;
using mokan::ReleaseLimitDisplay;
using mokan::WaveformDisplay;

namespace {

int Frames(const std::vector<float>& channel) { return static_cast<int>(channel.size()); }

// The committed region cut to the hit's frames.
mokan::TrimRangeFrames ClampToFrames(mokan::TrimRangeFrames region, int frames)
{
  region.startFrame = std::clamp(region.startFrame, 0, frames);
  region.endFrame = std::clamp(region.endFrame, 0, frames);
  return region;
}

} // namespace

void MOKAN::UpdateDisplays(IGraphics& ui)
{
  auto* waveform = dynamic_cast<WaveformDisplay*>(ui.GetControlWithTag(kCtrlTagWaveform));
  auto* preview = dynamic_cast<HitPreviewDisplay*>(ui.GetControlWithTag(kCtrlTagHitPreview));
  if (waveform == nullptr)
    return;

  const std::shared_ptr<mokan::RiserData> riser = mRiser.load();
  const std::shared_ptr<mokan::SampleData> hit = mPlaybackSample.load();
  int edgeFadeFrames = 0;
  const mokan::TrimRangeFrames region =
      ClampToFrames(GetCommittedTrimRangeForSample(hit, edgeFadeFrames), hit != nullptr ? Frames(hit->left) : 0);
  const int hitLength = region.endFrame - region.startFrame;
  std::shared_ptr<mokan::SampleData> source;
  {
    std::lock_guard<std::mutex> lock(mSampleMutex);
    source = mSourceSample;
  }

  UpdateRiserPeaks(*waveform, riser);
  UpdateHitPeaks(*waveform, hit, region, edgeFadeFrames);
  if (preview != nullptr)
    UpdateHitPreview(*preview, source);
  UpdateWaveformGains(*waveform);

  // The timeline: the riser's body and tail, the hit starting half a
  // crossfade before the body ends, and whichever of the two ends last.
  int hitStart = 0;
  int total = 0;
  if (riser != nullptr && hitLength > 0)
  {
    hitStart = std::max(0, riser->riserFrames - riser->crossfadeHalfFrames);
    total = std::max(Frames(riser->left), hitStart + hitLength);
    waveform->SetTimeline(std::max(0, riser->riserFrames), hitStart, std::max(0, riser->tailFrames), total);
  }
  else
  {
    waveform->SetTimeline(0, 0, 0, 0); // redraws only when it showed a timeline
  }

  if (auto* release = dynamic_cast<ReleaseLimitDisplay*>(ui.GetControlWithTag(kCtrlTagRiserRelease)))
  {
    if (riser != nullptr)
    {
      const bool limited =
          riser->transitionMode == mokan::kTransitionFixedRelease && riser->tailFrames < riser->releaseFrames;
      release->SetLimited(limited, riser->tailFrames, riser->sampleRate);
    }
    else
    {
      release->SetLimited(false, 0, 0.0);
    }
  }

  // While the hit has started and the riser still sounds, the riser leads.
  float playhead = -1.f;
  if (total > 0)
  {
    const int riserPos = mRiserPos.load();
    const int hitPos = mHitPos.load();
    const int position = riserPos >= 0 ? riserPos : (hitPos >= 0 ? hitPos + hitStart : -1);
    if (position >= 0)
      playhead = static_cast<float>(position) / static_cast<float>(total);
  }
  waveform->SetPlayhead(playhead);
}

const float* MOKAN::MixToMono(const std::vector<float>& left, const std::vector<float>& right, bool useBoth, int start,
                              int end, int edgeFadeFrames)
{
  const int frames = std::max(0, end - start);
  mMonoScratch.resize(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
  {
    const size_t j = static_cast<size_t>(start + i);
    const float l = mokan::regionEdgeFadedSample(left[j], i, frames, edgeFadeFrames);
    mMonoScratch[static_cast<size_t>(i)] =
        useBoth ? (l + mokan::regionEdgeFadedSample(right[j], i, frames, edgeFadeFrames)) * 0.5f : l;
  }
  return mMonoScratch.data();
}

void MOKAN::UpdateRiserPeaks(WaveformDisplay& waveform, const std::shared_ptr<mokan::RiserData>& riser)
{
  if (riser == nullptr)
  {
    if (mShownRiser != nullptr || waveform.GetRiserFrames() > 0)
    {
      waveform.SetRiserPeaks(nullptr, 0);
      mShownRiser.reset();
    }
    return;
  }
  // A riser without audio leaves the drawn peaks as they are.
  if (!mokan::IsValidRiser(riser.get()) || riser == mShownRiser)
    return;
  const int frames = std::min(Frames(riser->left), Frames(riser->right));
  waveform.SetRiserPeaks(MixToMono(riser->left, riser->right, true, 0, frames), frames);
  mShownRiser = riser;
}

void MOKAN::UpdateHitPeaks(WaveformDisplay& waveform, const std::shared_ptr<mokan::SampleData>& hit,
                           const mokan::TrimRangeFrames& region, int edgeFadeFrames)
{
  const int hitLength = region.endFrame - region.startFrame;
  if (mokan::IsValidSample(hit.get()) && hitLength > 0)
  {
    if (hit == mShownHit && region.startFrame == mShownHitStart && region.endFrame == mShownHitEnd)
      return;
    const bool stereo = hit->numChannels >= 2 && hit->right.size() >= static_cast<size_t>(region.endFrame);
    waveform.SetHitPeaks(
        MixToMono(hit->left, hit->right, stereo, region.startFrame, region.endFrame, edgeFadeFrames), hitLength);
    mShownHit = hit;
    mShownHitStart = region.startFrame;
    mShownHitEnd = region.endFrame;
    return;
  }
  if (mShownHit != nullptr || waveform.GetHitFrames() > 0)
  {
    waveform.SetHitPeaks(nullptr, 0);
    mShownHit.reset();
    mShownHitStart = -1;
    mShownHitEnd = -1;
  }
}

void MOKAN::UpdateHitPreview(HitPreviewDisplay& preview, const std::shared_ptr<mokan::SampleData>& source)
{
  const bool valid = mokan::IsValidSample(source.get());
  if (source == nullptr)
  {
    if (mShownSource != nullptr || preview.GetNumFrames() > 0)
    {
      preview.SetData(nullptr, 0, 0.0);
      mShownSource.reset();
    }
  }
  else if (valid && source != mShownSource)
  {
    const int frames = Frames(source->left);
    const bool stereo = source->numChannels >= 2 && Frames(source->right) >= frames;
    preview.SetData(MixToMono(source->left, source->right, stereo, 0, frames), frames, source->sampleRate);
    mShownSource = source;
  }

  // The committed trims follow the parameters.
  preview.SetCommittedTrims(GetParam(kParamTrimStart)->Value(), GetParam(kParamTrimEnd)->Value());

  // Trimming needs a sample longer than the shortest hit.
  bool enabled = false;
  if (valid)
  {
    const int minimum = std::max(1, static_cast<int>(std::ceil(source->sampleRate * mokan::kMinTrimRegionMs / 1000.0)));
    enabled = Frames(source->left) > minimum;
  }
  preview.SetTrimmingEnabled(enabled);
}

void MOKAN::UpdateWaveformGains(WaveformDisplay& waveform)
{
  waveform.SetGains(mokan::DecibelsToGain(GetParam(kParamRiserVolume)->Value()),
                    mokan::DecibelsToGain(GetParam(kParamHitVolume)->Value()),
                    static_cast<float>(GetParam(kParamFadeIn)->Value() / 100.0));
}
