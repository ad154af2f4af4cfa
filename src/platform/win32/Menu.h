// The system menu of a window (the window menu of its title bar): the commands the
// window offers there. A backend turns the commands that remain into what its window
// manager lets the user do with the window (move, size, minimise, maximise, close).
#pragma once

#include <vector>

#include "platform/win32/Messages.h"
#include "platform/win32/Types.h"

#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u

// The window's system menu: Restore, Move, Size, Minimize, Maximize, a separator
// (command id 0) and Close, until items are deleted. bRevert TRUE puts the full menu
// back and returns null. Null for a window that does not exist.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);
// By command (the first item with that id, a separator being id 0) or by position.
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// -1 for a menu that does not exist.
int GetMenuItemCount(HMENU hMenu);
// The command id of the item at the position (0 for a separator), or -1 (as UINT).
UINT GetMenuItemID(HMENU hMenu, int nPos);

namespace platform {

// The commands left in a window's system menu, in menu order (separators left out).
std::vector<UINT> SystemMenuCommands(HWND hWnd);
// Forgets the system menu of a destroyed window.
void ReleaseSystemMenu(HWND hWnd);

}  // namespace platform
