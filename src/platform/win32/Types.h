// Windows-shaped basic types, structures and handles used across the player.
// Handles are opaque pointers to objects owned by the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// DWORD, LONG and ULONG are fixed at 32 bits because long has 64 on many 64-bit systems, which
// would change the layout of the bitmap headers below.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
// Message parameters are as wide as a pointer, since messages such as WM_CREATE and WM_SETTEXT
// carry addresses in them.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef BYTE* LPBYTE;
typedef WORD ATOM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Gives each handle its own incomplete struct, so the compiler rejects an HDC where an HWND is
// wanted. Plain void pointers would convert silently.
#define DECLARE_ZVR_HANDLE(name) \
  struct name##__;               \
  typedef struct name##__* name

DECLARE_ZVR_HANDLE(HGLOBAL);
DECLARE_ZVR_HANDLE(HDC);
DECLARE_ZVR_HANDLE(HGDIOBJ);
DECLARE_ZVR_HANDLE(HBITMAP);
DECLARE_ZVR_HANDLE(HRGN);
DECLARE_ZVR_HANDLE(HFONT);
DECLARE_ZVR_HANDLE(HPEN);
DECLARE_ZVR_HANDLE(HBRUSH);
DECLARE_ZVR_HANDLE(HPALETTE);
DECLARE_ZVR_HANDLE(HWND);
DECLARE_ZVR_HANDLE(HCURSOR);
DECLARE_ZVR_HANDLE(HICON);
DECLARE_ZVR_HANDLE(HINSTANCE);
DECLARE_ZVR_HANDLE(HENHMETAFILE);
DECLARE_ZVR_HANDLE(HANDLE);
typedef HINSTANCE HMODULE;
typedef HGLOBAL HLOCAL;

#undef DECLARE_ZVR_HANDLE

// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x563412. RGBQUAD below has the opposite
// byte order, blue first, so the two can't be copied onto each other.
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

inline constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// The high half is widened to DWORD before the shift; a WORD would promote to int, and shifting
// 0x8000 by 16 would run into its sign bit.
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
  return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// The cast to short brings back negative coordinates, which occur left of or above the origin: -5
// is packed as 0xFFFB and read here as -5, where LOWORD alone gives 65531.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<uintptr_t>(lp))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<uintptr_t>(lp))); }

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
// Right and bottom are exclusive: the width is right - left, and a point at x == right is outside.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef POINT* LPPOINT;

#pragma pack(push, 1)
// Packed to match the 14 bytes at the start of a bitmap file. With normal alignment two padding
// bytes would follow bfType and shift the later fields.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// The one-entry array marks where the colour table starts; a bitmap with more colours needs a
// larger allocation than sizeof(BITMAPINFO).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define LF_FACESIZE 32
struct LOGFONT {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONT LOGFONTA;

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
