#pragma once
// Turning X key presses into the key events of the graphics layer.

#include "framework/graphics/IGraphicsStructs.h"

#include <vector>

namespace iplug::igraphics {

// The key events of one key press: a control key (arrows, Return, Ctrl+C ...) or the characters it
// typed, one event per UTF-8 character (an input method may commit several at once). Empty for
// keys the graphics layer has no use for (Shift alone, function keys).
// keysym is the X key symbol (KeySym), state the X modifier state of the event. This header does
// not include Xlib, whose macros (None, Status, Bool) clash with other code.
std::vector<IKeyPress> TranslateKeyPress(unsigned long keysym, const char* utf8, int utf8Length, unsigned int state);

// A Ctrl shortcut that TranslateKeyPress has no use for (Ctrl+Q, Ctrl+comma, Ctrl+Shift+S): one
// press with C set and the key's unshifted character in utf8, or nothing when Ctrl is not held or
// the key has no printable ASCII character. baseKeysym is the key's symbol without modifiers
// (column 0 of the key map).
std::vector<IKeyPress> TranslateShortcut(unsigned long baseKeysym, unsigned int state);

// The character of a key symbol as UTF-8 in out (room for 4 bytes); returns its length, 0 for
// symbols that are not characters. Used when no input method is available.
int KeysymToUtf8(unsigned long keysym, char* out);

} // namespace iplug::igraphics
