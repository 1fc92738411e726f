// Playing MOKAN through JUCE and reading what came out: notes over whole
// renders, and the hit's start, length and pitch in a render.
#pragma once

#include "juce_host.h"

#include <functional>
#include <vector>

namespace vst3host {

struct Render
{
  std::vector<float> left;
  bool finite = true;
};

// The frame after a note's start at which the hit starts (riserFrames -
// crossfadeHalfFrames), with every parameter at its default.
int DefaultHitStartFrame(double sampleRate, double tempo);

// Plays one note from the first frame of a render of frames frames.
Render PlayNote(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int frames, int blockSize);
// Ends the note and lets its stop fade run out.
void StopNote(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int blockSize);

// Plays notes, each followed by its stop, until the render of one meets
// done or seconds have passed; counts the notes in attempts and returns the
// last render. Between notes the plug-in gets nothing but processing calls.
Render PlayUntil(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int frames, int blockSize,
                 const std::function<bool(const Render&)>& done, double seconds, int& attempts);

float Peak(const std::vector<float>& samples, size_t from, size_t to);
// The first frame at which two renders differ; the shorter length when none.
size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b);

// A sine hit inside a render, well above the riser under it.
struct HitMeasure
{
  int frames = 0;          // from hitStart to the last frame above the level
  double frequency = 0.0;  // from the zero crossings between the edge fades
};
HitMeasure MeasureHit(const std::vector<float>& left, int hitStart, double sampleRate, float level);

} // namespace vst3host
