// A brush: solid colour or null (hollow).
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

// Style and colour are set at construction and have no setters, so a brush looks the same for as
// long as it lives; only BS_NULL counts as hollow.
class Brush : public GdiObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::Brush;
  Brush(int style, COLORREF color) : GdiObject(kKind), m_nStyle(style), m_color(color) {}

  bool IsNull() const { return m_nStyle == BS_NULL; }
  COLORREF Color() const { return m_color; }

  int Describe(int size, void* out) const override;

 private:
  int m_nStyle;
  COLORREF m_color;
};

}  // namespace platform::gdi
