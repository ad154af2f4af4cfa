// The entry points that work with device contexts and bitmaps.
#include "imaging/CallDepthGuard.h"
#include "imaging/ImageLib.h"
#include "imaging/ImageWorker.h"

extern "C" {

HGLOBAL DibToRgbImage(const BYTE* pBits, const BITMAPINFOHEADER* pHeader, const RGBQUAD* pColors) {
  // Declared before depth and so destroyed after it. The return expression runs before either
  // destructor, so the code is recorded while the call still counts.
  ImageWorker worker;
  CallDepthScope depth;
  return RecordResult(worker, worker.DibToRgb(pBits, pHeader, pColors));
}

HBITMAP RgbImageToBitmap(const BYTE* pPixels, int nWidth, int nHeight, HPALETTE hPalette) {
  ImageWorker worker;
  // Unlike CallDepthGuard, this scope does not touch the worker's error code.
  CallDepthScope depth;
  return RecordResult(worker, worker.RgbToBitmap(pPixels, nWidth, nHeight, hPalette));
}

HGLOBAL BitmapToRgbImage(HBITMAP hBitmap, int* pWidth, int* pHeight, HPALETTE hPalette) {
  ImageWorker worker;
  CallDepthScope depth;
  // The size pointers go to the worker as they came; nothing is checked here.
  return RecordResult(worker, worker.BitmapToRgb(hBitmap, pWidth, pHeight, hPalette));
}

BOOL DrawRgbImage(HDC hDC, const BYTE* pPixels, int nWidth, int nHeight, int x, int y, int nDstWidth,
                  int nDstHeight) {
  ImageWorker worker;
  CallDepthScope depth;
  // Picture size and target size travel separately to the worker.
  return RecordResult(worker, worker.Draw(hDC, pPixels, nWidth, nHeight, x, y, nDstWidth, nDstHeight));
}

BOOL DrawRgbImageTransparent(HDC hDC, const BYTE* pPixels, int nWidth, int nHeight, int x, int y,
                             COLORREF crKey) {
  ImageWorker worker;
  CallDepthScope depth;
  // Takes no target size, unlike DrawRgbImage.
  return RecordResult(worker, worker.DrawTransparent(hDC, pPixels, nWidth, nHeight, x, y, crKey));
}

}  // extern "C"
