/*
 * Answers an object query by copying out a LOGBRUSH with a zero hatch, or by returning the size
 * needed.
 */
#include "platform/gdi/Brush.h"

#include <cstring>

namespace platform::gdi {

int Brush::Describe(int size, void* out) const {
  if (!out) return sizeof(LOGBRUSH);
  if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
  LOGBRUSH lb{static_cast<UINT>(m_nStyle), m_color, 0};
  std::memcpy(out, &lb, sizeof lb);
  return sizeof lb;
}

}  // namespace platform::gdi
