// Key presses as the graphics layer sees them: control keys, Ctrl+A, and UTF-8 characters.
#include "framework/graphics/IGraphicsStructs.h"
#include "framework/platform/X11Keyboard.h"

#include <gtest/gtest.h>

// Xlib last: its macro None clashes with names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>

namespace iplug::igraphics {
namespace {

// Each control key must give exactly one press carrying its named key and no text, even when X
// supplies a character such as a carriage return for Return.
TEST(KeyTranslation, ControlKeysWinOverTheirText)
{
  const struct
  {
    unsigned long keysym;
    const char* text;
    EKey key;
  } cases[] = {
      {XK_Return, "\r", EKey::Return},     {XK_KP_Enter, "\r", EKey::Return}, {XK_BackSpace, "\b", EKey::Backspace},
      {XK_Delete, "\x7f", EKey::Delete},   {XK_Escape, "\x1b", EKey::Escape}, {XK_Tab, "\t", EKey::Tab},
      {XK_Left, "", EKey::Left},           {XK_Right, "", EKey::Right},       {XK_Home, "", EKey::Home},
      {XK_End, "", EKey::End},             {XK_Up, "", EKey::Up},             {XK_Down, "", EKey::Down},
  };
  for (const auto& c : cases)
  {
    // The length is the text's byte count, 0 for the arrow and navigation keys.
    const auto presses = TranslateKeyPress(c.keysym, c.text, static_cast<int>(std::string(c.text).size()), ShiftMask);
    ASSERT_EQ(presses.size(), 1u) << c.keysym;
    EXPECT_EQ(presses[0].key, c.key) << c.keysym;
    // ShiftMask in the state must come through as the press's S flag.
    EXPECT_TRUE(presses[0].S);
    EXPECT_STREQ(presses[0].utf8, "");
  }
}

TEST(KeyTranslation, CtrlAIsSelectAllAndOtherCtrlKeysTypeNothing)
{
  // With Control held, X delivers a control character as text; only a maps to SelectAll, while q
  // yields no press at all, so nothing is typed.
  const auto selectAll = TranslateKeyPress(XK_a, "\x01", 1, ControlMask);
  ASSERT_EQ(selectAll.size(), 1u);
  EXPECT_EQ(selectAll[0].key, EKey::SelectAll);
  EXPECT_TRUE(selectAll[0].C);
  EXPECT_TRUE(TranslateKeyPress(XK_q, "\x11", 1, ControlMask).empty());
}

// TranslateShortcut gets the keysym of the key and the modifier state, and the press carries the
// lower-case character: XK_s and XK_S both give "s".
TEST(KeyTranslation, CtrlShortcutsCarryTheUnshiftedCharacter)
{
  const struct
  {
    unsigned long baseKeysym;
    unsigned int state;
    const char* text;
    bool shift;
  } cases[] = {
      {XK_q, ControlMask, "q", false},
      {XK_comma, ControlMask, ",", false},
      {XK_s, ControlMask | ShiftMask, "s", true},
      {XK_S, ControlMask | ShiftMask, "s", true},
  };
  for (const auto& c : cases)
  {
    const auto presses = TranslateShortcut(c.baseKeysym, c.state);
    ASSERT_EQ(presses.size(), 1u) << c.text;
    EXPECT_STREQ(presses[0].utf8, c.text);
    EXPECT_TRUE(presses[0].C);
    EXPECT_EQ(presses[0].S, c.shift) << c.text;
    // A value-initialised key means no named key; the press is a character shortcut.
    EXPECT_EQ(presses[0].key, EKey{});
  }
  EXPECT_TRUE(TranslateShortcut(XK_q, 0).empty()) << "without Ctrl a key is text, not a shortcut";
  // A key with no character cannot form a Ctrl shortcut.
  EXPECT_TRUE(TranslateShortcut(XK_F1, ControlMask).empty());
}

TEST(KeyTranslation, TextArrivesOneUtf8CharacterPerPress)
{
  const std::string committed = "a\xC3\xA9\xE2\x80\x94\xF0\x9F\x8E\xB5"; // a, e acute, em dash, a note
  // NoSymbol with text means only the committed text counts; it is split at UTF-8 character
  // boundaries, here 1, 2, 3 and 4 bytes long.
  const auto presses = TranslateKeyPress(NoSymbol, committed.data(), static_cast<int>(committed.size()), 0);
  ASSERT_EQ(presses.size(), 4u);
  EXPECT_STREQ(presses[0].utf8, "a");
  EXPECT_STREQ(presses[1].utf8, "\xC3\xA9");
  EXPECT_STREQ(presses[2].utf8, "\xE2\x80\x94");
  EXPECT_STREQ(presses[3].utf8, "\xF0\x9F\x8E\xB5");
  for (const auto& press : presses)
    EXPECT_EQ(press.key, EKey{});
}

TEST(KeyTranslation, KeysymsBecomeUtf8WithoutAnInputMethod)
{
  // KeysymToUtf8 writes into the buffer and returns the byte count, which builds each expected
  // string.
  char out[8] = {};
  EXPECT_EQ(std::string(out, KeysymToUtf8(XK_a, out)), "a");
  EXPECT_EQ(std::string(out, KeysymToUtf8(XK_eacute, out)), "\xC3\xA9");
  EXPECT_EQ(std::string(out, KeysymToUtf8(0x1002014, out)), "\xE2\x80\x94");
  EXPECT_EQ(std::string(out, KeysymToUtf8(0x101F3B5, out)), "\xF0\x9F\x8E\xB5");
  // Keys with no character, such as function and modifier keys, return 0.
  EXPECT_EQ(KeysymToUtf8(XK_F1, out), 0);
  EXPECT_EQ(KeysymToUtf8(XK_Shift_L, out), 0);
}

} // namespace
} // namespace iplug::igraphics
