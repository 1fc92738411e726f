/*
 * Plays MOKAN through JUCE block by block against a fixed-tempo play head and measures what comes
 * out. PlayNote renders one note-on from its first frame and keeps the left channel, and StopNote
 * follows it with a note-off and a short tail. PlayUntil repeats that pair until a render
 * satisfies a test's predicate or the time runs out. DefaultHitStartFrame gives the frame where
 * the hit should begin with every parameter at its default, and Peak, FirstDifference and
 * MeasureHit read renders. The play head passed in must be the one the instance plays against,
 * since every block advances it.
 */
#include "host_playback.h"

#include "expected_identity.h"

#include "engine/riser_timing.h"
#include "engine/types.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace vst3host {

int DefaultHitStartFrame(double sampleRate, double tempo)
{
  const auto params = ExpectedParameters();
  // The default of the riser length parameter is an index into kRiserLengthValues, which gives the
  // length in beats; the release also comes from its parameter's default.
  const double lengthBeats =
      mokan::kRiserLengthValues[static_cast<size_t>(params->GetParam(kParamRiserLength)->GetDefault())];
  const mokan::RiserTiming timing = mokan::ComputeRiserTiming(
      sampleRate, tempo, lengthBeats, params->GetParam(kParamRiserRelease)->GetDefault(), mokan::kTransitionFixedRelease, 1);
  return timing.riserFrames - timing.crossfadeHalfFrames;
}

Render PlayNote(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int frames, int blockSize)
{
  Render render;
  juce::AudioBuffer<float> buffer(2, blockSize);
  // frames is rounded up to whole blocks: 1000 frames at a block size of 256 gives four blocks and
  // a render of 1024 samples.
  for (int done = 0; done < frames; done += blockSize)
  {
    juce::MidiBuffer midi;
    if (done == 0)
      midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0);
    buffer.clear();
    plugin.Instance().processBlock(buffer, midi);
    playHead.Advance(blockSize);
    for (int s = 0; s < blockSize; ++s)
    {
      const float left = buffer.getSample(0, s);
      const float right = buffer.getSample(1, s);
      // Both channels are checked for finite values, but only the left is kept.
      render.finite = render.finite && std::isfinite(left) && std::isfinite(right);
      render.left.push_back(left);
    }
  }
  return render;
}

void StopNote(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int blockSize)
{
  juce::AudioBuffer<float> buffer(2, blockSize);
  // Four blocks: the note-off at the start of the first, then three more for the fade; the buffer
  // is never cleared and its output is not read.
  for (int block = 0; block < 4; ++block)
  {
    juce::MidiBuffer midi;
    if (block == 0)
      midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    plugin.Instance().processBlock(buffer, midi);
    playHead.Advance(blockSize);
  }
}

Render PlayUntil(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int frames, int blockSize,
                 const std::function<bool(const Render&)>& done, double seconds, int& attempts)
{
  Render render;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  attempts = 0;
  do
  {
    // The do-while plays at least one note even when seconds is zero or already past.
    ++attempts;
    render = PlayNote(plugin, playHead, frames, blockSize);
    StopNote(plugin, playHead, blockSize);
    if (done(render))
      break;
    // Background work (the sample load, the riser render) goes on meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return render;
}

float Peak(const std::vector<float>& samples, size_t from, size_t to)
{
  float peak = 0.f;
  for (size_t i = from; i < to && i < samples.size(); ++i)
    peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i])
      return i;
  return n;
}

HitMeasure MeasureHit(const std::vector<float>& left, int hitStart, double sampleRate, float level)
{
  HitMeasure measure;
  if (hitStart < 0 || static_cast<size_t>(hitStart) >= left.size())
    return measure;
  // last starts one frame before hitStart, so a hit that never rises above level measures 0
  // frames.
  int last = hitStart - 1;
  for (size_t i = static_cast<size_t>(hitStart); i < left.size(); ++i)
    if (std::fabs(left[i]) > level)
      last = static_cast<int>(i);
  measure.frames = last - hitStart + 1;

  // Sign changes between the 5 ms edge fades: two per period.
  const int edge = static_cast<int>(std::lround(sampleRate * 0.005));
  const int from = hitStart + edge;
  const int to = last - edge;
  if (to - from < edge)
    return measure;
  int crossings = 0;
  for (int i = from + 1; i <= to; ++i)
    if ((left[static_cast<size_t>(i - 1)] < 0.f) != (left[static_cast<size_t>(i)] < 0.f))
      ++crossings;
  // Two crossings make one period; 200 crossings over 24000 frames at 48000 Hz (0.5 s) give 200
  // Hz.
  measure.frequency = crossings / 2.0 / ((to - from) / sampleRate);
  return measure;
}

} // namespace vst3host
