// VST3 events and controller parameter changes as the MIDI messages the
// plug-in reads.
#pragma once

#include "framework/core/IPlugMidi.h"

#include "pluginterfaces/vst/ivstevents.h"

namespace iplug::vst3 {

// A note-on or note-off as a MIDI message at the event's sample offset
// (kept inside the block). False for every other event. A note-on keeps a
// velocity above 0 above 0, so it never turns into a note-off.
bool NoteEventToMidiMsg(const Steinberg::Vst::Event& event, int numSamples, IMidiMsg& msg);

// VST3 velocity 0..1 as MIDI velocity 0..127 (1 gives 127).
int VelocityToMidi(float velocity);

} // namespace iplug::vst3
