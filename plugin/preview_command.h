// A play or stop request from the editor's preview buttons to the audio thread.
#pragma once

#include <cstdint>

enum EPreviewCommandKind : int32_t
{
  kPreviewStart = 0, // starts playback; any other kind stops it
  kPreviewStop = 1
};

struct PreviewCommand
{
  int32_t kind = kPreviewStop;
  int32_t note = 0;      // MIDI note; not used by the player
  int32_t velocity = 0;  // velocity of a start; the editor sends 100
};
