#include "engine/matrix_verb.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace mokan {

namespace {

// Length multipliers of lines A..M. A line of lines A..L is prime x size long
// (at most prime x 100); its array has 211 elements of headroom on top.
constexpr std::array<int32_t, kNumMatrixVerbLines> kLinePrimes{79, 73, 71, 67, 61, 59, 53, 47, 43, 41, 37, 31, 29};
constexpr int32_t kLineHeadroom = 211;
// A matrix block reads every frame's taps before it writes any frame's new
// element, which needs each matrix line (at least the shortest prime x the
// smallest size of 10 long, plus one) to cycle through more elements than a
// block's frames and the farthest read past the oldest element together
// (twice the deepest modulation of 102.7, plus one for the interpolation).
static_assert(kLinePrimes[kLineH] * 10 + 1 > static_cast<int32_t>(kMatrixBlockFrames) + 2 * 103 + 1);

constexpr double kInputFilterQ = 1.618033988749895;
constexpr double kMatrixFilterQ = 0.6180339887498949;
constexpr double kOutputFilterQ = 0.5;

// Highest filter cutoff in cycles per sample. A cutoff at or above half the
// sample rate (from 11 025 to about 20 000 Hz the 1000..10000 Hz cutoff
// reaches it) makes tan() fold over and the lowpasses unstable, and the
// reverb would run off to infinity; such rates get a cutoff just below Nyquist.
constexpr double kMaxFilterFreq = 0.49;

// Initial modulation rate and left/right phase of matrix lines A..H.
constexpr std::array<double, kNumMatrixLines> kModulationRates{0.003251, 0.002999, 0.002917, 0.002749,
                                                               0.002503, 0.002423, 0.002146, 0.002088};
constexpr std::array<double, kNumMatrixLines> kLeftPhases{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
constexpr std::array<double, kNumMatrixLines> kRightPhases{0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5};

// Inputs below this magnitude are replaced by a tiny noise value so the
// filters and lines never run on denormals or exact zeros.
constexpr double kSilenceThreshold = 1.18e-23;
constexpr double kSilenceNoiseScale = 1.18e-17;

// Clamps to 0..1; NaN becomes 0 so no undefined value reaches the line lengths.
float ClampUnit(float value)
{
  if (!(value > 0.0f))
    return 0.0f;
  return value < 1.0f ? value : 1.0f;
}

MatrixVerbFilterCoefficients LowpassCoefficients(double k, double q)
{
  const double kSquared = k * k;
  const double norm = 1.0 / (k / q + 1.0 + kSquared);
  MatrixVerbFilterCoefficients c;
  c.a0 = kSquared * norm;
  c.a1 = 2.0 * c.a0;
  c.a2 = c.a0;
  c.b1 = 2.0 * (kSquared - 1.0) * norm;
  c.b2 = (1.0 - k / q + kSquared) * norm;
  return c;
}

// Next position of a line of length n: it cycles through elements 0..n.
int32_t AdvancePosition(int32_t position, int32_t length)
{
  return (position >= length || position < -1) ? 0 : position + 1;
}

// The exponent e with value = fraction x 2^e, |fraction| in [0.5, 1), as
// std::frexp gives it, read from the bits of a normal float; zero,
// subnormals, infinities and NaN go to std::frexp itself.
int FloatExponent(float value)
{
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  if (biased == 0 || biased == 0xFF)
  {
    int exponent = 0;
    std::frexp(value, &exponent);
    return exponent;
  }
  return biased - 126;
}

// 2^e, exactly as std::ldexp(1.0, e) gives it: built from its bits in the
// range of normal doubles.
double PowerOfTwo(int e)
{
  if (e < -1022 || e > 1023)
    return std::ldexp(1.0, e);
  return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52);
}

} // namespace

float ClampReverbLush(float lush)
{
  return ClampUnit(lush);
}

AirwindowsMatrixVerbParams MatrixVerbParamsForLush(float lush)
{
  const float l = ClampReverbLush(lush);
  AirwindowsMatrixVerbParams p;
  p.filter = 0.75f + l * (0.97f - 0.75f);
  p.damping = 0.08f + l * (0.25f - 0.08f);
  p.speed = 0.1f;
  p.vibrato = 0.0f;
  p.roomSize = 0.52f + l * (0.78f - 0.52f);
  p.flavor = 0.5f;
  p.predelay = 0.0f;
  p.wet = 1.0f;
  return p;
}

MatrixVerbSetup ComputeMatrixVerbSetup(const AirwindowsMatrixVerbParams& params, double sampleRate)
{
  const double filter = ClampUnit(params.filter);
  const double damping = ClampUnit(params.damping);
  const double speed = ClampUnit(params.speed);
  const double vibrato = ClampUnit(params.vibrato);
  const double roomSize = ClampUnit(params.roomSize);
  const double flavor = ClampUnit(params.flavor);
  const double predelay = ClampUnit(params.predelay);

  MatrixVerbSetup s;
  s.wet = ClampUnit(params.wet);

  s.freq = (filter * 9000.0 + 1000.0) / sampleRate;
  if (!(s.freq > 0.0 && s.freq < kMaxFilterFreq))
    s.freq = kMaxFilterFreq;
  const double k = std::tan(std::numbers::pi * s.freq);
  s.inputFilter = LowpassCoefficients(k, kInputFilterQ);
  s.matrixFilter = LowpassCoefficients(k, kMatrixFilterQ);
  s.outputFilter = LowpassCoefficients(k, kOutputFilterQ);

  s.vibSpeed = 0.06 + speed;
  s.vibDepth = (vibrato * vibrato * vibrato + 0.027) * 100.0;
  s.size = roomSize * roomSize * 90.0 + 10.0;

  const double damp = 0.5 * damping + 0.002 * s.size - 0.82 + 1.0;
  s.depthFactor = 1.0 - damp * damp * damp * damp;
  s.blend = 0.955 - 0.007 * s.size;

  const double flavorSpread = 2.0 * (flavor - 0.5);
  s.crossmod = flavorSpread * flavorSpread * flavorSpread * 0.5;
  const double crossmodAmount = std::fabs(s.crossmod);
  s.regen = (0.5 - 0.031 * crossmodAmount) * s.depthFactor;

  for (int line = kLineA; line <= kLineL; ++line)
    s.lineLengths[line] = static_cast<int32_t>(kLinePrimes[line] * s.size);

  const double predelayLength =
      predelay * (29.0 * s.size - 56.0 * s.size * crossmodAmount);
  s.lineLengths[kLineM] = std::clamp(static_cast<int32_t>(predelayLength), 0, kMaxPredelayLength);
  return s;
}

AirwindowsMatrixVerb::AirwindowsMatrixVerb()
{
  for (int line = 0; line < kNumMatrixLines; ++line)
  {
    const size_t elements = static_cast<size_t>(kLinePrimes[line]) * 100 + kLineHeadroom;
    delayLeft[line].assign(elements, 0.0);
    delayRight[line].assign(elements, 0.0);
  }
  inputLeft.emplace(EMatrixVerbChannel::kLeft);
  inputRight.emplace(EMatrixVerbChannel::kRight);
}

AirwindowsMatrixVerb::AirwindowsMatrixVerb(EMatrixVerbChannel channel) : AirwindowsMatrixVerb()
{
  // The other channel's lines are never touched: give their memory back.
  hasLeft = channel == EMatrixVerbChannel::kLeft;
  hasRight = !hasLeft;
  auto& unused = hasLeft ? delayRight : delayLeft;
  for (std::vector<double>& line : unused)
    std::vector<double>().swap(line);
  (hasLeft ? inputRight : inputLeft).reset();
}

namespace {

// The kernel's noise generator: one step per frame.
uint32_t NextNoise(uint32_t noise)
{
  noise ^= noise << 13;
  noise ^= noise >> 17;
  noise ^= noise << 5;
  return noise;
}

} // namespace

MatrixVerbInputStage::MatrixVerbInputStage(EMatrixVerbChannel channel)
  : mNoise(kMatrixVerbNoiseSeeds[channel == EMatrixVerbChannel::kLeft ? 0 : 1])
{
  for (int i = 0; i < kNumAllpassLines; ++i)
    mAllpasses[i].memory.assign(static_cast<size_t>(kLinePrimes[kLineI + i]) * 100 + kLineHeadroom, 0.0);
  mPredelay.memory.assign(static_cast<size_t>(kLinePrimes[kLineM]) * 100 + kLineHeadroom, 0.0);
}

void MatrixVerbInputStage::Process(const float* in, size_t numFrames, const MatrixVerbSetup& setup,
                                   double* values)
{
  const MatrixVerbFilterCoefficients& filter = setup.inputFilter;
  const int32_t predelayLength = setup.lineLengths[kLineM];
  for (size_t f = 0; f < numFrames; ++f)
  {
    double* const frameValues = values + f * kInputStageValues;
    double x = in[f];
    if (std::fabs(x) < kSilenceThreshold)
      x = mNoise * kSilenceNoiseScale;
    mNoise = NextNoise(mNoise);
    frameValues[0] = x;

    if (predelayLength > 0)
    {
      const int32_t write = mPredelay.position;
      mPredelay.position = AdvancePosition(mPredelay.position, predelayLength);
      mPredelay.memory[write] = x;
      x = mPredelay.memory[mPredelay.position];
    }

    // The input lowpass, in transposed direct form II.
    const double filtered = filter.a0 * x + mFilterState1;
    mFilterState1 = filter.a1 * x - filter.b1 * filtered + mFilterState2;
    mFilterState2 = filter.a2 * x - filter.b2 * filtered;
    const double sine = std::sin(filtered * setup.wet);

    // Four diffusing allpasses, all fed with the same signal.
    for (int i = 0; i < kNumAllpassLines; ++i)
    {
      Line& line = mAllpasses[i];
      const int32_t write = line.position;
      line.position = AdvancePosition(line.position, setup.lineLengths[kLineI + i]);
      const double delayed = line.memory[line.position];
      const double stored = sine - 0.5 * delayed;
      line.memory[write] = stored;
      frameValues[1 + i] = 0.5 * stored + delayed;
    }
  }
}

template <bool kLeft>
void AirwindowsMatrixVerb::processChannelBlock(const double* inputStage, float* out, size_t count,
                                               const MatrixVerbSetup& setup, const BlockPositions& positions,
                                               const double* modulation)
{
  auto& delay = kLeft ? delayLeft : delayRight;
  auto& matrix = [this]() -> auto& {
    if constexpr (kLeft)
      return matrixLeft;
    else
      return matrixRight;
  }();
  uint32_t& noise = kLeft ? noiseLeft : noiseRight;
  // Transposed direct form II with the record's coefficients and this channel's state pair.
  const auto runFilter = [](Filter& f, double in) {
    double& state1 = kLeft ? f.leftState1 : f.rightState1;
    double& state2 = kLeft ? f.leftState2 : f.rightState2;
    const double y = f.a0 * in + state1;
    state1 = f.a1 * in - f.b1 * y + state2;
    state2 = f.a2 * in - f.b2 * y;
    return y;
  };

  // After the input stage (inputStage), a frame goes through the matrix and
  // the output (arcsine, output lowpass, dither). Within a block no frame
  // reads a line element another frame of the block writes: a frame writes
  // just behind its line's oldest element and reads from the oldest element
  // on, and the line is longer than a block and the reads' reach together.
  // So the matrix runs as steps over the whole block: every frame's taps are
  // read, mixed into the sum and the feedback, and only then the block's new
  // elements written, each frame's from its allpass and the feedback of the
  // frame before. Each step repeats the same arithmetic frame after frame
  // (four frames at once where the processor can), the lowpasses' chains of
  // dependent steps run on their own, and every value is the same as frame
  // by frame.
  MatrixTapReads reads;
  reads.offsets = modulation;
  reads.blend = setup.blend;
  for (int i = 0; i < kNumMatrixLines; ++i)
  {
    reads.lines[i] = delay[kLineA + i].data();
    reads.cycles[i] = lines[kLineA + i].length + 1;
    reads.oldest[i] = positions[i].data() + 1;
  }
  MatrixBlockValues taps;
  ReadMatrixTaps(reads, count, taps);
  std::array<double, kBlockFrames> sums;
  MatrixBlockValues feedback;
  MixMatrixTaps(taps, setup.crossmod, setup.regen, count, sums.data(), feedback);

  // Each matrix line takes one allpass output (I..L) plus its own feedback of the frame before.
  constexpr std::array<int, kNumMatrixLines> kFeedingAllpass{3, 2, 1, 0, 0, 1, 2, 3};
  for (int i = 0; i < kNumMatrixLines; ++i)
  {
    WriteMatrixLine(delay[kLineA + i].data(), positions[i].data(), inputStage + 1 + kFeedingAllpass[i],
                    kInputStageValues, matrix[i].feedback, feedback[i].data(), count);
    if (count > 0)
      matrix[i].feedback = feedback[i][count - 1];
  }

  std::array<double, kBlockFrames> matrixOutBlock;
  for (size_t f = 0; f < count; ++f)
    matrixOutBlock[f] = std::clamp(runFilter(matrixFilter, sums[f]), -1.0, 1.0);

  for (size_t f = 0; f < count; ++f)
  {
    const double shaped = runFilter(outputFilter, std::asin(matrixOutBlock[f]));
    double value = setup.wet == 1.0 ? shaped : shaped + inputStage[f * kInputStageValues] * (1.0 - setup.wet);

    // Dither scaled to the output's single-precision exponent.
    const int exponent = FloatExponent(static_cast<float>(value));
    noise = NextNoise(noise);
    value += (static_cast<double>(noise) - 2147483647.0) * 5.5e-36 * PowerOfTwo(exponent + 62);
    out[f] = static_cast<float>(value);
  }
}

void AirwindowsMatrixVerb::applySetup(const MatrixVerbSetup& setup)
{
  const auto storeFilter = [&](Filter& f, double q, const MatrixVerbFilterCoefficients& c) {
    f.freq = setup.freq;
    f.q = q;
    f.a0 = c.a0;
    f.a1 = c.a1;
    f.a2 = c.a2;
    f.b1 = c.b1;
    f.b2 = c.b2;
  };
  storeFilter(matrixFilter, kMatrixFilterQ, setup.matrixFilter);
  storeFilter(outputFilter, kOutputFilterQ, setup.outputFilter);
  for (int line = 0; line < kNumMatrixLines; ++line)
    lines[line].length = setup.lineLengths[kLineA + line];
}

void AirwindowsMatrixVerb::advanceBlock(size_t count, BlockPositions& positions)
{
  // Line by line: each line's positions are one short chain of its own.
  for (int i = 0; i < kNumMatrixLines; ++i)
  {
    Line& line = lines[kLineA + i];
    std::array<int32_t, kBlockFrames + 1>& at = positions[i];
    int32_t position = line.position;
    at[0] = position;
    size_t f = 0;
    while (f < count)
    {
      if (position >= line.length || position < -1)
      {
        // The step AdvancePosition makes at the end of the line.
        position = AdvancePosition(position, line.length);
        at[++f] = position;
        continue;
      }
      // Below the end a line moves on one element a frame: a run of steps
      // with no chain between them.
      const size_t run = std::min(count - f, static_cast<size_t>(line.length - position));
      for (size_t k = 1; k <= run; ++k)
        at[f + k] = position + static_cast<int32_t>(k);
      position += static_cast<int32_t>(run);
      f += run;
    }
    line.position = position;
  }
}

MatrixVerbModulation::MatrixVerbModulation(EMatrixVerbChannel channel)
  : mPhases(channel == EMatrixVerbChannel::kLeft ? kLeftPhases : kRightPhases)
{
}

namespace {

// How far each line's phase moves per frame; both channels' lines move at the
// same rates.
std::array<double, kNumMatrixLines> ModulationSteps(const MatrixVerbSetup& setup)
{
  std::array<double, kNumMatrixLines> steps{};
  for (int i = 0; i < kNumMatrixLines; ++i)
    steps[i] = kModulationRates[i] * setup.vibSpeed;
  return steps;
}

} // namespace

void MatrixVerbModulation::Skip(size_t numFrames, const MatrixVerbSetup& setup)
{
  // The same additions, one frame at a time, as Advance makes.
  const std::array<double, kNumMatrixLines> steps = ModulationSteps(setup);
  for (size_t frame = 0; frame < numFrames; ++frame)
  {
    for (int i = 0; i < kNumMatrixLines; ++i)
      mPhases[i] += steps[i];
  }
}

void MatrixVerbModulation::Advance(size_t numFrames, const MatrixVerbSetup& setup, double* offsets)
{
  mSines.Advance(mPhases, ModulationSteps(setup), numFrames, setup.vibDepth, offsets);
}

template <bool kRunLeft, bool kRunRight>
void AirwindowsMatrixVerb::processFrames(const float* inL, const float* inR, float* outL, float* outR,
                                         size_t numFrames, const AirwindowsMatrixVerbParams& params,
                                         const double* modulation, const double* inputStage)
{
  const MatrixVerbSetup setup = ComputeMatrixVerbSetup(params, sampleRate);
  applySetup(setup);

  // The modulation does not depend on the signal, and the input stage not
  // on the rest of the kernel: for a block of frames both are worked out
  // first (or elsewhere altogether), the modulation in a loop of independent
  // sines the processor can overlap, and the matrix, one long chain of
  // dependent steps, only reads them. The values are the same either way.
  // So are the matrix lines' positions, which both channels share.
  std::array<double, kBlockFrames * kNumMatrixLines> offsetsL;
  std::array<double, kBlockFrames * kNumMatrixLines> offsetsR;
  std::array<double, kBlockFrames * kInputStageValues> inputL;
  std::array<double, kBlockFrames * kInputStageValues> inputR;
  BlockPositions positions;
  for (size_t start = 0; start < numFrames; start += kBlockFrames)
  {
    const size_t count = std::min(kBlockFrames, numFrames - start);
    const double* blockOffsetsL = offsetsL.data();
    const double* blockOffsetsR = offsetsR.data();
    if (modulation != nullptr)
    {
      blockOffsetsL = blockOffsetsR = modulation + start * kNumMatrixLines;
    }
    else
    {
      if constexpr (kRunLeft)
        modulationLeft.Advance(count, setup, offsetsL.data());
      if constexpr (kRunRight)
        modulationRight.Advance(count, setup, offsetsR.data());
    }
    const double* blockInputL = inputL.data();
    const double* blockInputR = inputR.data();
    if (inputStage != nullptr)
    {
      blockInputL = blockInputR = inputStage + start * kInputStageValues;
    }
    else
    {
      if constexpr (kRunLeft)
        inputLeft->Process(inL + start, count, setup, inputL.data());
      if constexpr (kRunRight)
        inputRight->Process(inR + start, count, setup, inputR.data());
    }
    advanceBlock(count, positions);
    if constexpr (kRunLeft)
      processChannelBlock<true>(blockInputL, outL + start, count, setup, positions, blockOffsetsL);
    if constexpr (kRunRight)
      processChannelBlock<false>(blockInputR, outR + start, count, setup, positions, blockOffsetsR);
  }
}

void AirwindowsMatrixVerb::ProcessStereo(const float* inL, const float* inR, float* outL, float* outR,
                                         size_t numFrames, const AirwindowsMatrixVerbParams& params)
{
  if (hasLeft && hasRight)
    processFrames<true, true>(inL, inR, outL, outR, numFrames, params);
}

void AirwindowsMatrixVerb::ProcessChannel(const float* in, float* out, size_t numFrames,
                                          const AirwindowsMatrixVerbParams& params)
{
  ProcessChannel(in, out, numFrames, params, nullptr);
}

void AirwindowsMatrixVerb::ProcessChannel(const float* in, float* out, size_t numFrames,
                                          const AirwindowsMatrixVerbParams& params, const double* modulation)
{
  if (hasLeft && !hasRight)
    processFrames<true, false>(in, nullptr, out, nullptr, numFrames, params, modulation);
  else if (hasRight && !hasLeft)
    processFrames<false, true>(nullptr, in, nullptr, out, numFrames, params, modulation);
}

void AirwindowsMatrixVerb::ProcessChannelWithInputStage(const double* inputStage, float* out, size_t numFrames,
                                                        const AirwindowsMatrixVerbParams& params,
                                                        const double* modulation)
{
  if (hasLeft && !hasRight)
    processFrames<true, false>(nullptr, nullptr, out, nullptr, numFrames, params, modulation, inputStage);
  else if (hasRight && !hasLeft)
    processFrames<false, true>(nullptr, nullptr, nullptr, out, numFrames, params, modulation, inputStage);
}

} // namespace mokan
