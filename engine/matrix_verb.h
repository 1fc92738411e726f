// The matrix reverb kernel: per channel a predelay, an input lowpass, four
// diffusing allpass lines, eight modulated delay lines joined by a feedback
// matrix, a lowpass on the matrix sum and an output lowpass, with a sine
// before and an arcsine after the matrix and a floating-point dither at the
// end. All arithmetic is in double precision, sample by sample.
#pragma once

#include "engine/matrix_block.h"
#include "engine/stepped_sines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mokan {

// The kernel's eight controls. Each is clamped to 0..1 before use.
struct AirwindowsMatrixVerbParams
{
  float filter = 0.0f;   // cutoff of the three lowpass filters: filter x 9000 + 1000 Hz
  float damping = 0.0f;  // lowers the feedback
  float speed = 0.0f;    // speed of the delay-line modulation
  float vibrato = 0.0f;  // depth of the delay-line modulation
  float roomSize = 0.0f; // length of every delay line
  float flavor = 0.0f;   // cross-modulation of lines A and E, shorter predelay, less feedback; 0.5 is neutral
  float predelay = 0.0f; // predelay length as a fraction of its maximum
  float wet = 0.0f;      // gain into the reverb; the dry share of the output is 1 - wet
};

// The kernel parameters the reverb engine uses for a Lush value (clamped to 0..1;
// NaN counts as 0). Computed in single precision.
AirwindowsMatrixVerbParams MatrixVerbParamsForLush(float lush);

// Lush clamped to 0..1, with NaN taken as 0.
float ClampReverbLush(float lush);

// Delay lines A..M, indices into the kernel's line tables.
enum EMatrixVerbLine : int
{
  kLineA = 0, kLineB, kLineC, kLineD, kLineE, kLineF, kLineG, kLineH, // feedback matrix
  kLineI, kLineJ, kLineK, kLineL,                                     // diffusing allpasses
  kLineM,                                                             // predelay
  kNumMatrixVerbLines
};

inline constexpr int kNumMatrixLines = kMatrixBlockLines;
static_assert(kNumMatrixLines == SteppedSines::kCount, "one stepped sine per matrix line");
inline constexpr int kNumAllpassLines = 4;
inline constexpr int32_t kMaxPredelayLength = 3110;
// Where each channel's noise generator starts (left, right).
inline constexpr std::array<uint32_t, 2> kMatrixVerbNoiseSeeds{17, 29};

struct MatrixVerbFilterCoefficients
{
  double a0 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;
  double b1 = 0.0;
  double b2 = 0.0;
};

// Everything the kernel derives from its parameters and the sample rate at the
// start of a processing call. The per-frame loop uses only these values.
struct MatrixVerbSetup
{
  double freq = 0.0; // filter cutoff in cycles per sample, kept below half the sample rate
  MatrixVerbFilterCoefficients inputFilter;
  MatrixVerbFilterCoefficients matrixFilter;
  MatrixVerbFilterCoefficients outputFilter;
  double vibSpeed = 0.0;
  double vibDepth = 0.0; // samples
  double size = 0.0;     // 10..100
  double depthFactor = 0.0;
  double blend = 0.0;    // share of the unmodulated oldest sample in each matrix line's output
  double crossmod = 0.0; // -0.5..0.5
  double regen = 0.0;    // feedback gain
  double wet = 0.0;
  std::array<int32_t, kNumMatrixVerbLines> lineLengths{}; // A..L from the room size; M is the predelay (0 = off)
};

MatrixVerbSetup ComputeMatrixVerbSetup(const AirwindowsMatrixVerbParams& params, double sampleRate);

// One channel of the kernel.
enum class EMatrixVerbChannel
{
  kLeft,
  kRight
};

// The delay-line modulation of one channel: for every frame, the offsets (in
// samples) at which the taps of matrix lines A..H read. It depends only on the
// channel, the setup and how many frames came before, not on the signal, so
// it can be worked out ahead of the kernel, on another thread.
class MatrixVerbModulation
{
public:
  explicit MatrixVerbModulation(EMatrixVerbChannel channel);

  // Advances over numFrames frames of a kernel run with setup and writes
  // their offsets, kNumMatrixLines per frame, to offsets.
  void Advance(size_t numFrames, const MatrixVerbSetup& setup, double* offsets);
  // Advances over numFrames frames as Advance does, without working out
  // their offsets: the phases afterwards are the same, bit for bit.
  void Skip(size_t numFrames, const MatrixVerbSetup& setup);

private:
  std::array<double, kNumMatrixLines> mPhases{};
  SteppedSines mSines;
};

// What the input stage hands the rest of the kernel for each frame: the
// frame's input as the kernel reads it (silence replaced by a tiny noise),
// then the outputs of the four diffusing allpasses.
inline constexpr int kInputStageValues = 1 + kNumAllpassLines;

// The input stage of one channel of the kernel: the input, the predelay, the
// input lowpass, the sine and the diffusing allpasses (lines I..M). Nothing
// in it depends on the rest of the kernel, so it can be worked out ahead of
// it, on another thread; its state is its own.
class MatrixVerbInputStage
{
public:
  explicit MatrixVerbInputStage(EMatrixVerbChannel channel);

  // Runs numFrames frames of in through the stage with setup and writes
  // kInputStageValues per frame to values.
  void Process(const float* in, size_t numFrames, const MatrixVerbSetup& setup, double* values);

private:
  struct Line
  {
    std::vector<double> memory;
    int32_t position = 1;
  };

  std::array<Line, kNumAllpassLines> mAllpasses; // lines I..L
  Line mPredelay;                                // line M
  double mFilterState1 = 0.0;
  double mFilterState2 = 0.0;
  uint32_t mNoise;
};

class AirwindowsMatrixVerb
{
public:
  // A kernel for both channels: ProcessStereo.
  AirwindowsMatrixVerb();
  // A kernel for one channel alone: ProcessChannel. Only that channel's
  // delay memory is allocated.
  explicit AirwindowsMatrixVerb(EMatrixVerbChannel channel);

  // Processes numFrames frames and advances the kernel's state, which carries
  // over into a later call on the same object. Needs a kernel for both channels.
  void ProcessStereo(const float* inL, const float* inR, float* outL, float* outR, size_t numFrames,
                     const AirwindowsMatrixVerbParams& params);

  // Processes numFrames frames of the kernel's one channel. Every piece of
  // the kernel's state is either per channel or, like the line positions,
  // the same for both channels at every frame, so the output is bit for bit
  // that channel's output of ProcessStereo: two one-channel kernels may run
  // the two channels on two threads. Needs a one-channel kernel.
  void ProcessChannel(const float* in, float* out, size_t numFrames, const AirwindowsMatrixVerbParams& params);

  // The same with the modulation worked out elsewhere: modulation holds the
  // offsets of these frames from a MatrixVerbModulation of the kernel's
  // channel that has advanced with the same setup, frame for frame, since
  // the kernel's first frame. The output is bit for bit that of the call
  // above. A kernel is run either this way or the other from its start.
  void ProcessChannel(const float* in, float* out, size_t numFrames, const AirwindowsMatrixVerbParams& params,
                      const double* modulation);

  // The same with the input stage worked out elsewhere as well: inputStage
  // holds these frames' values from a MatrixVerbInputStage of the kernel's
  // channel that has processed the input with the same setup, frame for
  // frame, since the kernel's first frame; modulation as above (not null).
  // A kernel is run either this way or another from its start.
  void ProcessChannelWithInputStage(const double* inputStage, float* out, size_t numFrames,
                                    const AirwindowsMatrixVerbParams& params, const double* modulation);

  double sampleRate = 44100.0; // Hz; set before processing

private:
  // A biquad lowpass, run in transposed direct form II, with one state pair per channel.
  struct Filter
  {
    double freq = 0.0; // cycles per sample
    double q = 0.0;
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double leftState1 = 0.0;
    double leftState2 = 0.0;
    double rightState1 = 0.0;
    double rightState2 = 0.0;
  };

  // Read/write position and current length of a matrix line, shared by both channels.
  struct Line
  {
    int32_t position = 1;
    int32_t length = 0;
  };

  struct MatrixLine
  {
    double feedback = 0.0;
  };

  // Frames processed together: the block of one call of processChannelBlock.
  static constexpr size_t kBlockFrames = kMatrixBlockFrames;

  // Where each matrix line stands at each frame of a block, worked out once
  // and used by both channels: frame f writes at [line][f] and reads its
  // oldest element at [line][f + 1], where the line moves on to.
  using BlockPositions = std::array<std::array<int32_t, kBlockFrames + 1>, kNumMatrixLines>;

  // Stores the filter coefficients and line lengths of a processing call's setup.
  void applySetup(const MatrixVerbSetup& setup);
  // Moves every matrix line on by count frames (at most kBlockFrames),
  // recording where it stands at each.
  void advanceBlock(size_t count, BlockPositions& positions);
  // Runs frames of the channels the kernel was made for, with the kernel's
  // own modulation and input stages, or for one channel with the offsets in
  // modulation when that is not null, and the input stage's values in
  // inputStage when that is not null.
  template <bool kRunLeft, bool kRunRight>
  void processFrames(const float* inL, const float* inR, float* outL, float* outR, size_t numFrames,
                     const AirwindowsMatrixVerbParams& params, const double* modulation = nullptr,
                     const double* inputStage = nullptr);

  // count frames (at most kBlockFrames) of one channel, from the input
  // stage's values (kInputStageValues per frame) to the dithered outputs,
  // with each frame's positions and its tap offsets of lines A..H
  // (kNumMatrixLines per frame).
  template <bool kLeft>
  void processChannelBlock(const double* inputStage, float* out, size_t count, const MatrixVerbSetup& setup,
                           const BlockPositions& positions, const double* modulation);

  Filter matrixFilter;
  Filter outputFilter;
  std::array<std::vector<double>, kNumMatrixLines> delayLeft;
  std::array<std::vector<double>, kNumMatrixLines> delayRight;
  std::array<Line, kNumMatrixLines> lines;
  std::array<MatrixLine, kNumMatrixLines> matrixLeft;
  std::array<MatrixLine, kNumMatrixLines> matrixRight;
  MatrixVerbModulation modulationLeft{EMatrixVerbChannel::kLeft};
  MatrixVerbModulation modulationRight{EMatrixVerbChannel::kRight};
  std::optional<MatrixVerbInputStage> inputLeft;  // for the channels the kernel is made for
  std::optional<MatrixVerbInputStage> inputRight;
  uint32_t noiseLeft = kMatrixVerbNoiseSeeds[0];
  uint32_t noiseRight = kMatrixVerbNoiseSeeds[1];
  bool hasLeft = true;  // the left channel's delay memory is allocated
  bool hasRight = true; // the right channel's delay memory is allocated
};

} // namespace mokan
