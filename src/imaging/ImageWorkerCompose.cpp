// Crop and the two blends: pictures mixed in floating point and stored by truncation.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "imaging/ImageWorker.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// Half-open ranges in A's coordinates: x1 and y1 are the first column and row outside.
struct Overlap {
  int x0, x1, y0, y1;
};

// The part of A that B covers when its top-left corner lies at (x, y) of A.
Overlap overlapOf(int nWidthA, int nHeightA, int nWidthB, int nHeightB, int x, int y) {
  // The sums are made in 64 bits so that a large offset cannot overflow. With A 10 wide and B 4
  // wide, x = -2 gives columns 0 to 2, and x = 12 gives 10 to 10, which is empty.
  auto clamp = [](int64_t v, int64_t hi) { return static_cast<int>(std::clamp<int64_t>(v, 0, hi)); };
  return {clamp(x, nWidthA), clamp(int64_t(x) + nWidthB, nWidthA), clamp(y, nHeightA),
          clamp(int64_t(y) + nHeightB, nHeightA)};
}

bool blendArgumentsValid(const BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB) {
  // The blends write A while reading B, so one address for both is refused.
  if (!pA || !pB || pA == pB) return false;
  return nWidthA > 0 && nHeightA > 0 && nWidthB > 0 && nHeightB > 0;
}

double clampOpacity(double d) {
  if (d >= 1.0) return 1.0;
  // NaN fails both comparisons and needs its own test; it counts as fully transparent.
  if (d < 0.0 || std::isnan(d)) return 0.0;
  return d;
}

// The fraction is dropped, not rounded: 100 and 201 mixed at one half give 150.5, stored as 150.
inline BYTE truncToByte(double v) { return static_cast<BYTE>(static_cast<int>(v)); }

}  // namespace

// Copies the rectangle into a new block that the caller owns. The right and bottom edges are
// exclusive, so nRight may equal nWidth.
HGLOBAL ImageWorker::Crop(const BYTE* pPixels, UINT nWidth, UINT nHeight, UINT nLeft, UINT nTop, UINT nRight,
                          UINT nBottom) {
  m_nError = IMAGE_OK;
  // A picture's sizes are ints: larger values are negative sizes seen as unsigned.
  if (!pPixels || nWidth == 0 || nHeight == 0 || nWidth > INT_MAX || nHeight > INT_MAX) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  if (nLeft > nRight || nTop > nBottom) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  // An empty rectangle gives null while the code stays IMAGE_OK. This comes before the bounds
  // test, so an empty one beyond the picture is no error either.
  if (nLeft == nRight || nTop == nBottom) return nullptr;
  if (nRight > nWidth || nBottom > nHeight) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  BYTE* out = nullptr;
  HGLOBAL picture = AllocLockedPicture(RgbImageBytes(nRight - nLeft, nBottom - nTop), &out);
  if (!picture) {
    m_nError = IMAGE_ERR_MEMORY;
    return nullptr;
  }
  const size_t srcRow = size_t(nWidth) * 3;
  const size_t rowBytes = size_t(nRight - nLeft) * 3;
  BYTE* dst = out;
  // The loop visits the rows outside the rectangle too, so that progress is counted against the
  // full source height.
  for (UINT i = 0; i < nHeight; ++i) {
    if (i >= nTop && i < nBottom) {
      std::memcpy(dst, pPixels + i * srcRow + size_t(nLeft) * 3, rowBytes);
      dst += rowBytes;
    }
    if (!ReportProgress(static_cast<int>(i), static_cast<int>(nHeight))) {
      GlobalUnlock(picture);
      GlobalFree(picture);
      m_nError = IMAGE_ERR_CANCELLED;
      return nullptr;
    }
  }
  GlobalUnlock(picture);
  return picture;
}

// Mixes B into A in place. No overlap counts as success, and a cancel leaves the rows blended so
// far, including the current one, changed in A.
BOOL ImageWorker::Blend(BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB, int x,
                        int y, double dOpacity) {
  m_nError = IMAGE_OK;
  if (!blendArgumentsValid(pA, nWidthA, nHeightA, pB, nWidthB, nHeightB)) {
    m_nError = IMAGE_ERR_PARAM;
    return FALSE;
  }
  const double alpha = clampOpacity(dOpacity);
  const Overlap o = overlapOf(nWidthA, nHeightA, nWidthB, nHeightB, x, y);
  if (o.y0 >= o.y1 || o.x0 >= o.x1) return TRUE;
  const double beta = 1.0 - alpha;
  const size_t strideA = size_t(nWidthA) * 3, strideB = size_t(nWidthB) * 3;
  const size_t count = size_t(o.x1 - o.x0) * 3;
  for (int yy = o.y0; yy < o.y1; ++yy) {
    BYTE* a = pA + size_t(yy) * strideA + size_t(o.x0) * 3;
    // A negative y makes yy - y skip B's hidden top rows: with y = -2, row 0 of A takes row 2 of
    // B. The overlap keeps the result below nHeightB.
    const BYTE* b = pB + size_t(yy - y) * strideB + size_t(o.x0 - x) * 3;
    if (alpha == 1.0) {
      std::memcpy(a, b, count);
    } else {
      for (size_t k = 0; k < count; ++k) a[k] = truncToByte(a[k] * beta + b[k] * alpha);
    }
    if (!ReportProgress(yy - o.y0, o.y1 - o.y0)) {
      m_nError = IMAGE_ERR_CANCELLED;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL ImageWorker::BlendKeyed(BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB,
                             int x, int y, double dOpacity, COLORREF crKey) {
  m_nError = IMAGE_OK;
  if (!blendArgumentsValid(pA, nWidthA, nHeightA, pB, nWidthB, nHeightB)) {
    m_nError = IMAGE_ERR_PARAM;
    return FALSE;
  }
  const double alpha = clampOpacity(dOpacity);
  const Overlap o = overlapOf(nWidthA, nHeightA, nWidthB, nHeightB, x, y);
  if (o.y0 >= o.y1 || o.x0 >= o.x1) return TRUE;
  const double beta = 1.0 - alpha;
  const BYTE kr = GetRValue(crKey), kg = GetGValue(crKey), kb = GetBValue(crKey);
  const size_t strideA = size_t(nWidthA) * 3, strideB = size_t(nWidthB) * 3;
  for (int yy = o.y0; yy < o.y1; ++yy) {
    BYTE* a = pA + size_t(yy) * strideA + size_t(o.x0) * 3;
    const BYTE* b = pB + size_t(yy - y) * strideB + size_t(o.x0 - x) * 3;
    // The pointers advance in the loop header, so that the continue for a key-coloured pixel still
    // moves both on.
    for (int xx = o.x0; xx < o.x1; ++xx, a += 3, b += 3) {
      // All three channels must match exactly; such a pixel leaves A as it was, whatever the
      // opacity.
      if (b[0] == kr && b[1] == kg && b[2] == kb) continue;
      for (int c = 0; c < 3; ++c) a[c] = truncToByte(b[c] * alpha + a[c] * beta);
    }
    if (!ReportProgress(yy - o.y0, o.y1 - o.y0)) {
      m_nError = IMAGE_ERR_CANCELLED;
      return FALSE;
    }
  }
  return TRUE;
}
