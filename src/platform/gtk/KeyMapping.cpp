/*
 * Translates X key symbols in two independent ways: to the Windows virtual-key code that names the
 * key, and to the Windows-1252 byte that a press types. Codes come from arithmetic on contiguous
 * ranges first, then from a linear search of a table; characters go through Unicode and UTF-8.
 * Neither function keeps state, and both answer 0 when there is nothing to report.
 */
#include "platform/gtk/KeyMapping.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/Keys.h"

namespace platform::gtk {

namespace {

struct KeyPair {
  unsigned int keyval;
  UINT vk;
};

// Several symbols may share a code, but each symbol stands here once, as the search takes the
// first match. Left and right Shift, Control and Alt are merged, and the keypad's navigation keys
// give the codes of the main ones.
constexpr KeyPair kNamedKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},
    {GDK_KEY_Clear, 0x0C},
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},
    {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},
    {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_ISO_Level3_Shift, VK_MENU},
    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_KP_Space, VK_SPACE},
    {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},
    {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_Print, 0x2C},
    {GDK_KEY_Insert, VK_INSERT},
    {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_Super_L, 0x5B},
    {GDK_KEY_Super_R, 0x5C},
    {GDK_KEY_Menu, 0x5D},
    {GDK_KEY_KP_Multiply, 0x6A},
    {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Separator, 0x6C},
    {GDK_KEY_KP_Subtract, 0x6D},
    {GDK_KEY_KP_Decimal, 0x6E},
    {GDK_KEY_KP_Divide, 0x6F},
    {GDK_KEY_Num_Lock, 0x90},
    {GDK_KEY_Scroll_Lock, 0x91},
    // The punctuation keys by their symbol, as on a US keyboard.
    {GDK_KEY_semicolon, 0xBA},
    {GDK_KEY_colon, 0xBA},
    {GDK_KEY_equal, 0xBB},
    {GDK_KEY_plus, 0xBB},
    {GDK_KEY_comma, 0xBC},
    {GDK_KEY_less, 0xBC},
    {GDK_KEY_minus, 0xBD},
    {GDK_KEY_underscore, 0xBD},
    {GDK_KEY_period, 0xBE},
    {GDK_KEY_greater, 0xBE},
    {GDK_KEY_slash, 0xBF},
    {GDK_KEY_question, 0xBF},
    {GDK_KEY_grave, 0xC0},
    {GDK_KEY_asciitilde, 0xC0},
    {GDK_KEY_bracketleft, 0xDB},
    {GDK_KEY_braceleft, 0xDB},
    {GDK_KEY_backslash, 0xDC},
    {GDK_KEY_bar, 0xDC},
    {GDK_KEY_bracketright, 0xDD},
    {GDK_KEY_braceright, 0xDD},
    {GDK_KEY_apostrophe, 0xDE},
    {GDK_KEY_quotedbl, 0xDE},
};

}  // namespace

UINT VirtualKeyFromKeyval(unsigned int keyval) {
  // Both letter cases give the capital's code: 'c' becomes 'A' + 2, which is 'C'.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<UINT>('A' + (keyval - GDK_KEY_a));
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<UINT>('A' + (keyval - GDK_KEY_A));
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<UINT>('0' + (keyval - GDK_KEY_0));
  // Keypad digits have codes of their own: keypad 5 gives 0x60 + 5 = 0x65, while the main 5 gives
  // '5', 0x35.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return static_cast<UINT>(0x60 + (keyval - GDK_KEY_KP_0));
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return static_cast<UINT>(VK_F1 + (keyval - GDK_KEY_F1));
  for (const KeyPair& k : kNamedKeys) {
    if (k.keyval == keyval) return k.vk;
  }
  // Letters of other alphabets type their character; the key gets no code of its own.
  return 0;
}

char CharacterFromKeyval(unsigned int keyval, bool control) {
  if (control) return 0;
  // These keys are answered by name because the test further down turns control characters into 0.
  switch (keyval) {
    case GDK_KEY_BackSpace: return '\b';
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return '\t';
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return '\r';
    case GDK_KEY_Escape: return 0x1B;
    default: break;
  }
  gunichar c = gdk_keyval_to_unicode(keyval);
  // Arrows and function keys have no Unicode value, and Delete (0x7F) must type nothing.
  if (c == 0 || c < 0x20 || c == 0x7F) return 0;
  // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed buffer supplies the
  // NUL.
  char utf8[8] = {};
  g_unichar_to_utf8(c, utf8);
  std::string text = platform::Utf8ToCp1252(utf8);
  // The euro sign, three bytes in UTF-8, is the single byte 0x80 in Windows-1252. A result of any
  // other length than one becomes '?'.
  return text.size() == 1 ? text[0] : '?';
}

}  // namespace platform::gtk
