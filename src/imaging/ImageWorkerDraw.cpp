// Drawing pictures on a device context: stretched through a 24-bit DIB, or at their
// own size with one colour left out through a monochrome mask.
#include "imaging/ImageWorker.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"

BOOL ImageWorker::Draw(HDC hDC, const BYTE* pPixels, int nWidth, int nHeight, int x, int y, int nDstWidth,
                       int nDstHeight) {
  m_nError = IMAGE_OK;
  if (!pPixels || !hDC) {
    m_nError = IMAGE_ERR_PARAM;
    return FALSE;
  }
  if (!(GetDeviceCaps(hDC, RASTERCAPS) & RC_STRETCHDIB)) {
    m_nError = IMAGE_ERR_RASTER_CAPS;
    return FALSE;
  }
  int stride = 0;
  HGLOBAL bits = RgbToDibBits(pPixels, nWidth, nHeight, &stride);
  if (!bits) {
    m_nError = IMAGE_ERR_MEMORY;
    return FALSE;
  }
  const void* p = GlobalLock(bits);
  if (!p) {
    GlobalFree(bits);
    m_nError = IMAGE_ERR_MEMORY;
    return FALSE;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = nWidth;
  info.bmiHeader.biHeight = nHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const int lines = StretchDIBits(hDC, x, y, nDstWidth, nDstHeight, 0, 0, nWidth, nHeight, p, &info,
                                  DIB_RGB_COLORS, SRCCOPY);
  GlobalUnlock(bits);
  GlobalFree(bits);
  return lines == nHeight ? TRUE : FALSE;
}

BOOL ImageWorker::DrawTransparent(HDC hDC, const BYTE* pPixels, int nWidth, int nHeight, int x, int y,
                                  COLORREF crKey) {
  m_nError = IMAGE_OK;
  // Through the entry point, so the conversion runs as a nested library call.
  HBITMAP bitmap = RgbImageToBitmap(pPixels, nWidth, nHeight, nullptr);
  if (!bitmap) return FALSE;
  const BOOL drawn = DrawTransparentBitmap(hDC, bitmap, x, y, crKey);
  DeleteObject(bitmap);
  return drawn;
}

BOOL ImageWorker::DrawTransparentBitmap(HDC hDC, HBITMAP hBitmap, int x, int y, COLORREF crKey) {
  HDC src = CreateCompatibleDC(hDC);
  if (!src) {
    m_nError = IMAGE_ERR_NO_DC;
    return FALSE;
  }
  HBITMAP srcOld = SelectObject(src, hBitmap);
  BITMAP bm = {};
  GetObject(hBitmap, sizeof bm, &bm);
  POINT size = {bm.bmWidth, bm.bmHeight};
  DPtoLP(src, &size, 1);
  const int w = size.x, h = size.y;

  HDC back = CreateCompatibleDC(hDC);
  HDC object = CreateCompatibleDC(hDC);
  HDC mem = CreateCompatibleDC(hDC);
  HDC save = CreateCompatibleDC(hDC);
  HBITMAP bmBack = CreateBitmap(w, h, 1, 1, nullptr);
  HBITMAP bmObject = CreateBitmap(w, h, 1, 1, nullptr);
  HBITMAP bmMem = CreateCompatibleBitmap(hDC, w, h);
  HBITMAP bmSave = CreateCompatibleBitmap(hDC, w, h);
  HBITMAP backOld = SelectObject(back, bmBack);
  HBITMAP objectOld = SelectObject(object, bmObject);
  HBITMAP memOld = SelectObject(mem, bmMem);
  HBITMAP saveOld = SelectObject(save, bmSave);

  SetMapMode(src, GetMapMode(hDC));
  // Keep the picture's own pixels; step 9 blackens its key pixels.
  BitBlt(save, 0, 0, w, h, src, 0, 0, SRCCOPY);
  // The mask: white where a pixel equals the key, black elsewhere.
  const COLORREF oldBk = SetBkColor(src, crKey);
  BitBlt(object, 0, 0, w, h, src, 0, 0, SRCCOPY);
  SetBkColor(src, oldBk);
  BitBlt(back, 0, 0, w, h, object, 0, 0, NOTSRCCOPY);
  // What lies under the picture, black where opaque pixels go.
  BitBlt(mem, 0, 0, w, h, hDC, x, y, SRCCOPY);
  BitBlt(mem, 0, 0, w, h, object, 0, 0, SRCAND);
  // The picture with black where the key was, laid over it.
  BitBlt(src, 0, 0, w, h, back, 0, 0, SRCAND);
  BitBlt(mem, 0, 0, w, h, src, 0, 0, SRCPAINT);
  BitBlt(hDC, x, y, w, h, mem, 0, 0, SRCCOPY);
  BitBlt(src, 0, 0, w, h, save, 0, 0, SRCCOPY);

  DeleteObject(SelectObject(back, backOld));
  DeleteObject(SelectObject(object, objectOld));
  DeleteObject(SelectObject(mem, memOld));
  DeleteObject(SelectObject(save, saveOld));
  SelectObject(src, srcOld);
  DeleteDC(back);
  DeleteDC(object);
  DeleteDC(mem);
  DeleteDC(save);
  DeleteDC(src);
  return TRUE;
}
