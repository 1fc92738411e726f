/*
 * Tests WDL_String's length limits, its cutting of text at whole UTF-8 characters and its handling
 * of a null text. It also tests iplug::UserHomePath, which reads HOME and otherwise the account's
 * password entry.
 */
#include "framework/core/IPlugPaths.h"
#include "framework/core/WDL_String.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(WdlString, SetFormattedKeepsAtMostTheLimit)
{
  WDL_String text;
  text.SetFormatted(32, "BPM: %.1f", 128.04);
  EXPECT_STREQ(text.Get(), "BPM: 128.0");

  text.SetFormatted(8, "%s", "0123456789");
  EXPECT_STREQ(text.Get(), "01234567") << "the terminating zero is not counted";
  EXPECT_EQ(text.GetLength(), 8);

  const std::string longName(300, 'a');
  // "Missing: " is 9 characters, plus 300 gives 309, which are cut to 256.
  text.SetFormatted(256, "Missing: %s", longName.c_str());
  EXPECT_EQ(text.GetLength(), 256);
}

TEST(WdlString, CutsNeverSplitAUtf8Character)
{
  WDL_String text;
  // "ab" then U+2014 (three bytes): a limit of 4 would end inside the dash.
  text.SetFormatted(4, "ab%s", "\xE2\x80\x94");
  EXPECT_STREQ(text.Get(), "ab");
  // A limit of 5 fits "ab" and all three bytes of the dash.
  text.SetFormatted(5, "ab%s", "\xE2\x80\x94");
  EXPECT_STREQ(text.Get(), "ab\xE2\x80\x94");
  // Each é is two bytes, so a limit of 3 would cut the second and only the first is kept.
  text.Set("\xC3\xA9\xC3\xA9", 3);
  EXPECT_STREQ(text.Get(), "\xC3\xA9");
}

TEST(WdlString, NullTextIsEmptyAndGetNeverReturnsNull)
{
  WDL_String text("x");
  text.Set(nullptr);
  ASSERT_NE(text.Get(), nullptr);
  EXPECT_STREQ(text.Get(), "");
}

TEST(UserHomePath, UsesHomeAndFallsBackToThePasswordEntry)
{
  const char* saved = std::getenv("HOME");
  const std::string savedHome = saved != nullptr ? saved : "";

  setenv("HOME", "/some/where", 1);
  WDL_String path;
  iplug::UserHomePath(path);
  EXPECT_STREQ(path.Get(), "/some/where");

  unsetenv("HOME");
  iplug::UserHomePath(path);
  EXPECT_GT(path.GetLength(), 0) << "the account's home folder";
  EXPECT_EQ(path.Get()[0], '/');

  // HOME is put back only if it was set before; otherwise it stays unset, as the test found it.
  if (saved != nullptr)
    setenv("HOME", savedHome.c_str(), 1);
}
