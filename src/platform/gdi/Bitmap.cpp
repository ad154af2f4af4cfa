/*
 * Gives bitmap objects their surface and reported depth, and answers GetObject from the two,
 * adding the stored header when the bitmap is a DIB section.
 */
#include "platform/gdi/Bitmap.h"

#include <cstring>

namespace platform::gdi {

Bitmap::Bitmap(std::shared_ptr<Surface> surface, int bitsPixel)
    : GdiObject(kKind), m_pSurface(std::move(surface)), m_nBitsPixel(bitsPixel) {}

Bitmap::Bitmap(std::shared_ptr<Surface> surface, const BITMAPINFOHEADER& header)
    : GdiObject(kKind), m_pSurface(std::move(surface)), m_nBitsPixel(header.biBitCount),
      m_bDibSection(true), m_dibHeader(header) {}

int Bitmap::Describe(int size, void* out) const {
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = Width();
  bm.bmHeight = Height();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(m_nBitsPixel);
  if (m_bDibSection) {
    // Section rows are padded to 32-bit units: 5 pixels of 24 bits make 120 bits, so 4 units or 16
    // bytes.
    bm.bmWidthBytes = ((Width() * m_nBitsPixel + 31) / 32) * 4;
    bm.bmBits = m_pSurface->Memory();
  } else {
    // Device bitmaps count their rows in 16-bit words.
    bm.bmWidthBytes = ((Width() * m_nBitsPixel + 15) / 16) * 2;
  }
  // A section given room for less than a DIBSECTION falls back to the plain BITMAP.
  const int need = m_bDibSection && size >= static_cast<int>(sizeof(DIBSECTION)) ? sizeof(DIBSECTION)
                                                                                   : sizeof(BITMAP);
  // Without a buffer the answer is the size to allocate, whatever size was passed.
  if (!out) return m_bDibSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  if (need == sizeof(DIBSECTION)) {
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = m_dibHeader;
    ds.dsBmih.biSizeImage = static_cast<DWORD>(bm.bmWidthBytes) * static_cast<DWORD>(Height());
    std::memcpy(out, &ds, sizeof ds);
    return sizeof ds;
  }
  std::memcpy(out, &bm, sizeof bm);
  return sizeof bm;
}

}  // namespace platform::gdi
