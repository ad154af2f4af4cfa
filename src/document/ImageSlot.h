// One picture of a page object: width x height pixels of 3 bytes (R, G, B),
// rows top-down without padding.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Types.h"

struct ImageSlot {
  std::vector<BYTE> m_bits;  // empty: no picture
  int m_nWidth = 0;
  int m_nHeight = 0;

  bool HasBuffer() const { return !m_bits.empty(); }
  // A picture that can be drawn: both sides positive and a buffer that holds every
  // pixel they announce (a shorter buffer is never read as if it were whole).
  bool IsComplete() const {
    return m_nWidth > 0 && m_nHeight > 0 &&
           m_bits.size() / 3 / static_cast<uint64_t>(m_nWidth) >= static_cast<uint64_t>(m_nHeight);
  }
  void Free() {
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
  }
};
