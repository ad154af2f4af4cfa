// The object each entry point builds on its stack: it carries the error code of the
// operation in progress, and the conversions and operations are its methods.
#pragma once

#include <cstdint>
#include <cstdio>

#include "imaging/ImageLib.h"
#include "imaging/ImageThreadStateHolder.h"

class ImageWorker {
 public:
  ImageWorker() = default;

  int m_nError = IMAGE_OK;

  // JPEG
  HGLOBAL DecodeJpegFile(const char* pszPath, int* pWidth, int* pHeight);
  HGLOBAL DecodeJpegMemory(const BYTE* pData, UINT nSize, int* pWidth, int* pHeight);
  void ClearJpegComments();

  // BMP
  HGLOBAL DecodeBmpFile(const char* pszPath, int* pWidth, int* pHeight);
  HGLOBAL DecodeBmpRle(const char* pszPath, int* pWidth, int* pHeight);

  // Device bitmaps and DIBs
  HGLOBAL BitmapToRgb(HBITMAP hBitmap, int* pWidth, int* pHeight, HPALETTE hPalette);
  HGLOBAL BitmapToRgbOnDC(HBITMAP hBitmap, int* pWidth, int* pHeight, HDC hDC, HPALETTE hPalette);
  HGLOBAL BitmapToPackedDib(HBITMAP hBitmap, DWORD dwCompression, HPALETTE hPalette);
  HGLOBAL PackedDibToRgb(HGLOBAL hDib, int* pWidth, int* pHeight);
  HGLOBAL DibToRgb(const BYTE* pBits, const BITMAPINFOHEADER* pHeader, const RGBQUAD* pColors);
  HBITMAP RgbToBitmap(const BYTE* pPixels, int nWidth, int nHeight, HPALETTE hPalette);
  HBITMAP PackedDibToBitmap(const BYTE* pDib, HPALETTE hPalette);
  HGLOBAL RgbToDibBits(const BYTE* pPixels, int nWidth, int nHeight, int* pStride);

  // Crop, blend, resize
  HGLOBAL Crop(const BYTE* pPixels, UINT nWidth, UINT nHeight, UINT nLeft, UINT nTop, UINT nRight,
               UINT nBottom);
  BOOL Blend(BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB, int x, int y,
             double dOpacity);
  BOOL BlendKeyed(BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB, int x,
                  int y, double dOpacity, COLORREF crKey);
  BOOL Resize(const BYTE* pSrc, int nSrcWidth, int nSrcHeight, BYTE* pDst, int nDstWidth, int nDstHeight);
  BOOL ResizeRows(const BYTE* pSrc, int nSrcWidth, int nSrcHeight, BYTE* pDst, int nDstWidth,
                  int nDstHeight);

  // Drawing
  BOOL Draw(HDC hDC, const BYTE* pPixels, int nWidth, int nHeight, int x, int y, int nDstWidth,
            int nDstHeight);
  BOOL DrawTransparent(HDC hDC, const BYTE* pPixels, int nWidth, int nHeight, int x, int y, COLORREF crKey);
  BOOL DrawTransparentBitmap(HDC hDC, HBITMAP hBitmap, int x, int y, COLORREF crKey);

  // Asks the progress callback, when this is the thread's outermost operation and a
  // callback is set. False means cancel.
  static bool ReportProgress(int nDone, int nTotal);
};

// Stores the worker's code as the calling thread's last error and passes the result on.
template <typename R>
R RecordResult(const ImageWorker& worker, R result) {
  GetImageThreadState()->m_nLastError = worker.m_nError;
  return result;
}

// Whether the library makes a picture of width x height: neither side negative and no
// more than kMaxPicturePixels pixels (imaging/Limits.h).
bool PictureSizeAllowed(int64_t nWidth, int64_t nHeight);

// The byte size of a picture of width x height, or -1 when PictureSizeAllowed refuses
// it or the block would be larger than global memory hands out. Every picture the
// library makes is sized here, so a refused size fails as an allocation would.
int64_t RgbImageBytes(int64_t nWidth, int64_t nHeight);

// Opens a picture file for binary reading, or returns null. Paths are handed to the
// file system as given.
std::FILE* OpenImageFile(const char* pszPath);

// a x b bytes, or -1 when either is negative or the product is larger than a block.
int64_t BlockBytes(int64_t a, int64_t b);

// Allocates a movable, zero-filled block of nBytes (refusing -1) and locks it. Returns
// the handle and the address, or null with nothing left allocated.
HGLOBAL AllocLockedPicture(int64_t nBytes, BYTE** ppPixels);
