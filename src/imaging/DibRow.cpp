/*
 * Converts between DIB rows and R, G, B triples. DibRowToRgb widens one row of a given depth,
 * while SwapRedBlue and RgbToDibRows share swapRun, which takes the SSSE3 loop or the plain one
 * according to the processor. The SSSE3 loop leaves its last few triples to the plain one. The
 * shuffle table and the processor flag are set during static initialisation, so another file's
 * static initialisers must not rely on these functions.
 */
#include "imaging/DibRow.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "imaging/ImageLib.h"

namespace {

// Without a colour table each index gives black, just as an index past its end does.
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
  // 10 pixels at 24 bits: (240 + 31) / 32 = 8 words, 32 bytes for 30 bytes of pixels.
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
        // Five bits a channel, red on top. Times 8 plus 7 maps 31 to 255 but 0 to 7: 0x7C00
        // becomes 255, 7, 7.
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
      // The fourth byte is dropped, so alpha does not reach the picture.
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

namespace {

// Writes n triples of src to dst with their first and third bytes exchanged; src may be dst.
void swapTriples(const BYTE* src, BYTE* dst, size_t n) {
  for (size_t i = 0; i < n; ++i, src += 3, dst += 3) {
    // Saved first, because with src equal to dst the write to dst[0] destroys it.
    const BYTE t = src[0];
    dst[1] = src[1];
    dst[0] = src[2];
    dst[2] = t;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen triples (48 bytes, three vectors) per step. Output byte k comes from input
// byte 3 x (k div 3) + 2 - (k mod 3); a shuffle mask per pair of output and input
// vector picks the bytes that cross between them.
struct SwapMasks {
  // Indexed by output vector, input vector and output byte.
  alignas(16) signed char m_mask[3][3][16];
  SwapMasks() {
    for (int k = 0; k < 48; ++k) {
      const int src = k / 3 * 3 + 2 - k % 3;
      // The shuffle writes 0 for a negative mask byte, so the partial results can be joined with
      // OR. Output byte 15 comes from input byte 17: entry [0][1][15] is 1, and [0][0][15] and
      // [0][2][15] are -128.
      for (int v = 0; v < 3; ++v) m_mask[k / 16][v][k % 16] = static_cast<signed char>(src / 16 == v ? src % 16 : -128);
    }
  }
};
const SwapMasks g_swapMasks;

// The same as swapTriples; each block is read whole before it is written.
__attribute__((target("ssse3"))) void swapTriplesSsse3(const BYTE* src, BYTE* dst, size_t n) {
  auto mask = [](int j, int v) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(g_swapMasks.m_mask[j][v]));
  };
  // Pairs (0, 2) and (2, 0) are left out: the first output vector needs no input byte above 17,
  // the last none below 30.
  const __m128i m00 = mask(0, 0), m01 = mask(0, 1), m10 = mask(1, 0), m11 = mask(1, 1), m12 = mask(1, 2),
                m21 = mask(2, 1), m22 = mask(2, 2);
  size_t i = 0;
  for (; i + 16 <= n; i += 16, src += 48, dst += 48) {
    const __m128i* in = reinterpret_cast<const __m128i*>(src);
    __m128i* out = reinterpret_cast<__m128i*>(dst);
    const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1), c = _mm_loadu_si128(in + 2);
    _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01)));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11)),
                                           _mm_shuffle_epi8(c, m12)));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(b, m21), _mm_shuffle_epi8(c, m22)));
  }
  // The 0 to 15 triples left over: of 35, two blocks take 32 and 3 remain.
  swapTriples(src, dst, n - i);
}

// Guards swapTriplesSsse3, whose instructions would fault on a processor without them.
const bool g_bHasSsse3 = __builtin_cpu_supports("ssse3");
#endif

// swapTriples, sixteen triples at a time where the processor can.
void swapRun(const BYTE* src, BYTE* dst, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  if (g_bHasSsse3) {
    swapTriplesSsse3(src, dst, n);
    return;
  }
#endif
  swapTriples(src, dst, n);
}

}  // namespace

int SwapRedBlue(BYTE* pPixels, int nWidth, int nHeight) {
  if (!pPixels) return 0;
  if (nWidth <= 0 || nHeight <= 0) return 1;
  // The rows have no gaps, so the whole picture is one run.
  swapRun(pPixels, pPixels, static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight));
  return 1;
}

int RgbToDibRows(const BYTE* pPixels, BYTE* pDst, int nWidth, int nHeight, int64_t nStride) {
  if (!pPixels || !pDst || nWidth == 0 || nHeight == 0) return IMAGE_ERR_PARAM;
  if (nWidth < 0 || nHeight < 0) return IMAGE_ERR_PARAM;
  const size_t rowBytes = static_cast<size_t>(nWidth) * 3;
  // Takes the picture's last row first, since a DIB stores the bottom row first.
  for (int r = nHeight - 1; r >= 0; --r) {
    // Writes only the pixels; padding up to nStride keeps what the buffer held. At width 10 and
    // stride 32, 2 bytes a row stay untouched.
    swapRun(pPixels + static_cast<size_t>(r) * rowBytes, pDst, static_cast<size_t>(nWidth));
    // nStride is not checked: it must be at least rowBytes, or rows overwrite each other.
    pDst += nStride;
  }
  return IMAGE_OK;
}
