/*
 * Checks the state chunk layout byte for byte. AppendStateChunkHead writes a 32-bit version (2), a
 * 32-bit path length, the path bytes and a 32-bit flag. ReadStateChunk reads that head plus
 * thirteen doubles, or for version 1 a head without the flag and up to twelve doubles. Chunks are
 * built field by field with ChunkBuilder so each test controls every byte, and Counting gives the
 * values those builders wrote. ReadStateChunk returns the position just after what it read, or -1
 * with the SavedState left as it was when it rejects the chunk.
 */
#include "plugin/state_chunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using iplug::IByteChunk;

// A chunk put together field by field.
struct ChunkBuilder
{
  // Fields are appended in call order, so a chain such as Int(2).Path(p).Int(0).Values(13) lays
  // out a whole version 2 state.
  IByteChunk chunk;

  ChunkBuilder& Int(int32_t value)
  {
    chunk.Put(&value);
    return *this;
  }
  ChunkBuilder& Bytes(const std::string& bytes)
  {
    chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
    return *this;
  }
  // Writes the string's full size as the length, zero bytes included, so a test can store a path
  // that the reader must cut.
  ChunkBuilder& Path(const std::string& path) { return Int(static_cast<int32_t>(path.size())).Bytes(path); }
  // Writes count doubles, first, first + 1 and so on, 8 bytes each; Counting builds the same
  // sequence to compare with what was read.
  ChunkBuilder& Values(int count, double first = 1.0)
  {
    for (int i = 0; i < count; ++i)
    {
      const double value = first + i;
      chunk.Put(&value);
    }
    return *this;
  }
};

std::vector<double> Counting(int count, double first = 1.0)
{
  std::vector<double> values;
  for (int i = 0; i < count; ++i)
    values.push_back(first + i);
  return values;
}

TEST(StateChunkLayout, HeadIsVersionPathLengthPathAndFlag)
{
  IByteChunk chunk;
  // An empty path with the flag off is 4 bytes of version, 4 of length, no path bytes and 4 of
  // flag, so 12 bytes.
  mokan::AppendStateChunkHead(chunk, "", false);
  ASSERT_EQ(chunk.Size(), 12);
  const std::vector<uint8_t> noSample(chunk.GetData(), chunk.GetData() + chunk.Size());
  EXPECT_EQ(noSample, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  IByteChunk withSample;
  // An 8-byte path puts the length 8 at offset 4, the path at offsets 8 to 15 and the flag at 16.
  mokan::AppendStateChunkHead(withSample, "/a/b.wav", true);
  ASSERT_EQ(withSample.Size(), 12 + 8);
  EXPECT_EQ(withSample.GetData()[4], 8);
  EXPECT_EQ(std::memcmp(withSample.GetData() + 8, "/a/b.wav", 8), 0);
  EXPECT_EQ(withSample.GetData()[16], 1);

  IByteChunk cut;
  mokan::AppendStateChunkHead(cut, std::string("ab\0cd", 5), false);
  EXPECT_EQ(cut.Size(), 12 + 2) << "the path is written up to its first zero byte";
}

TEST(StateChunkLayout, Version2ReadsPathFlagAndThirteenValues)
{
  ChunkBuilder b;
  // 4 + 4 + 11 path bytes + 4 + 13 × 8 = 127, the 116 of an empty path plus 11.
  b.Int(2).Path("/s/kick.wav").Int(1).Values(13);
  mokan::SavedState state;
  EXPECT_EQ(mokan::ReadStateChunk(b.chunk, 0, state), 116 + 11);
  EXPECT_EQ(state.version, 2);
  EXPECT_EQ(state.samplePath, "/s/kick.wav");
  EXPECT_TRUE(state.beatTailTransition);
  EXPECT_EQ(state.values, Counting(13));

  ChunkBuilder other;
  other.Int(2).Path("").Int(7).Values(13);
  EXPECT_EQ(mokan::ReadStateChunk(other.chunk, 0, state), 116);
  EXPECT_TRUE(state.beatTailTransition) << "any flag other than 0 means the beat tail";
  ChunkBuilder zero;
  zero.Int(2).Path("").Int(0).Values(13);
  EXPECT_EQ(mokan::ReadStateChunk(zero.chunk, 0, state), 116);
  EXPECT_FALSE(state.beatTailTransition);
}

TEST(StateChunkLayout, ReadsFromTheGivenStartAndStopsAfterTheState)
{
  ChunkBuilder b;
  // Reading starts after the six header bytes and stops before the trailing ones: 6 + 4 + 4 + 1 +
  // 4 + 104 = 123.
  b.Bytes("HEADER").Int(2).Path("p").Int(0).Values(13).Bytes("trailing bytes");
  mokan::SavedState state;
  EXPECT_EQ(mokan::ReadStateChunk(b.chunk, 6, state), 6 + 117);
  EXPECT_EQ(state.samplePath, "p");
}

TEST(StateChunkLayout, Version1ReadsAsManyValuesAsFollowUpToTwelve)
{
  // Version 1 has no flag, so the values begin right after the path at offset 16. Fourteen present
  // values still give twelve read. The three trailing bytes are too few for another double, so the
  // end is 16 + 8 × values read.
  const struct
  {
    int valuesPresent;
    int valuesRead;
  } cases[] = {{12, 12}, {5, 5}, {0, 0}, {14, 12}};
  for (const auto& c : cases)
  {
    ChunkBuilder b;
    b.Int(1).Path("/old.wav").Values(c.valuesPresent);
    b.Bytes("xyz"); // a partial value is not read
    mokan::SavedState state;
    EXPECT_EQ(mokan::ReadStateChunk(b.chunk, 0, state), 8 + 8 + 8 * c.valuesRead) << c.valuesPresent << " values";
    EXPECT_EQ(state.version, 1);
    EXPECT_EQ(state.samplePath, "/old.wav");
    EXPECT_TRUE(state.beatTailTransition) << "version 1 always used the beat tail";
    EXPECT_EQ(state.values, Counting(c.valuesRead));
  }
}

TEST(StateChunkLayout, AChunkWhoseLastFieldEndsExactlyAtTheEndOfTheDataIsReadWhole)
{
  // Each chunk's size equals its expected end, so a reader that needs any byte past the last field
  // fails here; for example, version 2 with "/s.wav" is 4 + 4 + 6 + 4 + 104 = 122.
  const struct
  {
    const char* what;
    ChunkBuilder chunk;
    int startPos;
    int expectedEnd;
    std::string expectedPath;
    int expectedValues;
  } cases[] = {
      {"version 1, empty path, no values", ChunkBuilder().Int(1).Path(""), 0, 8, "", 0},
      {"version 1, the path last", ChunkBuilder().Int(1).Path("/old.wav"), 0, 16, "/old.wav", 0},
      {"version 1, five values", ChunkBuilder().Int(1).Path("/old.wav").Values(5), 0, 56, "/old.wav", 5},
      {"version 1, twelve values", ChunkBuilder().Int(1).Path("/old.wav").Values(12), 0, 112, "/old.wav", 12},
      {"version 2, thirteen values", ChunkBuilder().Int(2).Path("/s.wav").Int(1).Values(13), 0, 122, "/s.wav", 13},
      {"version 2 after other data", ChunkBuilder().Bytes("HEADER").Int(2).Path("p").Int(0).Values(13), 6, 123, "p",
       13},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.chunk.chunk.Size(), c.expectedEnd) << "the chunk ends with its last field";
    mokan::SavedState state;
    EXPECT_EQ(mokan::ReadStateChunk(c.chunk.chunk, c.startPos, state), c.expectedEnd);
    EXPECT_EQ(state.samplePath, c.expectedPath);
    EXPECT_EQ(state.values, Counting(c.expectedValues));
  }
}

TEST(StateChunkLayout, Version1WhosePathRunsPastTheEndReturnsThePathEnd)
{
  ChunkBuilder b;
  // For version 1, a length of 100 with only five bytes after it is not rejected. The returned end
  // is 8 + 100 = 108, no path or values are kept, and the beat tail is still on.
  b.Int(1).Int(100).Bytes("short");
  mokan::SavedState state;
  EXPECT_EQ(mokan::ReadStateChunk(b.chunk, 0, state), 108);
  EXPECT_EQ(state.samplePath, "");
  EXPECT_TRUE(state.values.empty());
  EXPECT_TRUE(state.beatTailTransition);
}

TEST(StateChunkLayout, PathIsCutAtItsFirstZeroByte)
{
  ChunkBuilder b;
  // The length 10 covers "/a/b", the zero byte and "c.wav", so the end is 4 + 4 + 10 + 4 + 104 =
  // 126, while only the part before the zero is kept.
  b.Int(2).Path(std::string("/a/b\0c.wav", 10)).Int(0).Values(13);
  mokan::SavedState state;
  EXPECT_EQ(mokan::ReadStateChunk(b.chunk, 0, state), 126) << "the whole length is skipped";
  EXPECT_EQ(state.samplePath, "/a/b");
}

TEST(StateChunkLayout, RejectedChunksLeaveTheStateUntouched)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ChunkBuilder full;
  full.Int(2).Path("ab").Int(0).Values(13);
  ChunkBuilder oneShort;
  oneShort.Int(2).Path("ab").Int(0).Values(13);
  // Dropping the last byte cuts into the thirteenth value.
  oneShort.chunk.Resize(oneShort.chunk.Size() - 1);
  ChunkBuilder noFlag;
  noFlag.Int(2).Path("ab").Bytes("xy");
  ChunkBuilder version3;
  version3.Int(3).Path("").Int(0).Values(13);
  ChunkBuilder noLength;
  noLength.Int(2).Bytes("ab");
  ChunkBuilder negativeLength;
  negativeLength.Int(2).Int(-4).Int(0).Values(13);
  ChunkBuilder hugeLength;
  hugeLength.Int(2).Int(std::numeric_limits<int32_t>::max()).Int(0).Values(13);
  ChunkBuilder hugeVersion1;
  // Starting at 8, the end 8 + 8 + INT32_MAX does not fit in an int, so this version 1 chunk is
  // rejected rather than given the path end as in the case above.
  hugeVersion1.Bytes("xxxxxxxx").Int(1).Int(std::numeric_limits<int32_t>::max());
  ChunkBuilder nanValue;
  nanValue.Int(2).Path("").Int(0).Values(5);
  nanValue.chunk.Put(&nan);
  nanValue.Values(7);
  ChunkBuilder infVersion1;
  infVersion1.Int(1).Path("").Values(3);
  infVersion1.chunk.Put(&inf);

  // Each case fails a different check. Starting at Size() - 3 leaves three bytes, too few for the
  // 4-byte version. A NaN or infinite value rejects the chunk even though every field fits.
  const struct
  {
    const char* what;
    const IByteChunk& chunk;
    int startPos;
  } cases[] = {
      {"negative start", full.chunk, -1},
      {"start past the end", full.chunk, full.chunk.Size() - 3},
      {"one byte short", oneShort.chunk, 0},
      {"no room for the flag", noFlag.chunk, 0},
      {"unknown version", version3.chunk, 0},
      {"no room for the path length", noLength.chunk, 0},
      {"negative path length", negativeLength.chunk, 0},
      {"path length far past the end", hugeLength.chunk, 0},
      {"version 1 end beyond an int", hugeVersion1.chunk, 8},
      {"a value that is not a number", nanValue.chunk, 0},
      {"version 1 with an infinite value", infVersion1.chunk, 0},
  };
  for (const auto& c : cases)
  {
    mokan::SavedState state;
    // Contents that no read would produce show whether a rejected read wrote anything into the
    // state.
    state.samplePath = "untouched";
    state.values = {42.0};
    EXPECT_EQ(mokan::ReadStateChunk(c.chunk, c.startPos, state), -1) << c.what;
    EXPECT_EQ(state.samplePath, "untouched") << c.what;
    EXPECT_EQ(state.values, std::vector<double>{42.0}) << c.what;
  }
}

} // namespace
