// A pen: style (solid or null), width in logical units, colour.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

class Pen : public GdiObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::Pen;
  Pen(int style, int width, COLORREF color)
      : GdiObject(kKind), m_nStyle(style), m_nWidth(width < 0 ? 0 : width), m_color(color) {}

  int Style() const { return m_nStyle; }
  bool IsNull() const { return m_nStyle == PS_NULL; }
  // Width 0 and 1 both draw one pixel wide whatever the mapping.
  int Width() const { return m_nWidth; }
  COLORREF Color() const { return m_color; }

  int Describe(int size, void* out) const override;

 private:
  int m_nStyle;
  int m_nWidth;
  COLORREF m_color;
};

}  // namespace platform::gdi
