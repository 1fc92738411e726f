/*
 * Maps an X key symbol, the text an input method produced and the X modifier state to the graphics
 * layer's key events. TranslateKeyPress tries editing and navigation keys first, then Ctrl+A, and
 * otherwise splits the UTF-8 text into one text event per character. TranslateShortcut covers
 * other Ctrl combinations from the unmodified key symbol. KeysymToUtf8 supplies the text when
 * there is no input method. Modifiers come from Shift, Control and Mod1, which is taken as Alt.
 */
#include "framework/platform/X11Keyboard.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace iplug::igraphics {
namespace {

// X11's headers define None as a macro, so EKey::None cannot be written in this file.
constexpr EKey kNoKey = EKey{};

// Keypad variants map to the same keys as the main block. ISO_Left_Tab, which Shift+Tab produces
// on many layouts, still counts as Tab, with shift taken from the state.
EKey ControlKey(KeySym keysym)
{
  switch (keysym)
  {
    case XK_BackSpace: return EKey::Backspace;
    case XK_Delete:
    case XK_KP_Delete: return EKey::Delete;
    case XK_Return:
    case XK_KP_Enter: return EKey::Return;
    case XK_Escape: return EKey::Escape;
    case XK_Tab:
    case XK_ISO_Left_Tab: return EKey::Tab;
    case XK_Left:
    case XK_KP_Left: return EKey::Left;
    case XK_Right:
    case XK_KP_Right: return EKey::Right;
    case XK_Up:
    case XK_KP_Up: return EKey::Up;
    case XK_Down:
    case XK_KP_Down: return EKey::Down;
    case XK_Home:
    case XK_KP_Home: return EKey::Home;
    case XK_End:
    case XK_KP_End: return EKey::End;
    default: return kNoKey;
  }
}

EKey ControlShortcut(KeySym keysym)
{
  switch (keysym)
  {
    case XK_a:
    case XK_A: return EKey::SelectAll;
    default: return kNoKey;
  }
}

// Gives the length of a UTF-8 sequence from its lead byte. Bytes 0xf8 and above are not valid lead
// bytes and are also taken as one byte.
int Utf8SequenceLength(unsigned char lead)
{
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  if ((lead & 0xf8) == 0xf0) return 4;
  return 1; // a stray continuation byte: pass it on alone
}

} // namespace

int KeysymToUtf8(unsigned long keysym, char* out)
{
  // Latin-1 key symbols equal their code points; others carry the code point above 0x1000000.
  unsigned long codePoint = 0;
  // Example: keysym 0xe9 is code point U+00E9 and is encoded below as 0xc3 0xa9 (0xc0 | 0xe9>>6,
  // then 0x80 | 0xe9&0x3f). Keysyms outside both ranges, such as function keys, give 0.
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
    codePoint = keysym;
  else if ((keysym & 0xff000000) == 0x01000000)
    codePoint = keysym & 0x00ffffff;
  if (codePoint == 0 || codePoint > 0x10ffff)
    return 0;
  if (codePoint < 0x80)
  {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800)
  {
    out[0] = static_cast<char>(0xc0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3f));
    return 2;
  }
  if (codePoint < 0x10000)
  {
    out[0] = static_cast<char>(0xe0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3f));
    return 3;
  }
  out[0] = static_cast<char>(0xf0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3f));
  return 4;
}

std::vector<IKeyPress> TranslateKeyPress(unsigned long keysym, const char* utf8, int utf8Length, unsigned int state)
{
  const bool shift = (state & ShiftMask) != 0;
  const bool ctrl = (state & ControlMask) != 0;
  const bool alt = (state & Mod1Mask) != 0;

  // Control keys win over any text the key produced, so Return or keypad Enter never arrives as
  // characters.
  if (const EKey key = ControlKey(keysym); key != kNoKey)
    return {IKeyPress(key, shift, ctrl, alt)};
  // With Ctrl held, only Ctrl+A yields an event here and no text is typed; other Ctrl combinations
  // are left to TranslateShortcut.
  if (ctrl)
  {
    if (const EKey key = ControlShortcut(keysym); key != kNoKey)
      return {IKeyPress(key, shift, ctrl, alt)};
    return {};
  }

  std::vector<IKeyPress> presses;
  for (int i = 0; utf8 != nullptr && i < utf8Length;)
  {
    const int length = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    // A sequence cut off at the end of the buffer stops the loop and is dropped.
    if (i + length > utf8Length)
      break;
    const unsigned char first = static_cast<unsigned char>(utf8[i]);
    // Control characters are not text.
    if (!(length == 1 && (first < 0x20 || first == 0x7f)))
    {
      // The buffer is zeroed and longer than the longest sequence of 4 bytes, so the copy stays
      // null-terminated.
      char character[8] = {};
      std::memcpy(character, utf8 + i, static_cast<std::size_t>(length));
      IKeyPress press = IKeyPress::Text(character);
      press.S = shift;
      press.A = alt;
      presses.push_back(press);
    }
    i += length;
  }
  return presses;
}

std::vector<IKeyPress> TranslateShortcut(unsigned long baseKeysym, unsigned int state)
{
  // Space (0x20) and keysyms outside printable ASCII give no shortcut. Example: Ctrl+Shift+S with
  // base keysym 0x53 ('S') becomes 's' with C and S set.
  if ((state & ControlMask) == 0 || baseKeysym < 0x21 || baseKeysym > 0x7e)
    return {};
  char character[2] = {static_cast<char>(baseKeysym), '\0'};
  if (character[0] >= 'A' && character[0] <= 'Z')
    character[0] = static_cast<char>(character[0] - 'A' + 'a');
  IKeyPress press = IKeyPress::Text(character);
  press.C = true;
  press.S = (state & ShiftMask) != 0;
  press.A = (state & Mod1Mask) != 0;
  return {press};
}

} // namespace iplug::igraphics
