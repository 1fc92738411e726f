// Text between UTF-8 and the UTF-16 arrays of the VST3 interfaces.
#include "framework/vst3/VST3Strings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Steinberg::char16;
using iplug::vst3::CopyUTF8ToUTF16;
using iplug::vst3::UTF16ToUTF8;

TEST(Strings, RoundTripThroughUTF16)
{
  for (const char* text : {"", "Stutter Rate", "BPM: \xE2\x80\x94", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x8E\xB5 note"})
  {
    char16 wide[128];
    CopyUTF8ToUTF16(text, wide, 128);
    EXPECT_EQ(UTF16ToUTF8(wide, 128), text);
  }
}

TEST(Strings, ATextTooLongIsCutBeforeAWholeCharacter)
{
  char16 wide[4];
  CopyUTF8ToUTF16("abcdef", wide, 4);
  EXPECT_EQ(UTF16ToUTF8(wide, 4), "abc");
  // A character outside the basic plane needs two units; it does not fit in the last one.
  CopyUTF8ToUTF16("ab\xF0\x9F\x8E\xB5", wide, 4);
  EXPECT_EQ(UTF16ToUTF8(wide, 4), "ab");
}

TEST(Strings, InvalidBytesBecomeReplacementCharacters)
{
  char16 wide[16];
  CopyUTF8ToUTF16("a\xFF" "b\xC3", wide, 16);
  EXPECT_EQ(UTF16ToUTF8(wide, 16), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  const char16 lone[] = {0xD800, 'x', 0};
  EXPECT_EQ(UTF16ToUTF8(lone, 3), "\xEF\xBF\xBDx");
}

} // namespace
