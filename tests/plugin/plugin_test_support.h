// Plug-in objects driven by the headless host, and made-up risers and hits
// whose samples show which voice played which frame.
#pragma once

#include "framework/base/HeadlessHost.h"
#include "plugin/MOKAN.h"
#include "tests/plugin/mokan_test_access.h"

#include <memory>
#include <vector>

namespace mokan_test {

// A riser whose channels hold value at every frame.
std::shared_ptr<mokan::RiserData> MakeRiser(int frames, int riserFrames, int crossfadeHalfFrames, float value,
                                            int sampleVersion, double sampleRate = 44100.0);
// A riser whose left and right channels hold frame * step (a ramp that tells
// which frame is playing).
std::shared_ptr<mokan::RiserData> MakeRampRiser(int frames, int riserFrames, int crossfadeHalfFrames,
                                                float step, int sampleVersion);
// A hit sample of frames frames holding value, at 44100 Hz.
std::shared_ptr<mokan::SampleData> MakeHit(int frames, float value);

// A plug-in with its host, reset to 44100 Hz and 64-frame blocks, with
// "Fade In" 0 so the riser plays at full level from its first frame.
struct PlayerRig
{
  PlayerRig(double sampleRate = 44100.0, int blockSize = 64);

  // Leaves riser and hit as a finished render with its pending hit (hit
  // region startFrame..endFrame, or the whole hit when endFrame < 0) and
  // runs an empty block so the player takes them up.
  void Load(std::shared_ptr<mokan::RiserData> riser, std::shared_ptr<mokan::SampleData> hit,
            int startFrame = 0, int endFrame = -1);

  void NoteOn(int offset, int velocity = 127) { host.QueueMidi(iplug::IMidiMsg::NoteOn(offset, 0, 60, velocity)); }
  void NoteOff(int offset) { host.QueueMidi(iplug::IMidiMsg::NoteOff(offset, 0, 60)); }
  // Renders n frames in blocks and returns the left channel.
  std::vector<double> RenderLeft(int n);

  std::unique_ptr<MOKAN> plug;
  iplug::HeadlessHost host;
  int nextVersion = 1;
};

} // namespace mokan_test
