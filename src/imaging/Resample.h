// Horizontal bilinear resampling of one source row into a row of doubles.
#pragma once

#include <vector>

#include "platform/win32/Types.h"

// Per destination column: the two source columns it mixes and their weights, computed
// in extended precision. They depend on the column only, so they are worked out once
// per resize.
class BilinearColumns {
 public:
  struct Column {
    int m_nLeft;
    int m_nRight;
    long double m_ldLeftWeight;
    long double m_ldRightWeight;
  };

  BilinearColumns(int nSrcWidth, int nDstWidth);
  int Width() const { return static_cast<int>(m_columns.size()); }
  const Column& operator[](int i) const { return m_columns[static_cast<size_t>(i)]; }

 private:
  std::vector<Column> m_columns;
};

// Resamples source row nSrcRow into slot nSlot (0 or 1) of pRows, each slot holding
// destination width x 3 doubles.
void ResampleRowBilinear(const BilinearColumns& columns, int nSrcWidth, int nSrcRow, int nSlot, const BYTE* pSrc,
                         double* pRows);
