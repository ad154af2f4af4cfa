/*
 * Answers GetObject for pens with a LOGPEN, whose width goes in the x of a POINT.
 */
#include "platform/gdi/Pen.h"

#include <cstring>

namespace platform::gdi {

int Pen::Describe(int size, void* out) const {
  if (!out) return sizeof(LOGPEN);
  if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
  LOGPEN lp{static_cast<UINT>(m_nStyle), POINT{m_nWidth, 0}, m_color};
  std::memcpy(out, &lp, sizeof lp);
  return sizeof lp;
}

}  // namespace platform::gdi
