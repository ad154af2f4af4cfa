// Row conversions between DIB pixels and RgbImage pixels.
#pragma once

#include <cstdint>

#include "platform/win32/Types.h"

// The padded length of one DIB row of nWidth pixels at nBits per pixel:
// ((width x bits + 31) div 32) x 4, in 64 bits; -1 for a negative width.
int64_t DibStride(int64_t nWidth, int nBits);

// Converts nCount pixels of one DIB row at nBits per pixel (1, 4, 8, 16, 24 or 32)
// into R, G, B triples at pDst. Indexed pixels read pColors, which holds nColors
// entries; an index beyond them gives black. Any other depth writes nothing.
void DibRowToRgb(const BYTE* pSrc, BYTE* pDst, int nCount, int nBits, const RGBQUAD* pColors, int nColors);

// Exchanges the first and third byte of nWidth x nHeight triples in place.
// Returns 1, or 0 for a null pointer.
int SwapRedBlue(BYTE* pPixels, int nWidth, int nHeight);

// Writes the picture as bottom-up 24-bit DIB rows (blue, green, red) whose starts are
// nStride bytes apart. Returns 0, or IMAGE_ERR_PARAM for a null pointer or a zero size.
int RgbToDibRows(const BYTE* pPixels, BYTE* pDst, int nWidth, int nHeight, int64_t nStride);
