/*
 * Prepares a loaded MOKAN instance for playback and plays single notes through it until one
 * sounds. PrepareToPlay must run first: it attaches the play head, chooses realtime or offline
 * mode and primes processing with one empty block. RestoreState puts raw component state bytes
 * back. PlayNote and StopNote render one note and its release, and PlayNoteUntilItSounds repeats
 * them, pumping JUCE's message loop between tries, until the output is not silent or the timeout
 * passes.
 */
#include "note_render.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>

namespace vst3host {

void PrepareToPlay(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, double sampleRate, int blockSize,
                   bool offline)
{
  juce::AudioPluginInstance& instance = plugin.Instance();
  // The play head and the offline flag are set before prepareToPlay, so the instance is prepared
  // already knowing both.
  instance.setPlayHead(&playHead);
  instance.setNonRealtime(offline);
  instance.prepareToPlay(sampleRate, blockSize);
  juce::AudioBuffer<float> buffer(2, blockSize);
  juce::MidiBuffer midi;
  // One block with no MIDI primes processing; the play head is not advanced for it, so the first
  // note still starts at sample 0.
  instance.processBlock(buffer, midi);
}

bool RestoreState(LoadedPlugin& plugin, std::vector<uint8_t>& state)
{
  Steinberg::MemoryStream stream(state.data(), static_cast<Steinberg::TSize>(state.size()));
  // Success is just setState returning kResultOk on the bytes as given.
  return plugin.Component().setState(&stream) == Steinberg::kResultOk;
}

Render PlayNote(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int frames, int blockSize)
{
  Render render;
  juce::AudioBuffer<float> buffer(2, blockSize);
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
      render.finite = render.finite && std::isfinite(left) && std::isfinite(right);
      render.left.push_back(left);
    }
  }
  return render;
}

void StopNote(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int blockSize)
{
  juce::AudioBuffer<float> buffer(2, blockSize);
  for (int block = 0; block < 4; ++block)
  {
    juce::MidiBuffer midi;
    if (block == 0)
      midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    plugin.Instance().processBlock(buffer, midi);
    playHead.Advance(blockSize);
  }
}

Render PlayNoteUntilItSounds(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int frames, int blockSize,
                             std::chrono::duration<double> timeout, int& attempts)
{
  Render render;
  attempts = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Unlike a do-while, a zero timeout plays nothing: the render comes back empty and attempts
  // stays 0.
  while (std::chrono::steady_clock::now() < deadline)
  {
    ++attempts;
    render = PlayNote(plugin, playHead, frames, blockSize);
    // Any nonzero sample counts as sounding, and in that case the note is left playing with no
    // StopNote.
    if (Peak(render.left, 0, render.left.size()) > 0.f)
      break;
    StopNote(plugin, playHead, blockSize);
    // About 100 ms of message loop lets work posted to the message thread run before the next try.
    RunMessageLoop(100);
  }
  return render;
}

float Peak(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
  float peak = 0.f;
  for (std::size_t i = from; i < to && i < samples.size(); ++i)
    peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

} // namespace vst3host
