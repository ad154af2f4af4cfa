// Row fills and copies of 32-bit pixels at memory speed: they go to the C library's
// block fill (wmemset: wchar_t is 32 bits here) and block copy, which choose the store
// strategy for the size, and whole runs of adjacent rows go as one block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/Surface.h"

namespace platform::gdi {

void FillPixels(uint32_t* dst, size_t n, uint32_t value);
// Buffers that do not overlap.
void CopyPixels(uint32_t* dst, const uint32_t* src, size_t n);

// Fills columns [x0, x1) of rows [y0, y1).
void FillRows(Surface& s, int x0, int y0, int x1, int y1, uint32_t value);
// Copies columns [x0, x1) of rows [y0, y1) of src to the same size at (dx, dy) of dst;
// the surfaces are different.
void CopyRows(Surface& dst, int dx, int dy, const Surface& src, int x0, int y0, int x1, int y1);

}  // namespace platform::gdi
