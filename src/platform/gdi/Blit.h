// Block transfers: the raster operations and the scaling engine behind BitBlt,
// StretchBlt, StretchDIBits and SetDIBitsToDevice.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace platform::gdi {

// Rows of source pixels, already in the destination's form (0x00RRGGBB, or black and
// white for a monochrome destination).
class PixelSource {
 public:
  virtual ~PixelSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Row y from the top; valid until the next call.
  virtual const uint32_t* Row(int y) = 0;
};

// The ternary raster operation code (bits 16..23 of a ROP) and what it reads.
inline uint8_t RopCode(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
inline bool RopUsesSource(uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }
inline bool RopUsesPattern(uint8_t code) { return (((code >> 4) ^ code) & 0x0F) != 0; }
inline bool RopUsesDest(uint8_t code) { return (((code >> 1) ^ code) & 0x55) != 0; }

// Combines n pixels of dst with src (may be null when unused) and the pattern pixel.
// src and dst do not overlap.
void ApplyRop(uint8_t code, uint32_t* dst, const uint32_t* src, uint32_t pattern, int n);

// Draws the source rectangle (x, y, w, h; negative sizes mirror) scaled into the
// destination rectangle (device units; negative sizes mirror), clipped to the
// context, with its stretch mode. Destination pixels whose source lies outside the
// source are left alone.
void StretchToDevice(DeviceContext& dst, int dx, int dy, int dw, int dh, PixelSource& src, int sx, int sy, int sw,
                     int sh, uint8_t code, uint32_t pattern);

}  // namespace platform::gdi
