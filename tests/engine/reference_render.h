// A slow, literal model of what the engine must compute: the matrix reverb
// frame by frame, the reversed reverb of a hit and the riser made from it.
// The tests compare the engine's output with it bit for bit, so any change of
// a line's feed, a constant, a gain, a fade or a pipeline step shows.
//
// Written from the algorithm's description, not from the engine: it keeps one
// plain struct per channel, spells every step out in the order it is defined,
// and shares no code with the engine.
#pragma once

#include <cstdint>
#include <vector>

namespace mokan::reference {

struct Stereo
{
  std::vector<float> left;
  std::vector<float> right;
};

// The kernel's eight controls, each taken as 0..1.
struct MatrixVerbControls
{
  float filter = 0.0f;
  float damping = 0.0f;
  float speed = 0.0f;
  float vibrato = 0.0f;
  float roomSize = 0.0f;
  float flavor = 0.5f;
  float predelay = 0.0f;
  float wet = 1.0f;
};

// The kernel's controls for a Lush value (already within 0..1), in single precision.
MatrixVerbControls ControlsForLush(float lush);

// The kernel from its initial state over the whole input. sampleRate must be
// high enough that the filter cutoff stays below Nyquist (22 050 Hz and up).
Stereo MatrixVerb(const Stereo& in, double sampleRate, const MatrixVerbControls& controls);

// The reverb engine: Lush clamped, the kernel at the Lush controls, and the
// dry/wet mix; a copy of the input at Lush 0.
Stereo Reverb(const Stereo& in, double sampleRate, float lush);

// The cached buffer of a full render at the hit's own rate: frames
// [startFrame, endFrame) of the hit, five seconds of silence appended,
// the reverb, the trailing silence cut at the threshold taken from the peak,
// reversed.
Stereo ReversedReverb(const Stereo& hit, int startFrame, int endFrame, double rate, float lush);

// The riser's lengths for a reversed buffer of reversedFrames frames.
struct RiserTiming
{
  int riserFrames = 0;
  int crossfadeHalfFrames = 0;
  int releaseFrames = 0;
  int tailFrames = 0;
  int fadeFrames = 0;
  double ratio = 1.0;
};

RiserTiming Timing(double rate, double bpm, double beats, double releaseMs, bool beatTail, int reversedFrames);

// The riser for a timing whose ratio is exactly 1 (so the stretch is a copy):
// the 25 ms fade-in when fadeIn, then the release or beat-tail fade.
Stereo RiserAtUnitRatio(const Stereo& reversed, double rate, const RiserTiming& timing, bool beatTail,
                        bool fadeIn);

// A tempo at which the riser's body plus its tail is exactly reversedFrames
// long, so that the stretch ratio is 1; 0 when no tempo near the estimate does it.
double TempoForUnitRatio(double rate, double beats, double releaseMs, bool beatTail, int reversedFrames);

} // namespace mokan::reference
