/*
 * Converts VST3 note events into MIDI messages, clamping offset, channel, pitch and velocity into
 * their MIDI ranges.
 */
#include "framework/vst3/VST3Events.h"

#include <algorithm>
#include <cmath>

namespace iplug::vst3 {

using Steinberg::Vst::Event;

int VelocityToMidi(float velocity)
{
  // The negated test also sends NaN and negative velocities to 0.
  if (!(velocity > 0.f))
    return 0;
  return static_cast<int>(std::lround(std::min(velocity, 1.f) * 127.f));
}

bool NoteEventToMidiMsg(const Event& event, int numSamples, IMidiMsg& msg)
{
  // With numSamples 0 the upper bound is max(0, -1) = 0, so the offset becomes 0 rather than the
  // clamp getting an inverted range.
  const int offset = std::clamp(static_cast<int>(event.sampleOffset), 0, std::max(0, numSamples - 1));
  switch (event.type)
  {
  case Event::kNoteOnEvent:
  {
    int velocity = VelocityToMidi(event.noteOn.velocity);
    // A velocity of 0.003 rounds to 0, which MIDI reads as a note-off, so it is raised to 1.
    if (velocity == 0 && event.noteOn.velocity > 0.f)
      velocity = 1;
    msg = IMidiMsg::NoteOn(offset, std::clamp<int>(event.noteOn.channel, 0, 15),
                           std::clamp<int>(event.noteOn.pitch, 0, 127), velocity);
    return true;
  }
  case Event::kNoteOffEvent:
    msg = IMidiMsg::NoteOff(offset, std::clamp<int>(event.noteOff.channel, 0, 15),
                            std::clamp<int>(event.noteOff.pitch, 0, 127), VelocityToMidi(event.noteOff.velocity));
    return true;
  default:
    return false;
  }
}

} // namespace iplug::vst3
