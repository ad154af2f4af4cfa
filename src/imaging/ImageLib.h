// The image library's flat interface.
//
// Pictures (RgbImage) are blocks of width x height x 3 bytes, R, G, B, rows from the
// top down with no gap between them. A picture the library makes is a movable,
// zero-filled global-memory block handed over unlocked: the caller owns it, locks it
// to reach the pixels and frees it with GlobalFree. Width and height travel beside
// the block. Calls that take a picture as input take a pointer to its pixel bytes.
//
// Every call returns 0 (null) on failure and, except CropRgbImage, records an
// ImageError code for the calling thread.
#pragma once

#include "platform/win32/Types.h"

// Per-thread error codes.
enum ImageError : int {
  IMAGE_OK = 0,
  IMAGE_ERR_MEMORY = 1,
  IMAGE_ERR_OPEN = 2,
  IMAGE_ERR_READ = 3,
  IMAGE_ERR_PARAM = 5,
  IMAGE_ERR_FORMAT = 6,
  IMAGE_ERR_COMPRESSION = 7,
  IMAGE_ERR_JPEG = 9,
  IMAGE_ERR_NO_DC = 10,
  IMAGE_ERR_CANCELLED = 14,
  IMAGE_ERR_BITFIELDS = 17,
  IMAGE_ERR_GETDIBITS = 25,
  IMAGE_ERR_RASTER_CAPS = 26,
};

// Progress callback: rows done, rows in all; returns zero to cancel.
typedef BOOL (*ImageProgressProc)(int nDone, int nTotal);

extern "C" {

HGLOBAL LoadJpegFile(const char* pszPath, int* pWidth, int* pHeight);
HGLOBAL LoadJpegMemory(const BYTE* pData, UINT nSize, int* pWidth, int* pHeight);
HGLOBAL LoadBmpFile(const char* pszPath, int* pWidth, int* pHeight);

// Bilinear resize into a caller buffer of nDstWidth x nDstHeight x 3 bytes.
BOOL ResizeRgbImage(const BYTE* pSrc, int nSrcWidth, int nSrcHeight, BYTE* pDst, int nDstWidth,
                    int nDstHeight);

// A DIB given as bits, header and colour table; the picture's size is the header's
// width and absolute height.
HGLOBAL DibToRgbImage(const BYTE* pBits, const BITMAPINFOHEADER* pHeader, const RGBQUAD* pColors);

// A device-dependent bitmap compatible with the screen, owned by the caller.
HBITMAP RgbImageToBitmap(const BYTE* pPixels, int nWidth, int nHeight, HPALETTE hPalette);
HGLOBAL BitmapToRgbImage(HBITMAP hBitmap, int* pWidth, int* pHeight, HPALETTE hPalette);

BOOL DrawRgbImage(HDC hDC, const BYTE* pPixels, int nWidth, int nHeight, int x, int y, int nDstWidth,
                  int nDstHeight);
BOOL DrawRgbImageTransparent(HDC hDC, const BYTE* pPixels, int nWidth, int nHeight, int x, int y,
                             COLORREF crKey);

// The rectangle [left, right) x [top, bottom) as a new picture. Records no error code.
HGLOBAL CropRgbImage(const BYTE* pPixels, UINT nWidth, UINT nHeight, UINT nLeft, UINT nTop, UINT nRight,
                     UINT nBottom);

// Lays B onto A with its top-left corner at (x, y) of A, A changing in place.
BOOL BlendRgbImage(BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB, int x,
                   int y, double dOpacity);
// As BlendRgbImage, leaving out the overlay pixels of the key colour.
BOOL BlendRgbImageKeyed(BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB,
                        int x, int y, double dOpacity, COLORREF crKey);

}  // extern "C"
