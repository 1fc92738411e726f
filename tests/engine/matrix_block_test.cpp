// The matrix block's steps, four frames at a time, against the same steps one
// frame at a time, bit for bit. (Where the processor lacks AVX2 both are the
// same code; the reverb's reference tests then check the whole kernel.)
#include "engine/matrix_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using mokan::kMatrixBlockFrames;
using mokan::kMatrixBlockLines;
using mokan::MatrixBlockValues;

constexpr int32_t kCycle = 471; // the shortest a matrix line gets

bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A repeatable spread of values in [low, high).
class Values
{
public:
  explicit Values(uint32_t seed) : mState(seed) {}
  double Next(double low, double high)
  {
    mState = mState * 1664525u + 1013904223u;
    return low + (high - low) * (mState >> 8) / 16777216.0;
  }

private:
  uint32_t mState;
};

// A block of reads: lines of cycle elements, each line's oldest element
// starting at start[line] and moving one a frame (wrapping at the cycle's
// end), offsets from the table's kind.
struct TapBlock
{
  std::vector<std::vector<double>> lines;
  std::vector<std::array<int32_t, kMatrixBlockFrames>> oldest;
  std::vector<double> offsets;
  mokan::MatrixTapReads reads;
};

enum class EOffsets
{
  kSmooth,   // a slow modulation, as the reverb makes it
  kScattered, // anywhere in the deepest modulation's range, frame by frame
  kWhole,    // whole numbers: no interpolation
};

TapBlock MakeTapBlock(const std::array<int32_t, kMatrixBlockLines>& start, EOffsets kind, int32_t cycle)
{
  TapBlock b;
  Values values(7);
  b.lines.assign(kMatrixBlockLines, std::vector<double>(cycle));
  for (std::vector<double>& line : b.lines)
    for (double& x : line)
      x = values.Next(-1.0, 1.0);
  b.oldest.resize(kMatrixBlockLines);
  for (int line = 0; line < kMatrixBlockLines; ++line)
    for (size_t f = 0; f < kMatrixBlockFrames; ++f)
      b.oldest[line][f] = static_cast<int32_t>((start[line] + f) % cycle);
  b.offsets.resize(kMatrixBlockFrames * kMatrixBlockLines);
  for (size_t f = 0; f < kMatrixBlockFrames; ++f)
    for (int line = 0; line < kMatrixBlockLines; ++line)
    {
      double& offset = b.offsets[f * kMatrixBlockLines + line];
      switch (kind)
      {
      case EOffsets::kSmooth:
        offset = 2.7 * (1.0 + std::sin(0.01 * static_cast<double>(f) + line));
        break;
      case EOffsets::kScattered:
        offset = values.Next(0.0, 205.4);
        break;
      case EOffsets::kWhole:
        offset = std::floor(values.Next(0.0, 205.0));
        break;
      }
    }
  for (int line = 0; line < kMatrixBlockLines; ++line)
  {
    b.reads.lines[line] = b.lines[line].data();
    b.reads.cycles[line] = cycle;
    b.reads.oldest[line] = b.oldest[line].data();
  }
  b.reads.offsets = b.offsets.data();
  b.reads.blend = 0.955 - 0.007 * 34.3;
  return b;
}

int CountDifferences(const MatrixBlockValues& a, const MatrixBlockValues& b, size_t count)
{
  int differences = 0;
  for (int line = 0; line < kMatrixBlockLines; ++line)
    for (size_t f = 0; f < count; ++f)
      differences += SameBits(a[line][f], b[line][f]) ? 0 : 1;
  return differences;
}

TEST(MatrixBlockTest, TapsFourAtATimeEqualOneByOne)
{
  struct Case
  {
    const char* name;
    std::array<int32_t, kMatrixBlockLines> start;
    EOffsets offsets;
    int32_t cycle = kCycle;
  };
  const Case cases[] = {
    {"far from the end", {0, 10, 20, 30, 40, 50, 60, 70}, EOffsets::kSmooth},
    // Oldest elements that reach the cycle's end inside a group of four
    // frames, and reads that wrap past it while the oldest does not.
    {"wrapping oldest and reads", {kCycle - 1, kCycle - 2, kCycle - 3, kCycle - 4, kCycle - 130, kCycle - 7, 250, 300},
     EOffsets::kSmooth},
    {"reads anywhere in reach", {kCycle - 1, 5, kCycle - 200, 100, kCycle - 60, 0, kCycle - 3, 333},
     EOffsets::kScattered},
    {"whole offsets", {kCycle - 2, 5, kCycle - 205, 100, 3, 0, kCycle - 3, 33}, EOffsets::kWhole},
    // Lines shorter than any the kernel makes: reads a whole cycle and more
    // ahead, which take the division.
    {"reads past a whole cycle", {89, 0, 45, 60, 1, 88, 30, 70}, EOffsets::kScattered, 90},
  };
  for (const Case& c : cases)
    for (const size_t count : {kMatrixBlockFrames, size_t{127}, size_t{6}, size_t{3}})
    {
      SCOPED_TRACE(testing::Message() << c.name << ", " << count << " frames");
      const TapBlock block = MakeTapBlock(c.start, c.offsets, c.cycle);
      MatrixBlockValues fast{};
      MatrixBlockValues plain{};
      mokan::ReadMatrixTaps(block.reads, count, fast);
      mokan::ReadMatrixTapsOneByOne(block.reads, count, plain);
      EXPECT_EQ(CountDifferences(fast, plain, count), 0);
    }
}

TEST(MatrixBlockTest, MixFourAtATimeEqualsOneByOne)
{
  Values values(11);
  MatrixBlockValues taps{};
  for (auto& line : taps)
    for (double& x : line)
      x = values.Next(-1.0, 1.0);
  for (const double crossmod : {-0.5, -0.018, 0.0, 0.3})
    for (const size_t count : {kMatrixBlockFrames, size_t{126}, size_t{1}})
    {
      SCOPED_TRACE(testing::Message() << "cross-modulation " << crossmod << ", " << count << " frames");
      MatrixBlockValues fastFeedback{};
      MatrixBlockValues plainFeedback{};
      std::array<double, kMatrixBlockFrames> fastSums{};
      std::array<double, kMatrixBlockFrames> plainSums{};
      mokan::MixMatrixTaps(taps, crossmod, 0.43, count, fastSums.data(), fastFeedback);
      mokan::MixMatrixTapsOneByOne(taps, crossmod, 0.43, count, plainSums.data(), plainFeedback);
      EXPECT_EQ(CountDifferences(fastFeedback, plainFeedback, count), 0);
      for (size_t f = 0; f < count; ++f)
        EXPECT_TRUE(SameBits(fastSums[f], plainSums[f])) << "sum of frame " << f;
    }
}

TEST(MatrixBlockTest, WritesFourAtATimeEqualOneByOne)
{
  constexpr size_t kFeedStride = 5;
  Values values(5);
  std::vector<double> feed(kMatrixBlockFrames * kFeedStride);
  std::array<double, kMatrixBlockFrames> feedback{};
  for (double& x : feed)
    x = values.Next(-1.0, 1.0);
  for (double& x : feedback)
    x = values.Next(-0.5, 0.5);
  // Where the line's end falls: inside the first group, inside a later
  // group, on a group's edge, nowhere in the block.
  for (const int32_t start : {kCycle - 2, kCycle - 7, kCycle - 5, 10})
    for (const size_t count : {kMatrixBlockFrames, size_t{9}, size_t{5}, size_t{2}})
    {
      SCOPED_TRACE(testing::Message() << "starting at " << start << ", " << count << " frames");
      std::array<int32_t, kMatrixBlockFrames> at{};
      for (size_t f = 0; f < kMatrixBlockFrames; ++f)
        at[f] = static_cast<int32_t>((start + f) % kCycle);
      std::vector<double> fast(kCycle, 9.0);
      std::vector<double> plain(kCycle, 9.0);
      mokan::WriteMatrixLine(fast.data(), at.data(), feed.data(), kFeedStride, 0.25, feedback.data(), count);
      mokan::WriteMatrixLineOneByOne(plain.data(), at.data(), feed.data(), kFeedStride, 0.25, feedback.data(),
                                     count);
      int differences = 0;
      for (int32_t i = 0; i < kCycle; ++i)
        differences += SameBits(fast[i], plain[i]) ? 0 : 1;
      EXPECT_EQ(differences, 0);
      // The first frame takes the feedback carried in, the others the frame before's.
      EXPECT_EQ(plain[at[0]], feed[0] + 0.25);
      if (count > 1)
      {
        EXPECT_EQ(plain[at[1]], feed[kFeedStride] + feedback[0]);
      }
    }
}

} // namespace
