/*
 * Checks device-independent bitmap headers and turns their rows into 0x00RRGGBB pixels.
 * ReadDibLayout comes first and fills a DibLayout with the size, stride, colour table and masks; a
 * DibSource built on that layout then finds each row's bytes and decodes them with DecodeDibRow
 * into a buffer it reuses. The decoders do no checks of their own and rely on what the layout step
 * established, such as a colour table with an entry for every possible index.
 */
#include "platform/gdi/DibSource.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/gdi/Palette.h"
#include "platform/gdi/Surface.h"

namespace platform::gdi {

namespace {

// Shift and width of a contiguous mask, for scaling a field to 8 bits.
void MaskShape(uint32_t mask, int& shift, int& bits) {
  // 0xF800 gives shift 11 and 5 bits. A zero mask has to leave early, since the first loop would
  // never find a set bit.
  shift = 0;
  bits = 0;
  if (!mask) return;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1u) {
    mask >>= 1;
    ++bits;
  }
}

uint32_t Field(uint32_t v, uint32_t mask) {
  int shift, bits;
  MaskShape(mask, shift, bits);
  if (!bits) return 0;
  const uint64_t f = (v & mask) >> shift;
  // Wider fields keep their top 8 bits: 1023 in a 10-bit field gives 255.
  if (bits >= 8) return static_cast<uint32_t>(f >> (bits - 8));
  // Widened to 8 bits by repeating its top bits (5 bits: v << 3 | v >> 2).
  uint64_t out = 0;
  int filled = 0;
  // Repeating the bits makes a full field reach 255, which a plain shift would not: 31 in 5 bits
  // becomes 1023 in 10 bits, then 255.
  while (filled < 8) {
    out = (out << bits) | f;
    filled += bits;
  }
  return static_cast<uint32_t>(out >> (filled - 8));
}

// Blue, green, red triples to pixels. Four bytes are read at a time (blue, green, red
// and the next pixel's blue, which is dropped), so the last pixel, at which the row may
// end, is read byte by byte.
void Decode24Scalar(const uint8_t* row, uint32_t* out, int w, int x) {
  for (; x + 1 < w; ++x) {
    uint32_t v;
    std::memcpy(&v, row + 3 * x, 4);
    out[x] = v & 0x00FFFFFFu;
  }
  for (; x < w; ++x) out[x] = (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x];
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels from each 12 bytes, reading 16; the scalar loop ends the row.
__attribute__((target("ssse3"))) void Decode24Ssse3(const uint8_t* row, uint32_t* out, int w) {
  // An index with its high bit set makes the shuffle write zero, which clears each pixel's top
  // byte.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  int x = 0;
  // The bound covers the 16 bytes read, not the 12 used. A row of 6 pixels has 18 bytes, so one
  // round runs and the last two pixels are left to the scalar loop; a row of 5 has 15 and gets no
  // round.
  for (; 3 * x + 16 <= 3 * w; x += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x)), spread));
  Decode24Scalar(row, out, w, x);
}

// Tested once at start-up; only the function above is built for SSSE3, so other processors take
// the scalar path.
const bool g_bHasSsse3 = __builtin_cpu_supports("ssse3");
#endif

void Decode24(const uint8_t* row, uint32_t* out, int w) {
#if defined(__x86_64__) || defined(__i386__)
  if (g_bHasSsse3) {
    Decode24Ssse3(row, out, w);
    return;
  }
#endif
  Decode24Scalar(row, out, w, 0);
}

}  // namespace

// On failure out may already be partly filled, so callers must not use it unless this returns
// true.
bool ReadDibLayout(const BITMAPINFO* info, UINT usage, const DeviceContext* dc, DibLayout& out) {
  if (!info) return false;
  // Packed DIBs inside files need not be aligned: take a copy of the header.
  BITMAPINFOHEADER h;
  std::memcpy(&h, info, sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) return false;
  // Bounding the height on both sides also keeps the negation below from overflowing.
  if (h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight == 0 || h.biHeight < -kMaxDibSide ||
      h.biHeight > kMaxDibSide)
    return false;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
    return false;
  out.width = h.biWidth;
  out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out.topDown = h.biHeight < 0;
  out.bitCount = h.biBitCount;
  out.compression = h.biCompression;
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, giving (120 + 31) /
  // 32 = 4 words, 16 bytes.
  out.stride = ((static_cast<size_t>(out.width) * out.bitCount + 31) / 32) * 4;
  if (out.ImageBytes() > kMaxDibBytes) return false;
  const auto* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  out.colors.clear();
  if (out.bitCount <= 8) {
    const size_t full = size_t(1) << out.bitCount;
    // Zero means a full table, and a larger count is cut to what the bit depth can index. Entries
    // past the used ones stay black.
    const size_t used = h.biClrUsed ? std::min<size_t>(h.biClrUsed, full) : full;
    out.colors.assign(full, 0u);
    if (usage == DIB_PAL_COLORS) {
      // Here the table holds 16-bit indices into the context's selected palette. Without a context
      // or palette, or with an index out of range, the entry stays black.
      const Palette* pal = dc ? Find<Palette>(ToGdiObj(dc->State().palette)) : nullptr;
      for (size_t i = 0; i < used; ++i) {
        WORD index;
        std::memcpy(&index, table + i * 2, 2);
        if (pal && index < pal->Entries().size()) {
          const PALETTEENTRY& e = pal->Entries()[index];
          out.colors[i] = PixelFromRgb(RGB(e.peRed, e.peGreen, e.peBlue));
        }
      }
    } else {
      for (size_t i = 0; i < used; ++i) {
        const uint8_t* q = table + i * 4;
        out.colors[i] = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
      }
    }
  } else if (out.compression == BI_BITFIELDS) {
    // The three masks lie where the colour table would start. A zero mask is refused, as its
    // channel would have no bits.
    std::memcpy(out.masks, table, sizeof out.masks);
    if (!out.masks[0] || !out.masks[1] || !out.masks[2]) return false;
  } else if (out.bitCount == 16) {
    out.masks[0] = 0x7C00;
    out.masks[1] = 0x03E0;
    out.masks[2] = 0x001F;
  }
  return true;
}

void DecodeDibRow(const DibLayout& l, const uint8_t* row, uint32_t* out) {
  const int w = l.width;
  switch (l.bitCount) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
      for (int x = 0; x < w; ++x) out[x] = l.colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      // Even columns sit in the high half of each byte.
      for (int x = 0; x < w; ++x) out[x] = l.colors[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)];
      break;
    case 8:
      for (int x = 0; x < w; ++x) out[x] = l.colors[row[x]];
      break;
    case 16:
      for (int x = 0; x < w; ++x) {
        const uint32_t v = row[2 * x] | (uint32_t(row[2 * x + 1]) << 8);
        out[x] = (Field(v, l.masks[0]) << 16) | (Field(v, l.masks[1]) << 8) | Field(v, l.masks[2]);
      }
      break;
    case 24:
      Decode24(row, out, w);
      break;
    case 32:
      if (l.compression == BI_BITFIELDS) {
        for (int x = 0; x < w; ++x) {
          uint32_t v;
          std::memcpy(&v, row + 4 * x, 4);
          out[x] = (Field(v, l.masks[0]) << 16) | (Field(v, l.masks[1]) << 8) | Field(v, l.masks[2]);
        }
      } else {
        std::memcpy(out, row, static_cast<size_t>(w) * 4);
        for (int x = 0; x < w; ++x) out[x] &= 0x00FFFFFFu;
      }
      break;
    default: break;
  }
}

// Only the pointer to the bits is kept, so they must outlive this object.
DibSource::DibSource(const DibLayout& layout, const void* bits, bool monoTarget)
    : m_layout(layout), m_pBits(static_cast<const uint8_t*>(bits)), m_bMono(monoTarget),
      m_row(static_cast<size_t>(layout.width)) {}

// With a locator, rows are asked for by their number from the top, and the layout's stride and row
// order are not used to find them.
DibSource::DibSource(const DibLayout& layout, RowLocator locate, const void* ctx, bool monoTarget)
    : m_layout(layout), m_locate(locate), m_ctx(ctx), m_bMono(monoTarget), m_row(static_cast<size_t>(layout.width)) {}

const uint8_t* DibSource::RowBytes(int y) const {
  if (y < 0 || y >= m_layout.height) return nullptr;
  if (m_locate) return m_locate(m_ctx, y);
  // Bottom-up images store the last row first: of 10 rows, row 0 is stored at position 9.
  const int stored = m_layout.topDown ? y : m_layout.height - 1 - y;
  return m_pBits + m_layout.stride * static_cast<size_t>(stored);
}

const uint32_t* DibSource::Row(int y) {
  const uint8_t* bytes = RowBytes(y);
  // A row outside the image, or one the locator has no bytes for, reads as black.
  if (!bytes) {
    std::fill(m_row.begin(), m_row.end(), 0u);
    return m_row.data();
  }
  // Plain 32-bit rows are read in place (the transfer ignores the fourth byte).
  if (!m_bMono && m_layout.bitCount == 32 && m_layout.compression == BI_RGB &&
      reinterpret_cast<uintptr_t>(bytes) % alignof(uint32_t) == 0)
    return reinterpret_cast<const uint32_t*>(bytes);
  DecodeDibRow(m_layout, bytes, m_row.data());
  // Reduced in the row buffer, which is why monochrome targets skip the in-place path above: the
  // caller's bits must stay unchanged.
  if (m_bMono)
    for (uint32_t& p : m_row) p = MonoFromPixel(p);
  return m_row.data();
}

}  // namespace platform::gdi
