// Display modes: ChangeDisplaySettings tests, sets and restores the size of the screen.
// The work is done by the display-mode service (platform/services/DisplayModes.h).
#pragma once

#include "platform/win32/Types.h"

// The fields of a display mode that this program uses; dmFields says which are given.
struct DEVMODE {
  WORD dmSize;
  DWORD dmFields;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFrequency;
};
typedef DEVMODE* LPDEVMODE;

#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFREQUENCY 0x00400000u

#define CDS_UPDATEREGISTRY 0x00000001u
#define CDS_TEST 0x00000002u
#define CDS_FULLSCREEN 0x00000004u

#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)

// With a mode: CDS_TEST only asks whether the display can take it; CDS_FULLSCREEN sets
// it for as long as this program runs (it is put back at the latest when the program
// ends). A null mode with flags 0 puts back the mode the display had before.
LONG ChangeDisplaySettings(LPDEVMODE lpDevMode, DWORD dwFlags);
