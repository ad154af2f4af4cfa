// The atom table: short strings kept under a 16-bit number. The table is the process's
// own (the player's hand-off carries the text itself between processes); it is safe
// to use from any thread. Names compare without regard to case, as atoms do; adding a
// name that is there already counts one more reference to it, and each delete takes one
// away. Numbers are never reused while the process runs short of the table's end.
#pragma once

#include "platform/win32/Types.h"

// The longest name an atom holds.
#define MAXATOMNAME 255

// 0 for an empty name, a name longer than MAXATOMNAME or a full table.
ATOM GlobalAddAtom(LPCSTR lpString);
// 0 when the name is not in the table.
ATOM GlobalFindAtom(LPCSTR lpString);
// Copies the name (at most nSize - 1 characters and a terminator) and returns its
// length; 0 when there is no such atom.
UINT GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize);
// Takes one reference away; returns 0 when it did, else the atom.
ATOM GlobalDeleteAtom(ATOM nAtom);
