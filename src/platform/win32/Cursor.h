// Cursors and icons: the system's standard cursors, monochrome cursors made from an AND
// and an XOR plane, colour icons made from bitmaps, and the icons of a window
// (WM_SETICON). Both kinds are one sort of object here, as on Windows; a backend shows
// them from their 32-bit image.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Types.h"

struct HBITMAP__;
typedef HBITMAP__* HBITMAP;

#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

// The standard cursors of LoadCursor(NULL, ...).
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// Only the standard cursors (hInstance null and one of the IDC_ names); the same handle
// every time. Null for anything else.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
// A monochrome cursor: each plane has nHeight rows of nWidth bits, a row padded to a
// multiple of 16 bits, the most significant bit first. AND 0 and XOR 0 is black, AND 0
// and XOR 1 white, AND 1 and XOR 0 transparent, AND 1 and XOR 1 inverts the screen.
HCURSOR CreateCursor(HINSTANCE hInst, int xHotSpot, int yHotSpot, int nWidth, int nHeight, const void* pvANDPlane,
                     const void* pvXORPlane);
BOOL DestroyCursor(HCURSOR hCursor);
// A colour icon (or cursor, fIcon FALSE) from a colour bitmap and a monochrome mask of
// the same size (mask white: transparent). The bitmaps stay the caller's.
HICON CreateIconIndirect(const ICONINFO* piconinfo);
BOOL DestroyIcon(HICON hIcon);
// Draws the icon at its own size with its top-left corner at (x, y).
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);

namespace platform {

// What a backend needs to show a cursor or icon.
struct CursorImage {
  int width = 0;
  int height = 0;
  int xHotSpot = 0;
  int yHotSpot = 0;
  // width x height pixels, rows top-down, 0xAARRGGBB with straight alpha (0 or 255 but
  // in cursors made from 32-bit images).
  std::vector<uint32_t> argb;
  // Pixels that invert what is under them (AND 1, XOR 1), for backends that can.
  std::vector<bool> invert;
  // The IDC_ number of a standard cursor, else 0.
  int standardId = 0;
  // An animated cursor: its distinct frames (whole images with their hot spots; no
  // frames or steps of their own) and the steps shown in turn for ever, each a frame
  // and how long it shows. The image above is then the first step's frame.
  struct Step {
    size_t frame = 0;
    DWORD ms = 0;
  };
  std::vector<CursorImage> frames;
  std::vector<Step> steps;
};
// A cursor of a ready image (sides of 1 to 256 pixels, argb filled; for an animated one
// every frame so and every step's frame present). Null for an image that is not.
HCURSOR CreateCursorFromImage(CursorImage image);
// The image of a live cursor or icon, or null.
const CursorImage* FindCursorImage(HCURSOR hCursor);
inline const CursorImage* FindCursorImage(HICON hIcon) { return FindCursorImage(reinterpret_cast<HCURSOR>(hIcon)); }

// The icons of a window (WM_SETICON keeps them here); each returns the one before.
HICON SetWindowIcon(HWND hWnd, bool big, HICON hIcon);
HICON GetWindowIcon(HWND hWnd, bool big);
// Forgets the icons of a destroyed window.
void ReleaseWindowIcons(HWND hWnd);

}  // namespace platform
