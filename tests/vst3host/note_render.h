// Notes through a loaded plug-in: play one from the first frame of a render,
// stop it, and wait until a note sounds (the sample loads and the riser
// renders in the background; until both are ready a note plays nothing).
#pragma once

#include "juce_host.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vst3host {

// Gives the instance the play head, the processing mode and the rate, and
// runs one block so the plug-in has the host's tempo before anything else.
void PrepareToPlay(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, double sampleRate, int blockSize,
                   bool offline);

// Hands the component a state chunk; true when it takes it.
bool RestoreState(LoadedPlugin& plugin, std::vector<uint8_t>& state);

struct Render
{
  std::vector<float> left;
  bool finite = true; // both channels, every frame
};

// Plays one note from the first frame of a render of frames frames.
Render PlayNote(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int frames, int blockSize);

// A note-off and a few blocks for the stop fade.
void StopNote(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int blockSize);

// Plays notes of frames frames until one sounds, for at most timeout;
// attempts counts the notes played. The last note's render.
Render PlayNoteUntilItSounds(LoadedPlugin& plugin, FixedTempoPlayHead& playHead, int frames, int blockSize,
                             std::chrono::duration<double> timeout, int& attempts);

float Peak(const std::vector<float>& samples, std::size_t from, std::size_t to);

} // namespace vst3host
