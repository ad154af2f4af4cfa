// A 32-bit pixel buffer for per-pixel work: effects, panoramas, transitions,
// smoothed text and alpha-blended buttons.
//
// The buffer is a bottom-up DIB: pixel bytes B, G, R, A, the first row in memory the
// bottom row of the picture. It draws to a context 1:1 or stretched, fills itself from
// a context, a bitmap or a 24-bit top-down RGB picture, blends two buffers, and draws
// a three-state button with per-pixel alpha over what the context shows.
#pragma once

#include <cstdint>

#include "platform/win32/Gdi.h"

class CDIBSection {
 public:
  // An 8 x 8 zeroed buffer that draws nothing until it is created again.
  CDIBSection();
  virtual ~CDIBSection();
  CDIBSection(const CDIBSection&) = delete;
  CDIBSection& operator=(const CDIBSection&) = delete;

  // Replaces the memory with a zeroed buffer of that size and makes the buffer
  // drawable. Throws std::bad_alloc when the size is negative, beyond 2 GB, or no
  // memory can be had.
  void Create(int width, int height);
  // Releases the pixel memory and the header.
  void Free();

  // The whole buffer at (x, y), 1:1; nothing while empty.
  void Draw(HDC hdc, int x, int y) const;
  // The whole buffer stretched into the rectangle (SRCCOPY); nothing while empty.
  void StretchDraw(HDC hdc, int x, int y, int width, int height) const;

  // Recreates the buffer at width x height and fills it with that rectangle of the
  // context; when the copy fails the buffer stays zeroed.
  void CaptureFromDC(HDC hdc, int x, int y, int width, int height);
  // Recreates the buffer at the bitmap's size and fills it with its pixels; FALSE
  // when the device cannot convert bitmaps to DIBs or the conversion fails.
  BOOL CaptureFromBitmap(HBITMAP hBitmap, HDC hdc);

  BYTE* GetBits() { return m_pBits; }
  const BYTE* GetBits() const { return m_pBits; }
  // width x height x 4.
  DWORD GetByteSize() const;
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  const BITMAPINFO* GetInfo() const { return m_pInfo; }
  bool IsEmpty() const { return m_bEmpty != 0; }

  // Recreates the buffer from a 24-bit top-down picture (R, G, B, rows back to back);
  // every alpha byte becomes 255.
  void SetFromRgb(const BYTE* rgb, int width, int height);

  // This buffer's colour bytes become (a x (255 - f) + b x f) / 256 of the buffers
  // a and b, f taken modulo 256, over the rows (counted from the bottom, as they lie
  // in memory) and columns all three have; alpha bytes are left.
  void CrossFade(const CDIBSection& a, const CDIBSection& b, int factor);

  // Draws state 0 (normal), 1 (hover) or 2 (pressed) of a button atlas at (x, y),
  // blended over what the context shows there. The atlas is a 24-bit top-down RGB
  // picture of W x H pixels in four quadrants of (W / 2) x (H / 2): the three states
  // top-left, top-right and bottom-left, and bottom-right the alpha of each state in
  // its channel (R for 0, G for 1, B for 2).
  void DrawAlphaButton(HDC hdc, int x, int y, const BYTE* atlas, int width, int height, int state);

  // Set by the owner before the buffer is created: buffers with both sides above
  // 1200 pixels may then live in a page-file mapping.
  BOOL m_bAllowMapping = FALSE;

 private:
  void Allocate(int width, int height);

  BITMAPINFO* m_pInfo = nullptr;
  BYTE* m_pBits = nullptr;
  BOOL m_bValid = TRUE;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bEmpty = TRUE;
  int m_nBitsPerPixel = 32;
  HANDLE m_hMapping = nullptr;
  void* m_pMappedView = nullptr;
};
