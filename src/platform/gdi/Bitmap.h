// A bitmap object (HBITMAP): a device-dependent bitmap or a DIB section, over a Surface.
//
// Colour bitmaps keep 32-bit pixels whatever depth they report: a bitmap compatible
// with an 8-bit palette screen reports 8 bits per pixel (GetObject) and converts
// through the palette only when its bits are read or written as a DIB.
#pragma once

#include <memory>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Surface.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

class Bitmap : public GdiObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::Bitmap;

  // A device-dependent bitmap reporting bitsPixel (1 for monochrome surfaces).
  Bitmap(std::shared_ptr<Surface> surface, int bitsPixel);
  // A DIB section: the surface memory is the section's bits, laid out as the header says.
  Bitmap(std::shared_ptr<Surface> surface, const BITMAPINFOHEADER& header);

  const std::shared_ptr<Surface>& SurfacePtr() const { return m_pSurface; }
  Surface& GetSurface() { return *m_pSurface; }
  int Width() const { return m_pSurface->Width(); }
  int Height() const { return m_pSurface->Height(); }
  int BitsPixel() const { return m_nBitsPixel; }
  bool IsMono() const { return m_pSurface->IsMono(); }
  bool IsDibSection() const { return m_bDibSection; }
  const BITMAPINFOHEADER& DibHeader() const { return m_dibHeader; }

  // The context it is selected into, or null: a bitmap is in at most one context.
  HDC SelectedInto() const { return m_hSelectedInto; }
  void SetSelectedInto(HDC hdc) { m_hSelectedInto = hdc; }

  // GetObject: a BITMAP, or a DIBSECTION for a section when there is room for one.
  int Describe(int size, void* out) const override;

 private:
  std::shared_ptr<Surface> m_pSurface;
  int m_nBitsPixel;
  bool m_bDibSection = false;
  BITMAPINFOHEADER m_dibHeader{};
  HDC m_hSelectedInto = nullptr;
};

}  // namespace platform::gdi
