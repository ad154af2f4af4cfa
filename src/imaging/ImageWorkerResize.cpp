// Bilinear resize. Each destination row mixes two source rows that were first
// resampled horizontally into rows of doubles.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "imaging/ImageWorker.h"
#include "imaging/Resample.h"
#include "platform/win32/GlobalMemory.h"

BilinearColumns::BilinearColumns(int nSrcWidth, int nDstWidth) : m_columns(static_cast<size_t>(nDstWidth)) {
  // The horizontal positions in extended precision: destination pixel i lies at
  // source position i x sx (left edges, not centres).
  const long double sx = static_cast<long double>(nSrcWidth) / static_cast<long double>(nDstWidth);
  const long double last = nSrcWidth - 1;
  for (int i = 0; i < nDstWidth; ++i) {
    const long double fx = std::min(static_cast<long double>(i) * sx, last);
    const int g = static_cast<int>(fx);
    Column& c = m_columns[static_cast<size_t>(i)];
    c.m_nLeft = g;
    c.m_nRight = std::min(g + 1, nSrcWidth - 1);
    c.m_ldLeftWeight = (static_cast<long double>(g) + 1) - fx;
    c.m_ldRightWeight = fx - static_cast<long double>(g);
  }
}

void ResampleRowBilinear(const BilinearColumns& columns, int nSrcWidth, int nSrcRow, int nSlot, const BYTE* pSrc,
                         double* pRows) {
  const int dstWidth = columns.Width();
  const BYTE* row = pSrc + static_cast<size_t>(nSrcRow) * static_cast<size_t>(nSrcWidth) * 3;
  double* out = pRows + static_cast<size_t>(nSlot) * static_cast<size_t>(dstWidth) * 3;
  for (int i = 0; i < dstWidth; ++i, out += 3) {
    const BilinearColumns::Column& c = columns[i];
    const BYTE* l = row + static_cast<size_t>(c.m_nLeft) * 3;
    const BYTE* r = row + static_cast<size_t>(c.m_nRight) * 3;
    for (int k = 0; k < 3; ++k)
      out[k] = static_cast<double>(c.m_ldLeftWeight * l[k] + c.m_ldRightWeight * r[k]);
  }
}

BOOL ImageWorker::Resize(const BYTE* pSrc, int nSrcWidth, int nSrcHeight, BYTE* pDst, int nDstWidth,
                         int nDstHeight) {
  m_nError = IMAGE_OK;
  if (!pSrc || !pDst || nSrcWidth <= 0 || nSrcHeight <= 0 || nDstWidth <= 0 || nDstHeight <= 0) {
    m_nError = IMAGE_ERR_PARAM;
    return FALSE;
  }
  return ResizeRows(pSrc, nSrcWidth, nSrcHeight, pDst, nDstWidth, nDstHeight);
}

BOOL ImageWorker::ResizeRows(const BYTE* pSrc, int nSrcWidth, int nSrcHeight, BYTE* pDst, int nDstWidth,
                             int nDstHeight) {
  // Two rows of destination width x 3 doubles; the product is at most 2^31 x 6.
  const size_t slot = static_cast<size_t>(nDstWidth) * 3;
  double* rows = static_cast<double*>(std::malloc(slot * 2 * sizeof(double)));
  if (!rows) return FALSE;
  std::optional<BilinearColumns> columns;
  try {
    columns.emplace(nSrcWidth, nDstWidth);
  } catch (const std::bad_alloc&) {
    std::free(rows);
    return FALSE;
  }

  const double sy = static_cast<double>(nSrcHeight) / static_cast<double>(nDstHeight);
  const double lastRow = nSrcHeight - 1;
  // The source rows held in the two slots, and which slot serves as the upper and the
  // lower row: a row that the next destination row needs again is not resampled.
  int held[2] = {-1, -1};
  int upper = 0;
  BYTE* dst = pDst;
  for (int d = 0; d < nDstHeight; ++d) {
    const double fy = std::min(d * sy, lastRow);
    const int r0 = static_cast<int>(fy);
    const int r1 = std::min(r0 + 1, nSrcHeight - 1);
    if (held[upper] != r0) {
      if (held[1 - upper] == r0) {
        upper = 1 - upper;
      } else {
        ResampleRowBilinear(*columns, nSrcWidth, r0, upper, pSrc, rows);
        held[upper] = r0;
      }
    }
    const int lower = 1 - upper;
    if (held[lower] != r1) {
      ResampleRowBilinear(*columns, nSrcWidth, r1, lower, pSrc, rows);
      held[lower] = r1;
    }
    const double w = fy - r0;
    const double w0 = (r0 + 1) - fy;
    const double* s0 = rows + static_cast<size_t>(upper) * slot;
    const double* s1 = rows + static_cast<size_t>(lower) * slot;
    for (size_t k = 0; k < slot; ++k) dst[k] = static_cast<BYTE>(static_cast<int>(w0 * s0[k] + w * s1[k]));
    dst += slot;
    if (!ReportProgress(d, nDstHeight)) {
      std::free(rows);
      m_nError = IMAGE_ERR_CANCELLED;
      return FALSE;
    }
  }
  std::free(rows);
  return TRUE;
}
