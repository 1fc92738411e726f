// The plug-in core's one way into the editor's three live views: what the
// idle tick may tell the waveform timeline, the hit preview and the release
// knob. The editor's controls implement these; the core finds them by tag on
// every tick (kCtrlTagWaveform, kCtrlTagHitPreview, kCtrlTagRiserRelease)
// and keeps no pointer to one. Each view keeps its own state and rules (what
// a change is, what redraws, what a running drag keeps): the core only
// passes what it has. Main thread only.
#pragma once

namespace mokan {

// The timeline of riser and hit (kCtrlTagWaveform).
class WaveformDisplay
{
public:
  // The riser (body and tail) mixed to mono, with its frame count; null or
  // empty clears the riser waveform.
  virtual void SetRiserPeaks(const float* mono, int frames) = 0;
  // The trimmed hit mixed to mono, with its frame count; null or empty clears
  // the hit waveform.
  virtual void SetHitPeaks(const float* mono, int frames) = 0;
  // Frames of the riser and of the hit the view shows; 0 when it shows none.
  virtual int GetRiserFrames() const = 0;
  virtual int GetHitFrames() const = 0;
  // Where the riser body ends, where the hit starts, the tail's length and the
  // whole timeline, in frames; all 0 when there is no timeline.
  virtual void SetTimeline(int riserBodyFrames, int hitStartFrame, int tailFrames, int totalFrames) = 0;
  // The playhead as a fraction of the timeline; outside 0..1 hides it.
  virtual void SetPlayhead(float fraction) = 0;
  // Linear gains of the riser and hit waveforms and the fade-in as a fraction
  // of the riser body.
  virtual void SetGains(float riserGain, float hitGain, float fadeIn) = 0;

protected:
  ~WaveformDisplay() = default;
};

// The loaded sample with its trim handles (kCtrlTagHitPreview).
class HitPreviewDisplay
{
public:
  // The loaded sample mixed to mono; null or numFrames < 1 clears the view.
  virtual void SetData(const float* samples, int numFrames, double sampleRate) = 0;
  // Frames of the sample the view shows; 0 when it shows none.
  virtual int GetNumFrames() const = 0;
  // The trims in force ("Trim Start", "Trim End" in milliseconds).
  virtual void SetCommittedTrims(double startMs, double endMs) = 0;
  // Whether the sample can be trimmed at all (it is longer than the shortest hit).
  virtual void SetTrimmingEnabled(bool enabled) = 0;

protected:
  ~HitPreviewDisplay() = default;
};

// The release knob's badge for a riser whose tail is shorter than the
// release asked for (kCtrlTagRiserRelease).
class ReleaseLimitDisplay
{
public:
  // limited with the tail's length (tailFrames / sampleRate), or not limited.
  virtual void SetLimited(bool limited, int tailFrames, double sampleRate) = 0;

protected:
  ~ReleaseLimitDisplay() = default;
};

} // namespace mokan
