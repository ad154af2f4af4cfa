/*
 * Fills and copies rectangles of 32-bit pixels. FillRows and CopyRows ask AsBlock whether the area
 * is one run of memory and then use a single call; otherwise they go row by row. Nothing is
 * clipped, so callers must pass coordinates inside the surfaces.
 */
#include "platform/gdi/PixelOps.h"

#include <cstring>
#include <cwchar>

namespace platform::gdi {

static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wmemset fills 32-bit pixels");

void FillPixels(uint32_t* dst, size_t n, uint32_t value) {
  std::wmemset(reinterpret_cast<wchar_t*>(dst), static_cast<wchar_t>(value), n);
}

void CopyPixels(uint32_t* dst, const uint32_t* src, size_t n) { std::memcpy(dst, src, n * 4); }

namespace {
// Rows [y0, y1) of columns [x0, x1) are one block of memory when they span whole
// rows; the block starts at the lower address.
bool AsBlock(const Surface& s, int x0, int y0, int x1, int y1, const uint32_t** start) {
  // With a negative stride the last row has the lowest address, so the block starts there.
  if (x0 != 0 || x1 != s.Width()) return false;
  *start = s.Stride() > 0 ? s.Row(y0) : s.Row(y1 - 1);
  return true;
}
}  // namespace

void FillRows(Surface& s, int x0, int y0, int x1, int y1, uint32_t value) {
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t* block;
  if (AsBlock(s, x0, y0, x1, y1, &block)) {
    FillPixels(const_cast<uint32_t*>(block), static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0), value);
    return;
  }
  for (int y = y0; y < y1; ++y) FillPixels(s.Row(y) + x0, static_cast<size_t>(x1 - x0), value);
}

void CopyRows(Surface& dst, int dx, int dy, const Surface& src, int x0, int y0, int x1, int y1) {
  if (x0 >= x1 || y0 >= y1) return;
  const int h = y1 - y0;
  const uint32_t *sb, *db;
  // Strides must match in sign too, or one block copy would turn the picture upside down. Being a
  // memcpy, it needs areas that do not overlap.
  if (dst.Stride() == src.Stride() && AsBlock(src, x0, y0, x1, y1, &sb) &&
      AsBlock(dst, dx, dy, dx + (x1 - x0), dy + h, &db)) {
    std::memcpy(const_cast<uint32_t*>(db), sb, static_cast<size_t>(x1 - x0) * static_cast<size_t>(h) * 4);
    return;
  }
  for (int i = 0; i < h; ++i) CopyPixels(dst.Row(dy + i) + dx, src.Row(y0 + i) + x0, static_cast<size_t>(x1 - x0));
}

}  // namespace platform::gdi
