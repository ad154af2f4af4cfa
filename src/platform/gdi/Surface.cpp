/*
 * Allocates zeroed pixel memory and wraps a pixman image around the same bytes. The top-row
 * pointer and signed stride hide the storage order from users of Row().
 */
#include "platform/gdi/Surface.h"

#include <cstring>
#include <new>

#include "platform/Limits.h"

namespace platform {

std::shared_ptr<Surface> Surface::Create(int width, int height, Format format, bool bottomUp) {
  if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  // Widened to 64 bits before multiplying, so a large size cannot wrap and slip under the limit.
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
  if (bytes > kMaxSurfaceBytes) return nullptr;
  std::shared_ptr<Surface> s(new (std::nothrow) Surface());
  if (!s) return nullptr;
  s->m_pMemory.reset(new (std::nothrow) uint8_t[bytes]);
  if (!s->m_pMemory) return nullptr;
  std::memset(s->m_pMemory.get(), 0, bytes);
  s->m_nWidth = width;
  s->m_nHeight = height;
  s->m_format = format;
  const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * 4;
  if (bottomUp) {
    // For a 2 x 3 surface rows take 8 bytes: the top row starts at byte 16, and a stride of -8
    // brings row 2 to byte 0.
    s->m_pTop = s->m_pMemory.get() + rowBytes * (height - 1);
    s->m_nStride = -rowBytes;
  } else {
    s->m_pTop = s->m_pMemory.get();
    s->m_nStride = rowBytes;
  }
  s->m_pImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height,
                                         reinterpret_cast<uint32_t*>(s->m_pTop),
                                         static_cast<int>(s->m_nStride));
  if (!s->m_pImage) return nullptr;
  return s;
}

Surface::~Surface() {
  // The image goes before the pixels it points at, since m_pMemory is freed after this body runs.
  if (m_pImage) pixman_image_unref(m_pImage);
}

uint32_t MonoFromPixel(uint32_t pixel) {
  const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  // The nearer of black and white: white is nearer when the channels sum past 382.5.
  return (r + g + b) >= 383 ? 0xFFFFFFu : 0u;
}

}  // namespace platform
