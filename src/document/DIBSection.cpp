/*
 * Keeps one 32-bit pixel buffer with its BITMAPINFO header and runs GDI transfers and byte-wise
 * blending on it. Allocate obtains the memory, from the heap or a page-file mapping, and Create is
 * Free followed by Allocate. The capture functions and SetFromRgb go through Create, so they
 * replace the old pixels and may throw. DrawAlphaButton captures the context's background into
 * this same buffer, blends and sends it back, so whatever the buffer held before is lost.
 */
#include "document/DIBSection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "document/Limits.h"
#include "platform/win32/FileMapping.h"

namespace {

// Both sides above this may put the pixels in a page-file mapping.
constexpr int kMappingSide = 1200;
// What a mapping holds beyond the pixels.
constexpr uint64_t kMappingSlack = 6000;

}  // namespace

CDIBSection::CDIBSection() { Allocate(8, 8); }

CDIBSection::~CDIBSection() { Free(); }

// Overwrites the pointers without releasing what they held, so the buffer must have been freed
// first, as Create does.
void CDIBSection::Allocate(int width, int height) {
  if (width < 0 || height < 0) throw std::bad_alloc();
  // Worked out in 64 bits because the product outgrows 32: 40000 x 40000 x 4 is 6,400,000,000,
  // which the limit then refuses. Even two sides of the largest int stay below 2^64.
  const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  if (size > doclimits::kMaxDibSectionBytes) throw std::bad_alloc();

  auto* info = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
  if (!info) throw std::bad_alloc();
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;  // positive: bottom-up rows
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;

  BYTE* bits = nullptr;
  HANDLE mapping = nullptr;
  void* view = nullptr;
  // A mapping that cannot be made or viewed is no error: its handle is closed and bits stays null,
  // so the heap branch below takes over.
  if (m_bAllowMapping && width > kMappingSide && height > kMappingSide) {
    const uint64_t total = size + kMappingSlack;
    mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(total >> 32),
                                static_cast<DWORD>(total), nullptr);
    if (mapping) view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view) {
      bits = static_cast<BYTE*>(view);
    } else if (mapping) {
      CloseHandle(mapping);
      mapping = nullptr;
    }
  }
  if (!bits) {
    // At least one byte, so that a buffer of no pixels still has memory.
    bits = static_cast<BYTE*>(std::calloc(static_cast<size_t>(std::max<uint64_t>(size, 1)), 1));
    if (!bits) {
      std::free(info);
      throw std::bad_alloc();
    }
  } else {
    std::memset(bits, 0, static_cast<size_t>(size));
  }
  // The members are set only once nothing can fail any more, so a throw above leaves them as they
  // were.
  m_pInfo = info;
  m_pBits = bits;
  m_hMapping = mapping;
  m_pMappedView = view;
  m_nWidth = width;
  m_nHeight = height;
  m_nBitsPerPixel = 32;
  m_bValid = TRUE;
}

void CDIBSection::Free() {
  // The view decides how the pixels are released, since Allocate keeps a mapping handle only
  // together with a view. The pointers are nulled afterwards so that a second Free finds nothing
  // to release.
  if (m_pMappedView) {
    UnmapViewOfFile(m_pMappedView);
    CloseHandle(m_hMapping);
  } else {
    std::free(m_pBits);
  }
  m_pMappedView = nullptr;
  m_hMapping = nullptr;
  m_pBits = nullptr;
  std::free(m_pInfo);
  m_pInfo = nullptr;
}

void CDIBSection::Create(int width, int height) {
  m_bEmpty = FALSE;
  Free();
  // Free leaves the sizes alone; zeroing them here means that a throw from Allocate leaves a
  // buffer of 0 x 0 with no memory.
  m_nWidth = m_nHeight = 0;
  Allocate(width, height);
}

DWORD CDIBSection::GetByteSize() const {
  return static_cast<DWORD>(static_cast<uint64_t>(m_nWidth) * static_cast<uint64_t>(m_nHeight) * 4);
}

void CDIBSection::Draw(HDC hdc, int x, int y) const {
  // After a Create that threw, m_bEmpty is already FALSE and only the null m_pBits stops the
  // drawing.
  if (m_bEmpty || !m_pBits) return;
  SetDIBitsToDevice(hdc, x, y, static_cast<DWORD>(m_nWidth), static_cast<DWORD>(m_nHeight), 0, 0, 0,
                    static_cast<UINT>(m_nHeight), m_pBits, m_pInfo, DIB_RGB_COLORS);
}

void CDIBSection::StretchDraw(HDC hdc, int x, int y, int width, int height) const {
  if (m_bEmpty || !m_pBits) return;
  StretchDIBits(hdc, x, y, width, height, 0, 0, m_nWidth, m_nHeight, m_pBits, m_pInfo, DIB_RGB_COLORS, SRCCOPY);
}

void CDIBSection::CaptureFromDC(HDC hdc, int x, int y, int width, int height) {
  Create(width, height);
  GdiFlush();
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bmp = mem ? CreateCompatibleBitmap(hdc, width, height) : nullptr;
  if (!mem || !bmp) {
    if (mem) DeleteDC(mem);
    return;
  }
  HBITMAP old = SelectObject(mem, bmp);
  const BOOL copied = BitBlt(mem, 0, 0, width, height, hdc, x, y, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a context, so it is taken out of mem
  // before the rows are read.
  SelectObject(mem, old);
  if (copied) {
    // The first call completes the header; the second fetches the rows.
    if (GetDIBits(mem, bmp, 0, static_cast<UINT>(height), nullptr, m_pInfo, DIB_RGB_COLORS))
      GetDIBits(mem, bmp, 0, static_cast<UINT>(height), m_pBits, m_pInfo, DIB_RGB_COLORS);
  }
  DeleteObject(bmp);
  DeleteDC(mem);
}

BOOL CDIBSection::CaptureFromBitmap(HBITMAP hBitmap, HDC hdc) {
  if (!(GetDeviceCaps(hdc, RASTERCAPS) & RC_DI_BITMAP)) return FALSE;
  BITMAP bm{};
  if (!GetObject(hBitmap, sizeof bm, &bm)) return FALSE;
  // The checks above return before this, so the old picture survives them; from here on a FALSE
  // leaves a new buffer in its place.
  Create(bm.bmWidth, bm.bmHeight);
  return GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(m_nHeight), m_pBits, m_pInfo, DIB_RGB_COLORS) != 0 ? TRUE
                                                                                                        : FALSE;
}

void CDIBSection::SetFromRgb(const BYTE* rgb, int width, int height) {
  Create(width, height);
  if (!rgb) return;
  const size_t srcStride = static_cast<size_t>(width) * 3;
  for (int row = 0; row < height; ++row) {
    // Memory row 0 is the bottom of the picture: the source's last row.
    const BYTE* s = rgb + srcStride * static_cast<size_t>(height - 1 - row);
    BYTE* d = m_pBits + static_cast<size_t>(width) * 4 * static_cast<size_t>(row);
    for (int i = 0; i < width; ++i, s += 3, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = 255;
    }
  }
}

void CDIBSection::CrossFade(const CDIBSection& a, const CDIBSection& b, int factor) {
  if (!m_pBits || !a.m_pBits || !b.m_pBits) return;
  const unsigned f = static_cast<unsigned>(factor) & 0xFFu;
  const int w = std::min({m_nWidth, a.m_nWidth, b.m_nWidth});
  const int h = std::min({m_nHeight, a.m_nHeight, b.m_nHeight});
  for (int row = 0; row < h; ++row) {
    const BYTE* pa = a.m_pBits + static_cast<size_t>(a.m_nWidth) * 4 * static_cast<size_t>(row);
    const BYTE* pb = b.m_pBits + static_cast<size_t>(b.m_nWidth) * 4 * static_cast<size_t>(row);
    BYTE* d = m_pBits + static_cast<size_t>(m_nWidth) * 4 * static_cast<size_t>(row);
    // The weights add up to 255 and the shift divides by 256, so the result fits a byte: a 200, b
    // 100 and f 128 give (25400 + 12800) >> 8 = 149.
    for (int i = 0; i < w; ++i, pa += 4, pb += 4, d += 4)
      for (int c = 0; c < 3; ++c) d[c] = static_cast<BYTE>((pa[c] * (255 - f) + pb[c] * f) >> 8);
  }
}

void CDIBSection::DrawAlphaButton(HDC hdc, int x, int y, const BYTE* atlas, int width, int height, int state) {
  if (!atlas || width <= 1 || height <= 1) return;
  // Only the three states have a picture and an alpha channel in the atlas.
  if (state < 0 || state > 2) return;
  // For an atlas of 200 x 60 the button is 100 x 30: state 1 takes its picture from column 100,
  // row 0, and its alpha from the G bytes of the block at column 100, row 30.
  const int qw = width / 2, qh = height / 2;
  CaptureFromDC(hdc, x, y, qw, qh);
  const size_t stride = static_cast<size_t>(width) * 3;
  const size_t pictureX = state == 1 ? static_cast<size_t>(qw) : 0;
  const size_t pictureY = state == 2 ? static_cast<size_t>(qh) : 0;
  for (int j = 0; j < qh; ++j) {
    const BYTE* picture = atlas + (pictureY + static_cast<size_t>(j)) * stride + pictureX * 3;
    const BYTE* alpha = atlas + (static_cast<size_t>(qh) + static_cast<size_t>(j)) * stride +
                        static_cast<size_t>(qw) * 3 + static_cast<size_t>(state);
    // Row j from the top is memory row qh - 1 - j.
    BYTE* d = m_pBits + static_cast<size_t>(qw) * 4 * static_cast<size_t>(qh - 1 - j);
    for (int i = 0; i < qw; ++i, picture += 3, alpha += 3, d += 4) {
      const unsigned g = *alpha;
      // Alpha 0 and 255 skip the blend because its shift would darken them: 255 x 255 >> 8 is 254,
      // not 255.
      if (g == 0) continue;
      if (g == 255) {
        d[0] = picture[2];
        d[1] = picture[1];
        d[2] = picture[0];
        continue;
      }
      d[0] = static_cast<BYTE>((picture[2] * g + d[0] * (255 - g)) >> 8);
      d[1] = static_cast<BYTE>((picture[1] * g + d[1] * (255 - g)) >> 8);
      d[2] = static_cast<BYTE>((picture[0] * g + d[2] * (255 - g)) >> 8);
    }
  }
  SetDIBitsToDevice(hdc, x, y, static_cast<DWORD>(qw), static_cast<DWORD>(qh), 0, 0, 0, static_cast<UINT>(qh),
                    m_pBits, m_pInfo, DIB_RGB_COLORS);
}
