// Keys of the X keyboard as Windows virtual-key codes, and the character a key press
// types in Windows-1252.
#pragma once

#include <cstdint>

#include "platform/win32/Types.h"

namespace platform::gtk {

// The virtual-key code of a key: `keyval` is the key's symbol without modifiers (the
// level-0 symbol of the key), so that Shift+1 is still the key '1'. 0 for a key that
// has no code.
UINT VirtualKeyFromKeyval(unsigned int keyval);

// What a press of the key types: the Windows-1252 character of the symbol with its
// modifiers, '?' for a character that code page lacks, 0 when it types nothing (or
// when Control is held: the message queue then makes the control character).
char CharacterFromKeyval(unsigned int keyval, bool control);

}  // namespace platform::gtk
