#include "imaging/DibRow.h"

#include <cstring>

#include "imaging/ImageLib.h"

namespace {

inline void putIndex(BYTE* dst, unsigned index, const RGBQUAD* colors, int nColors) {
  if (colors && index < static_cast<unsigned>(nColors)) {
    const RGBQUAD& q = colors[index];
    dst[0] = q.rgbRed;
    dst[1] = q.rgbGreen;
    dst[2] = q.rgbBlue;
  } else {
    dst[0] = dst[1] = dst[2] = 0;
  }
}

}  // namespace

int64_t DibStride(int64_t nWidth, int nBits) {
  if (nWidth < 0 || nBits < 0) return -1;
  return (nWidth * nBits + 31) / 32 * 4;
}

void DibRowToRgb(const BYTE* pSrc, BYTE* pDst, int nCount, int nBits, const RGBQUAD* pColors, int nColors) {
  switch (nBits) {
    case 1:
      for (int i = 0; i < nCount; ++i, pDst += 3)
        putIndex(pDst, (pSrc[i >> 3] >> (7 - (i & 7))) & 1u, pColors, nColors);
      break;
    case 4:
      for (int i = 0; i < nCount; ++i, pDst += 3)
        putIndex(pDst, (i & 1) ? (pSrc[i >> 1] & 0x0Fu) : (pSrc[i >> 1] >> 4), pColors, nColors);
      break;
    case 8:
      for (int i = 0; i < nCount; ++i, pDst += 3) putIndex(pDst, pSrc[i], pColors, nColors);
      break;
    case 16:
      for (int i = 0; i < nCount; ++i, pDst += 3, pSrc += 2) {
        const unsigned v = pSrc[0] | (pSrc[1] << 8);
        pDst[0] = static_cast<BYTE>(((v >> 10) & 31u) * 8 + 7);
        pDst[1] = static_cast<BYTE>(((v >> 5) & 31u) * 8 + 7);
        pDst[2] = static_cast<BYTE>((v & 31u) * 8 + 7);
      }
      break;
    case 24:
      // The copy and the red-blue exchange in one pass.
      for (int i = 0; i < nCount; ++i, pDst += 3, pSrc += 3) {
        pDst[0] = pSrc[2];
        pDst[1] = pSrc[1];
        pDst[2] = pSrc[0];
      }
      break;
    case 32:
      for (int i = 0; i < nCount; ++i, pDst += 3, pSrc += 4) {
        pDst[0] = pSrc[2];
        pDst[1] = pSrc[1];
        pDst[2] = pSrc[0];
      }
      break;
    default:
      break;
  }
}

int SwapRedBlue(BYTE* pPixels, int nWidth, int nHeight) {
  if (!pPixels) return 0;
  if (nWidth <= 0 || nHeight <= 0) return 1;
  const size_t n = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
  for (size_t i = 0; i < n; ++i, pPixels += 3) {
    const BYTE t = pPixels[0];
    pPixels[0] = pPixels[2];
    pPixels[2] = t;
  }
  return 1;
}

int RgbToDibRows(const BYTE* pPixels, BYTE* pDst, int nWidth, int nHeight, int64_t nStride) {
  if (!pPixels || !pDst || nWidth == 0 || nHeight == 0) return IMAGE_ERR_PARAM;
  if (nWidth < 0 || nHeight < 0) return IMAGE_ERR_PARAM;
  const size_t rowBytes = static_cast<size_t>(nWidth) * 3;
  for (int r = nHeight - 1; r >= 0; --r) {
    const BYTE* src = pPixels + static_cast<size_t>(r) * rowBytes;
    BYTE* dst = pDst;
    for (int i = 0; i < nWidth; ++i, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
    pDst += nStride;
  }
  return IMAGE_OK;
}
