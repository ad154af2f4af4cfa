// A 32-bit pixel surface: the memory behind bitmaps, DIB sections, the virtual screen
// and window frames.
//
// Each pixel is one 32-bit word 0x00RRGGBB (in memory: blue, green, red, fourth byte),
// the layout of a 32-bit DIB. Rows are addressed top-down; the stride between row y and
// row y + 1 is negative for memory stored bottom row first (bottom-up DIB sections).
// A monochrome surface holds only black (0x000000, bit 0) and white (0xFFFFFF, bit 1).
// The pixman image over the same memory serves fills, copies and scaling.
#pragma once

#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class Surface {
 public:
  enum class Format { Rgb32, Mono };

  // A zeroed (black) surface, or null when the size is out of range (kMaxSurfaceSide,
  // kMaxSurfaceBytes) or memory runs out.
  static std::shared_ptr<Surface> Create(int width, int height, Format format = Format::Rgb32,
                                         bool bottomUp = false);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  Format GetFormat() const { return m_format; }
  bool IsMono() const { return m_format == Format::Mono; }
  bool IsBottomUp() const { return m_nStride < 0; }

  // Row y from the top (0 <= y < height).
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(m_pTop + m_nStride * y); }
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(m_pTop + m_nStride * y);
  }
  // Bytes from one row to the next one down (negative when stored bottom-up).
  ptrdiff_t Stride() const { return m_nStride; }
  // The first byte of memory (the bottom row of a bottom-up surface).
  uint8_t* Memory() { return m_pMemory.get(); }
  size_t ByteSize() const { return static_cast<size_t>(m_nWidth) * m_nHeight * 4; }

  uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, uint32_t p) { Row(y)[x] = p; }

  pixman_image_t* Image() { return m_pImage; }

 private:
  Surface() = default;
  int m_nWidth = 0;
  int m_nHeight = 0;
  Format m_format = Format::Rgb32;
  std::unique_ptr<uint8_t[]> m_pMemory;
  uint8_t* m_pTop = nullptr;
  ptrdiff_t m_nStride = 0;
  pixman_image_t* m_pImage = nullptr;
};

// Colour conversions between COLORREF (0x00BBGGRR) and surface pixels (0x00RRGGBB).
inline uint32_t PixelFromRgb(uint32_t colorref) {
  return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}
inline uint32_t RgbFromPixel(uint32_t pixel) {
  return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}
// The monochrome pixel a colour becomes when drawn on a monochrome surface: the nearer
// of black and white.
uint32_t MonoFromPixel(uint32_t pixel);

}  // namespace platform
