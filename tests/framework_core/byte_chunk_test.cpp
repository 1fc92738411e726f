/*
 * Tests iplug::IByteChunk, a growing byte buffer. Put and PutStr append and return the new size.
 * Get and GetStr read at a given position and return the position after the value, or -1 with the
 * target left as it was. Numbers are written little-endian, and strings as a 4-byte length
 * followed by their bytes.
 */
#include "framework/core/IPlugByteChunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using iplug::IByteChunk;

namespace {

// Copies the chunk's Size() bytes so whole contents can be compared with EXPECT_EQ.
std::vector<uint8_t> Bytes(const IByteChunk& chunk)
{
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

} // namespace

TEST(ByteChunk, NumbersAreStoredLittleEndian)
{
  IByteChunk chunk;
  const int32_t version = 2;
  const int32_t negative = -2;
  const double one = 1.0;
  EXPECT_EQ(chunk.Put(&version), 4);
  EXPECT_EQ(chunk.Put(&negative), 8);
  EXPECT_EQ(chunk.Put(&one), 16);

  // 1.0 as an IEEE 754 double is 0x3FF0000000000000, written lowest byte first.
  const std::vector<uint8_t> expected{0x02, 0x00, 0x00, 0x00,                         // 2
                                      0xFE, 0xFF, 0xFF, 0xFF,                         // -2, two's complement
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}; // 1.0, binary64
  EXPECT_EQ(Bytes(chunk), expected);
}

TEST(ByteChunk, ValuesReadBackAtTheirPositions)
{
  IByteChunk chunk;
  const int32_t a = 123456;
  const double b = -0.25;
  chunk.Put(&a);
  chunk.Put(&b);

  int32_t readA = 0;
  double readB = 0.0;
  const int afterA = chunk.Get(&readA, 0);
  ASSERT_EQ(afterA, 4);
  // Reading continues from where the previous Get ended: 4 + 8 = 12.
  EXPECT_EQ(chunk.Get(&readB, afterA), 12);
  EXPECT_EQ(readA, a);
  EXPECT_EQ(readB, b);
}

TEST(ByteChunk, ReadsThatDoNotFitFailAndLeaveTheTargetUnchanged)
{
  IByteChunk chunk;
  const int32_t a = 7;
  chunk.Put(&a);

  double value = 42.0;
  EXPECT_EQ(chunk.Get(&value, 0), -1) << "8 bytes from a 4-byte chunk";
  EXPECT_EQ(value, 42.0);

  int32_t intValue = 99;
  EXPECT_EQ(chunk.Get(&intValue, -1), -1);
  EXPECT_EQ(chunk.Get(&intValue, 1), -1);
  EXPECT_EQ(chunk.Get(&intValue, 4), -1);
  // 0x7FFFFFFE + 4 is past the largest int32_t, so the read must be refused rather than wrap to a
  // small end.
  EXPECT_EQ(chunk.Get(&intValue, 0x7FFFFFFE), -1) << "position plus size must not overflow";
  EXPECT_EQ(intValue, 99);
}

TEST(ByteChunk, StringIsLengthThenBytesWithoutTerminator)
{
  IByteChunk chunk;
  // 4 length bytes plus 2 characters gives 6, with no zero byte after them.
  EXPECT_EQ(chunk.PutStr("ab"), 6);
  const std::vector<uint8_t> expected{0x02, 0x00, 0x00, 0x00, 'a', 'b'};
  EXPECT_EQ(Bytes(chunk), expected);

  WDL_String text;
  EXPECT_EQ(chunk.GetStr(text, 0), 6);
  EXPECT_STREQ(text.Get(), "ab");

  IByteChunk empty;
  empty.PutStr("");
  text.Set("old");
  EXPECT_EQ(empty.GetStr(text, 0), 4);
  EXPECT_STREQ(text.Get(), "");
}

TEST(ByteChunk, StringReadRejectsBadLengths)
{
  struct Case
  {
    const char* what;
    int32_t length;
    int payload;
  };
  const Case cases[] = {
    {"negative length", -3, 8},
    {"length beyond the chunk", 9, 4},
  };
  for (const Case& c : cases)
  {
    IByteChunk chunk;
    chunk.Put(&c.length);
    // Resize adds payload bytes after the length. The negative length is refused outright, and a
    // length of 9 needs 13 bytes where the chunk holds 8.
    chunk.Resize(chunk.Size() + c.payload);
    WDL_String text("unchanged");
    EXPECT_EQ(chunk.GetStr(text, 0), -1) << c.what;
    EXPECT_STREQ(text.Get(), "unchanged") << c.what;
  }
}

TEST(ByteChunk, StringIsCutAtAnEmbeddedZero)
{
  IByteChunk chunk;
  const int32_t length = 4;
  chunk.Put(&length);
  const char bytes[] = {'x', '\0', 'y', 'z'};
  chunk.PutBytes(bytes, 4);
  WDL_String text;
  // The returned position still skips all 4 declared bytes (4 + 4 = 8), while the text stops at
  // the zero.
  EXPECT_EQ(chunk.GetStr(text, 0), 8);
  EXPECT_STREQ(text.Get(), "x");
}
