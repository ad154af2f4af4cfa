// The program's own cursors and icon: 32 x 32 pictures drawn here, made into cursor and
// icon objects by the number they are known by.
#pragma once

#include "platform/win32/Types.h"

// Cursor resources of the cursor table (and the grab cursor of text dragging).
enum PlayerCursorResource : UINT {
  IDC_PLAYER_HAND = 18007,        // white hand, index finger up
  IDC_PLAYER_HAND_OPEN = 18026,   // white hand up, fingers apart
  IDC_PLAYER_HAND_LEFT = 18027,
  IDC_PLAYER_HAND_RIGHT = 18028,
  IDC_PLAYER_HAND_DOWN = 18029,
  IDC_PLAYER_ARROW = 18030,       // black arrow, white outline
  IDC_PLAYER_ARROW_BOX = 18031,   // white arrow with a small raised box
  IDC_PLAYER_MAGNIFIER = 18032,
  IDC_PLAYER_PEN = 18033,         // pen over ruled lines
  IDC_PLAYER_FILM = 18034,
  IDC_PLAYER_DOT = 18035,         // a single black pixel
  IDC_PLAYER_IBEAM = 18008,
  IDC_PLAYER_GRAB = 18015,        // closed hand
};

// The window icon.
inline constexpr UINT IDI_PLAYER = 10000;

// A new cursor of the resource (the caller destroys it), or null for an unknown number.
HCURSOR LoadPlayerCursor(UINT nResource);
// A new icon of the resource, or null for an unknown number.
HICON LoadPlayerIcon(UINT nResource);
