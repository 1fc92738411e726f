/*
 * Computes, independently of the engine, the results a render should produce. A stereo matrix
 * reverb uses eight modulated feedback delay lines fed by four parallel allpasses, with a
 * predelay, three biquad lowpasses, sine and arcsine shaping and xorshift dither. ReversedReverb
 * pads a hit region with 5 s of silence, reverbs it at a Lush-dependent mix, trims the decayed end
 * and reverses it. Timing converts rate, tempo, beats and release into body, tail, fade and
 * stretch-ratio figures. RiserAtUnitRatio applies the fades for the case where no stretch is
 * needed, and TempoForUnitRatio searches for the tempo that produces that case.
 */
#include "tests/engine/reference_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace mokan::reference {
namespace {

// Lines A..H feed the matrix, I..L are the allpasses, M is the predelay.
enum Line { A, B, C, D, E, F, G, H, I, J, K, L, M, kLines };

// Each of lines A..L is allocated prime*100+211 slots, while its used length is prime*size with
// size in 10..100, so the largest used index (79*100 = 7900) always fits.
constexpr std::array<int, 12> kPrimes{79, 73, 71, 67, 61, 59, 53, 47, 43, 41, 37, 31}; // A..L
constexpr int kPredelayElements = 3111;
// The predelay length is clamped to 3110, and 3111 slots hold indices 0..3110.
constexpr int kMaxPredelay = 3110;
// Per-line phase increments, multiplied by vibSpeed on every frame.
constexpr std::array<double, 8> kRates{0.003251, 0.002999, 0.002917, 0.002749,
                                       0.002503, 0.002423, 0.002146, 0.002088};
// The right channel starts at other phases than the left, so the two channels' modulation is not
// in step.
constexpr std::array<double, 8> kLeftPhases{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
constexpr std::array<double, 8> kRightPhases{0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5};

struct Biquad
{
  double a0 = 0.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0;
};

// Second-order lowpass from k = tan(pi*f/rate). The numerator sums to 4k²·norm, as does 1+b1+b2,
// so the DC gain is exactly 1.
Biquad Lowpass(double k, double q)
{
  Biquad f;
  const double norm = 1.0 / (k / q + 1.0 + k * k);
  f.a0 = k * k * norm;
  f.a1 = 2.0 * f.a0;
  f.a2 = f.a0;
  f.b1 = 2.0 * (k * k - 1.0) * norm;
  f.b2 = (1.0 - k / q + k * k) * norm;
  return f;
}

// Transposed direct form II with one channel's two state values.
double RunBiquad(const Biquad& f, double x, double& s1, double& s2)
{
  const double y = f.a0 * x + s1;
  s1 = f.a1 * x - f.b1 * y + s2;
  s2 = f.a2 * x - f.b2 * y;
  return y;
}

// Steps a position through 0..n inclusive, so a line of length n cycles over n+1 slots; for n = 3
// it runs 1,2,3,0,1. Values below -1 reset to 0.
int Advance(int p, int n)
{
  return (p >= n || p < -1) ? 0 : p + 1;
}

// Folds a modulated tap index back into 0..n. Callers pass only non-negative w, because both the
// read position and the offset are at least 0.
int Wrap(int w, int n)
{
  return w % (n + 1);
}

double Clamp01(float v)
{
  return static_cast<double>(std::clamp(v, 0.0f, 1.0f));
}

// Everything one channel of the kernel owns.
struct ChannelState
{
  std::array<std::vector<double>, kLines> line;
  double in1 = 0.0, in2 = 0.0;         // input filter
  double matrix1 = 0.0, matrix2 = 0.0; // matrix filter
  double out1 = 0.0, out2 = 0.0;       // output filter
  std::array<double, 8> feedback{};
  std::array<double, 8> phase{};
  // Xorshift state; the seeds 17 and 29 are non-zero, and that matters because a zero state would
  // stay zero forever.
  uint32_t noise = 0;

  ChannelState(uint32_t seed, const std::array<double, 8>& phases) : phase(phases), noise(seed)
  {
    for (int k = A; k <= L; ++k)
      line[k].assign(static_cast<size_t>(kPrimes[k] * 100 + 211), 0.0);
    line[M].assign(kPredelayElements, 0.0);
  }
};

struct Setup
{
  Biquad inputFilter, matrixFilter, outputFilter;
  double vibSpeed = 0.0, vibDepth = 0.0, blend = 0.0, crossmod = 0.0, regen = 0.0, wet = 0.0;
  std::array<int, kLines> length{};
};

// Clamps every control to 0..1 first. For example, roomSize 0.52 gives size 0.2704*90+10 = 34.336,
// so line A has length int(79*34.336) = 2712.
Setup MakeSetup(const MatrixVerbControls& c, double rate)
{
  const double filter = Clamp01(c.filter);
  const double damping = Clamp01(c.damping);
  const double speed = Clamp01(c.speed);
  const double vibrato = Clamp01(c.vibrato);
  const double roomSize = Clamp01(c.roomSize);
  const double flavor = Clamp01(c.flavor);
  const double predelay = Clamp01(c.predelay);

  Setup s;
  // The cutoff as a fraction of the rate: 1000 Hz at filter 0 up to 10000 Hz at filter 1.
  const double freq = (filter * 9000.0 + 1000.0) / rate;
  const double k = std::tan(std::numbers::pi * freq);
  s.inputFilter = Lowpass(k, 1.618033988749895);
  s.matrixFilter = Lowpass(k, 0.6180339887498949);
  s.outputFilter = Lowpass(k, 0.5);
  s.vibSpeed = 0.06 + speed;
  s.vibDepth = (vibrato * vibrato * vibrato + 0.027) * 100.0;
  const double size = roomSize * roomSize * 90.0 + 10.0;
  const double depthBase = 0.5 * damping + 0.002 * size - 0.82 + 1.0;
  const double depthFactor = 1.0 - depthBase * depthBase * depthBase * depthBase;
  s.blend = 0.955 - 0.007 * size;
  const double twist = 2.0 * (flavor - 0.5);
  // flavor 0.5 gives crossmod 0, so A and E are not mixed; flavor 1 gives 0.5.
  s.crossmod = twist * twist * twist * 0.5;
  s.regen = (0.5 - 0.031 * std::fabs(s.crossmod)) * depthFactor;
  for (int x = A; x <= L; ++x)
    s.length[x] = static_cast<int>(kPrimes[x] * size);
  const double predelayFrames = predelay * (29.0 * size - 56.0 * size * std::fabs(s.crossmod));
  // A large crossmod can make the frame count negative, and the clamp then turns the predelay off.
  s.length[M] = std::clamp(static_cast<int>(predelayFrames), 0, kMaxPredelay);
  s.wet = Clamp01(c.wet);
  return s;
}

// Line positions before (write) and after (read) this frame's advance.
struct FramePositions
{
  std::array<int, kLines> before{};
  std::array<int, kLines> after{};
};

// Writes at pos.before and reads at pos.after. Because after is one step ahead in an (n+1)-slot
// cycle, each read returns the value written n frames earlier.
float ProcessFrame(float input, ChannelState& ch, const Setup& s, const FramePositions& pos)
{
  // 1. Input, with the noise state standing in for near-silence.
  double x = input;
  if (std::fabs(x) < 1.18e-23)
    x = ch.noise * 1.18e-17;
  const double dry = x;

  // 2. Predelay.
  if (s.length[M] > 0)
  {
    ch.line[M][pos.before[M]] = x;
    x = ch.line[M][pos.after[M]];
  }

  // 3, 4. Input lowpass, sine.
  const double y = RunBiquad(s.inputFilter, x, ch.in1, ch.in2);
  const double sine = std::sin(y * s.wet);

  // 5. Four allpasses in parallel, each fed with the sine.
  std::array<double, 4> ap{};
  for (int k = I; k <= L; ++k)
  {
    std::vector<double>& d = ch.line[k];
    const double delayed = d[pos.after[k]];
    // Allpass step: the buffer stores the input minus half of the delayed value.
    d[pos.before[k]] = sine - 0.5 * delayed;
    ap[k - I] = 0.5 * (sine - 0.5 * delayed) + delayed;
  }
  const double apI = ap[0], apJ = ap[1], apK = ap[2], apL = ap[3];

  // 6. Matrix lines take an allpass output plus their own feedback.
  const std::array<double, 8> feed{apL, apK, apJ, apI, apI, apJ, apK, apL};
  for (int k = A; k <= H; ++k)
    ch.line[k][pos.before[k]] = feed[k] + ch.feedback[k];

  // 8, 9. Modulated taps blended with the oldest sample.
  std::array<double, 8> o{};
  for (int k = A; k <= H; ++k)
  {
    ch.phase[k] += kRates[k] * s.vibSpeed;
    const int n = s.length[k];
    const std::vector<double>& d = ch.line[k];
    // The offset runs from 0 to 2*vibDepth; at vibrato 0 that is 0..5.4 frames, and the fractional
    // part sets the linear interpolation.
    const double offset = (std::sin(ch.phase[k]) + 1.0) * s.vibDepth;
    const int w = pos.after[k] + static_cast<int>(offset);
    const double f = offset - std::floor(offset);
    const double tap = d[Wrap(w, n)] * (1.0 - f) + d[Wrap(w + 1, n)] * f;
    o[k] = tap * (1.0 - s.blend) + d[pos.after[k]] * s.blend;
  }

  // 10. Cross-modulation of A and E.
  const double keep = 1.0 - std::fabs(s.crossmod);
  const double a = o[A] * keep + s.crossmod * o[E];
  const double e = o[E] * keep + s.crossmod * o[A];

  // 11. Matrix sum.
  const double m = (a + o[B] + o[C] + o[D] + e + o[F] + o[G] + o[H]) * 0.125;

  // 12. Feedback: each line against the other three of its group.
  ch.feedback[A] = (a - (o[B] + o[C] + o[D])) * s.regen;
  ch.feedback[B] = (o[B] - (a + o[C] + o[D])) * s.regen;
  ch.feedback[C] = (o[C] - (a + o[B] + o[D])) * s.regen;
  ch.feedback[D] = (o[D] - (a + o[B] + o[C])) * s.regen;
  ch.feedback[E] = (e - (o[F] + o[G] + o[H])) * s.regen;
  ch.feedback[F] = (o[F] - (e + o[G] + o[H])) * s.regen;
  ch.feedback[G] = (o[G] - (e + o[F] + o[H])) * s.regen;
  ch.feedback[H] = (o[H] - (e + o[F] + o[G])) * s.regen;

  // 13. Matrix lowpass, arcsine, output lowpass.
  const double shaped = std::asin(std::clamp(RunBiquad(s.matrixFilter, m, ch.matrix1, ch.matrix2), -1.0, 1.0));
  const double c = RunBiquad(s.outputFilter, shaped, ch.out1, ch.out2);

  // 14. Dry share.
  double out = s.wet == 1.0 ? c : c + dry * (1.0 - s.wet);

  // 15. Floating-point dither scaled to the single-precision exponent.
  int exponent = 0;
  std::frexp(static_cast<float>(out), &exponent);
  ch.noise ^= ch.noise << 13;
  ch.noise ^= ch.noise >> 17;
  ch.noise ^= ch.noise << 5;
  // The dither scales with the output's binary exponent, so it stays a fixed number of bits below
  // the sample's own precision.
  out += (static_cast<double>(ch.noise) - 2147483647.0) * 5.5e-36 * std::ldexp(1.0, exponent + 62);
  return static_cast<float>(out);
}

} // namespace

// Lush 0 gives filter 0.75, damping 0.08 and roomSize 0.52; Lush 1 gives 0.97, 0.25 and 0.78. The
// output is always fully wet.
MatrixVerbControls ControlsForLush(float lush)
{
  MatrixVerbControls c;
  c.filter = 0.75f + lush * (0.97f - 0.75f);
  c.damping = 0.08f + lush * (0.25f - 0.08f);
  c.speed = 0.1f;
  c.vibrato = 0.0f;
  c.roomSize = 0.52f + lush * (0.78f - 0.52f);
  c.flavor = 0.5f;
  c.predelay = 0.0f;
  c.wet = 1.0f;
  return c;
}

Stereo MatrixVerb(const Stereo& in, double sampleRate, const MatrixVerbControls& controls)
{
  const Setup s = MakeSetup(controls, sampleRate);
  ChannelState left(17, kLeftPhases);
  ChannelState right(29, kRightPhases);
  std::array<int, kLines> position;
  // Both channels share one set of positions, because they use the same line lengths.
  position.fill(1);

  Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  for (size_t i = 0; i < in.left.size(); ++i)
  {
    FramePositions pos;
    pos.before = position;
    for (int x = 0; x < kLines; ++x)
      pos.after[x] = Advance(position[x], s.length[x]);
    out.left[i] = ProcessFrame(in.left[i], left, s, pos);
    out.right[i] = ProcessFrame(in.right[i], right, s, pos);
    for (int x = 0; x < kLines; ++x)
      if (x != M || s.length[M] > 0)
        position[x] = pos.after[x];
  }
  return out;
}

// Lush is clamped to 0..1, and 0 returns the input untouched. At Lush 1 the mix is dry*0.5 +
// wet*3. A rate of 1 or less falls back to 44100 Hz.
Stereo Reverb(const Stereo& in, double sampleRate, float lush)
{
  const float l = std::clamp(lush, 0.0f, 1.0f);
  if (l == 0.0f)
    return in;
  const Stereo wet = MatrixVerb(in, sampleRate > 1.0 ? sampleRate : 44100.0, ControlsForLush(l));
  Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  for (size_t i = 0; i < in.left.size(); ++i)
  {
    out.left[i] = in.left[i] * (1.0f - 0.5f * l) + (wet.left[i] * l) * 3.0f;
    out.right[i] = in.right[i] * (1.0f - 0.5f * l) + (wet.right[i] * l) * 3.0f;
  }
  return out;
}

// Requires 0 <= startFrame <= endFrame <= the hit length. The 5 s of padding is 40000 frames at
// 8000 Hz.
Stereo ReversedReverb(const Stereo& hit, int startFrame, int endFrame, double rate, float lush)
{
  Stereo region{std::vector<float>(hit.left.begin() + startFrame, hit.left.begin() + endFrame),
                std::vector<float>(hit.right.begin() + startFrame, hit.right.begin() + endFrame)};
  const size_t extra = static_cast<size_t>(5.0 * rate);
  region.left.resize(region.left.size() + extra, 0.0f);
  region.right.resize(region.right.size() + extra, 0.0f);

  Stereo out = Reverb(region, rate, lush);

  float peak = 0.0f;
  for (size_t i = 0; i < out.left.size(); ++i)
    peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
  // The threshold is half the peak, capped at 0.032. All-zero output uses 0.032, which no frame
  // reaches, so the result is one frame.
  const float threshold = peak > 0.0f ? std::min(0.5f * peak, 0.032f) : 0.032f;

  // Keep 64 frames after the last frame that reaches the threshold, or just the first frame.
  size_t keep = 1;
  for (size_t i = out.left.size(); i-- > 0;)
    if (std::max(std::fabs(out.left[i]), std::fabs(out.right[i])) >= threshold)
    {
      // If the last frame at the threshold is index 100, 165 frames are kept, fewer only if the
      // buffer ends sooner.
      keep = std::min(i + 1 + 64, out.left.size());
      break;
    }
  out.left.resize(keep);
  out.right.resize(keep);

  std::reverse(out.left.begin(), out.left.end());
  std::reverse(out.right.begin(), out.right.end());
  return out;
}

// At 8000 Hz, 240 BPM and 0.5 beats the body is 1000 frames. The crossfade half is lround(40)/2 =
// 20, and 50 ms of release is 400 frames.
RiserTiming Timing(double rate, double bpm, double beats, double releaseMs, bool beatTail, int reversedFrames)
{
  RiserTiming t;
  if (rate > 0.0 && bpm > 0.0 && beats > 0.0)
    t.riserFrames = std::max(0L, std::lround(60.0 * rate / bpm * beats));
  if (rate > 0.0)
    t.crossfadeHalfFrames = std::max(0, static_cast<int>(std::lround(5.0 * rate / 1000.0)) / 2);
  const double release = std::clamp(releaseMs, 0.0, 500.0);
  if (release > 0.0 && rate > 0.0)
    t.releaseFrames = static_cast<int>(std::lround(rate * release / 1000.0));

  if (rate > 0.0 && bpm > 0.0 && beats > 0.0 && reversedFrames > 0)
  {
    const double beatFrames = 60.0 * rate / bpm;
    if (beatTail)
    {
      // y lies between 1/32 and 1 of a beat and grows once the body is longer than the reversed
      // buffer. With a 2000-frame beat and body <= buffer, the tail is lround(62.5) = 63 frames
      // and the fade at least 1/16 beat, 125 frames.
      const double y = std::min(1.0, std::max(beats * beatFrames / reversedFrames, 1.0) * 0.03125);
      t.tailFrames = std::max(0L, std::lround(beatFrames * y));
      t.fadeFrames = std::max(0L, std::lround(beatFrames * std::max(y, 0.0625)));
    }
    else
    {
      // Fixed release: the tail is the shorter of body and release, and the fade covers the whole
      // tail.
      t.tailFrames = std::min(t.riserFrames, t.releaseFrames);
      t.fadeFrames = t.tailFrames;
    }
    if (t.riserFrames + t.tailFrames > 0)
      t.ratio = static_cast<double>(t.riserFrames + t.tailFrames) / reversedFrames;
  }
  return t;
}

// Assumes the timing's body plus tail equals the reversed length, so the result is the reversed
// buffer with fades only.
Stereo RiserAtUnitRatio(const Stereo& reversed, double rate, const RiserTiming& timing, bool beatTail, bool fadeIn)
{
  Stereo riser = reversed; // a stretch by exactly 1 is a copy
  for (std::vector<float>* ch : {&riser.left, &riser.right})
  {
    std::vector<float>& x = *ch;
    const int n = static_cast<int>(x.size());

    // 25 ms fade-in from exactly 0 to full level at its last frame.
    const int fadeInFrames = static_cast<int>(std::lround(25.0 * rate / 1000.0));
    if (fadeIn && fadeInFrames > 0)
    {
      const int m = std::min(fadeInFrames, n);
      if (m == 1)
        x[0] = 0.0f;
      else
        for (int i = 0; i < m; ++i)
          x[i] *= static_cast<float>(i) / static_cast<float>(m - 1);
    }

    if (beatTail && timing.fadeFrames > 0)
    {
      // The last fadeFrames frames, from full level to one step above silence.
      const int m = std::min(timing.fadeFrames, n);
      // This fade stops at 1/m of full level rather than at zero.
      for (int i = 0; i < m; ++i)
        x[n - m + i] *= 1.0f - static_cast<float>(i) / static_cast<float>(m);
    }
    else if (timing.tailFrames > 0)
    {
      // The tail, from full level at its first frame to exactly 0 at its last.
      const int s = std::clamp(timing.riserFrames, 0, n);
      const int end = timing.riserFrames + timing.tailFrames;
      const int count = end < s ? 0 : std::min(n, end) - s;
      if (count == 1)
        x[s] = 0.0f;
      else
        for (int i = 0; i < count; ++i)
          x[s + i] *= 1.0f - static_cast<float>(i) / static_cast<float>(count - 1);
    }
  }
  return riser;
}

// Returns a BPM whose body plus tail exactly equals reversedFrames, or 0 if 200 bisection steps
// never reach that count; integer lengths can skip a value.
double TempoForUnitRatio(double rate, double beats, double releaseMs, bool beatTail, int reversedFrames)
{
  const auto length = [&](double bpm) {
    const RiserTiming t = Timing(rate, bpm, beats, releaseMs, beatTail, reversedFrames);
    return t.riserFrames + t.tailFrames;
  };
  // The total length falls as the tempo rises; bisect around a tempo whose body fills the buffer.
  const double estimate = 60.0 * rate * beats / reversedFrames;
  double slow = 0.5 * estimate;
  double fast = 2.0 * estimate;
  for (int step = 0; step < 200; ++step)
  {
    const double bpm = 0.5 * (slow + fast);
    const int frames = length(bpm);
    if (frames == reversedFrames)
      return bpm;
    (frames > reversedFrames ? slow : fast) = bpm;
  }
  return 0.0;
}

} // namespace mokan::reference
