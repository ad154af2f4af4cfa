// One picture of a page object: width x height pixels of 3 bytes (R, G, B),
// rows top-down without padding.
#pragma once

#include <vector>

#include "platform/win32/Types.h"

struct ImageSlot {
  std::vector<BYTE> m_bits;  // empty: no picture
  int m_nWidth = 0;
  int m_nHeight = 0;

  bool HasBuffer() const { return !m_bits.empty(); }
  void Free() {
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
  }
};
