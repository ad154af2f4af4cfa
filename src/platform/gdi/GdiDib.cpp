// The DIB calls: DIB-initialised bitmaps, DIB sections, reading and writing bitmap
// bits as DIBs, and drawing DIBs on a context.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Limits.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DibSource.h"
#include "platform/gdi/Paint.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/VirtualScreen.h"
#include "platform/win32/Gdi.h"

using platform::Surface;
using platform::gdi::Bitmap;
using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::DibLayout;
using platform::gdi::DibSource;
using platform::gdi::Find;
using platform::gdi::ObjectTable;

namespace {

// The colour table GetDIBits writes for a depth of 8 bits or less.
std::vector<PALETTEENTRY> TableFor(const Bitmap& bmp, int bitCount, DeviceContext* dc) {
  std::vector<PALETTEENTRY> t;
  // Index 0 is black and 1 is white. EncodeRow's 1-bit case relies on this order, because it sets
  // a bit for a non-zero index.
  if (bitCount == 1) {
    t = {PALETTEENTRY{0, 0, 0, 0}, PALETTEENTRY{255, 255, 255, 0}};
    return t;
  }
  // A monochrome bitmap needs two colours, but the table still has its full length (16 entries at
  // 4 bits, 256 at 8), so GetDIBits fills all the space the depth calls for. The entries after the
  // second stay black.
  if (bmp.IsMono()) {
    t.assign(size_t(1) << bitCount, PALETTEENTRY{0, 0, 0, 0});
    t[1] = PALETTEENTRY{255, 255, 255, 0};
    return t;
  }
  if (bitCount == 4) {
    // The sixteen colours of the classic display.
    static const BYTE k16[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                    {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (const auto& c : k16) t.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    return t;
  }
  // 8 bits: the context's palette; the default palette stands at both ends of the
  // table as the system palette holds it.
  const platform::gdi::Palette* pal = dc ? Find<platform::gdi::Palette>(ToGdiObj(dc->State().palette)) : nullptr;
  // Having no context, or no palette found for it, counts as the default palette, so pal is not
  // null in the else branch below.
  const bool isDefault = !pal || ObjectTable::StockIndex(ToGdiObj(dc->State().palette)) == DEFAULT_PALETTE;
  t.assign(256, PALETTEENTRY{0, 0, 0, 0});
  if (isDefault) {
    const std::vector<PALETTEENTRY> d = platform::gdi::Palette::DefaultEntries();
    // Entries 0 to 9 keep their places and entries 10 to 19 go to 246 to 255, so default entry 10
    // lands at 246 and entry 19 at 255. The 236 slots between stay black.
    for (int i = 0; i < 10; ++i) {
      t[static_cast<size_t>(i)] = d[static_cast<size_t>(i)];
      t[static_cast<size_t>(246 + i)] = d[static_cast<size_t>(10 + i)];
    }
  } else {
    // A palette of more than 256 entries is cut off, and a shorter one leaves black entries at the
    // end.
    const size_t n = std::min<size_t>(256, pal->Entries().size());
    std::copy_n(pal->Entries().begin(), n, t.begin());
  }
  return t;
}

// Nearest-entry lookups, remembered per colour (pages hold few colours).
class NearestCache {
 public:
  // The table is held by reference, so it must outlive the cache and keep its contents while the
  // cache is used. The fill value has bits above the low 24, so no masked colour can equal it and
  // an unused slot is a miss.
  explicit NearestCache(const std::vector<PALETTEENTRY>& t) : m_t(t) { m_keys.fill(0xFFFFFFFFu); }
  uint8_t Index(uint32_t pixel) {
    const uint32_t rgb = pixel & 0xFFFFFFu;
    // Folds the 24 colour bits into 12 to pick one of 4096 slots. For 0xFF0000 the shifted terms
    // are 0x1FE0 and 0x1F, which gives slot 0xFFF. Two colours that share a slot replace each
    // other, which costs a new search but never gives a wrong index, since the full colour is
    // compared.
    const size_t slot = (rgb ^ (rgb >> 11) ^ (rgb >> 19)) & (kSize - 1);
    if (m_keys[slot] != rgb) {
      m_keys[slot] = rgb;
      // The index fits a byte because TableFor makes at most 256 entries.
      m_values[slot] = static_cast<uint8_t>(platform::gdi::NearestEntry(m_t.data(), m_t.size(), platform::RgbFromPixel(rgb)));
    }
    return m_values[slot];
  }

 private:
  static constexpr size_t kSize = 4096;
  const std::vector<PALETTEENTRY>& m_t;
  std::array<uint32_t, kSize> m_keys;
  std::array<uint8_t, kSize> m_values{};
};

// Packs one row of 0x00RRGGBB pixels into DIB form. The cache is used for depths of 8 bits or
// less, and out must have room for stride bytes.
void EncodeRow(const uint32_t* px, int width, int bitCount, NearestCache* cache, uint8_t* out, size_t stride) {
  // Clearing the whole stride zeroes the padding at the end of the row. The 4-bit and 1-bit cases
  // also need it, since they only OR bits in.
  std::memset(out, 0, stride);
  switch (bitCount) {
    case 32:
      for (int x = 0; x < width; ++x) {
        // The top byte is written as zero. Copying with memcpy puts no alignment demand on the
        // caller's buffer.
        const uint32_t v = px[x] & 0xFFFFFFu;
        std::memcpy(out + 4 * x, &v, 4);
      }
      break;
    case 24:
      for (int x = 0; x < width; ++x) {
        out[3 * x] = static_cast<uint8_t>(px[x]);
        out[3 * x + 1] = static_cast<uint8_t>(px[x] >> 8);
        out[3 * x + 2] = static_cast<uint8_t>(px[x] >> 16);
      }
      break;
    case 16:
      for (int x = 0; x < width; ++x) {
        const uint32_t p = px[x];
        // Packs 5 bits each of red, green and blue, dropping the low three bits of each channel.
        // For 0xFF8040 the parts are 31, 16 and 8, which gives 0x7E08.
        const uint16_t v = static_cast<uint16_t>((((p >> 19) & 0x1F) << 10) | (((p >> 11) & 0x1F) << 5) | ((p >> 3) & 0x1F));
        out[2 * x] = static_cast<uint8_t>(v);
        out[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = cache->Index(px[x]);
      break;
    case 4:
      // Two pixels share a byte, the left one in the high half: indexes 3 and 10 become 0x3A.
      for (int x = 0; x < width; ++x) out[x >> 1] |= static_cast<uint8_t>(cache->Index(px[x]) << ((x & 1) ? 0 : 4));
      break;
    case 1:
      // The leftmost pixel is the top bit of its byte. Pixel 10 goes to byte 1 with mask 0x20.
      for (int x = 0; x < width; ++x)
        if (cache->Index(px[x])) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      break;
    default: break;
  }
}

// Hands the bitmap to the object table, which owns it from here on; callers keep just the handle.
HBITMAP AddBitmap(std::unique_ptr<Bitmap> b) { return reinterpret_cast<HBITMAP>(ObjectTable::Add(std::move(b))); }

}  // namespace

// Works in three ways. Null bits with a zero bit count only describes the bitmap in the header.
// Null bits with a depth set fills in the image size and the colour table and returns the bitmap's
// height. With bits given, it also writes the scan lines and returns how many. The info block must
// have room for the colour table behind the header at 8 bits or less.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  DeviceContext* dc = DcFromHandle(hdc);
  Bitmap* bmp = Find<Bitmap>(ToGdiObj(hbm));
  if (!dc || !bmp || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (!bits && h.biBitCount == 0) {
    // Describe the bitmap: its size and depth, no colour table.
    h.biWidth = bmp->Width();
    h.biHeight = bmp->Height();
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bmp->BitsPixel());
    h.biCompression = BI_RGB;
    // Rows are rounded up to 4 bytes: a bitmap 10 wide at 1 bit takes 4 bytes a row, so 5 rows
    // take 20. The product is formed in 64 bits before it is narrowed.
    h.biSizeImage = static_cast<DWORD>(((static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4 * h.biHeight);
    return 1;
  }
  // A header with a depth but no size takes the size of the bitmap, as a bottom-up DIB.
  if (h.biWidth == 0 && h.biHeight == 0) {
    h.biWidth = bmp->Width();
    h.biHeight = bmp->Height();
  }
  const int bitCount = h.biBitCount;
  if (h.biPlanes != 1 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
                          bitCount != 32))
    return 0;
  // The lower limit on the height must come before the negation below, which would overflow for
  // the smallest int.
  if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > platform::kMaxDibSide ||
      h.biHeight > platform::kMaxDibSide || h.biHeight < -platform::kMaxDibSide)
    return 0;
  const int width = h.biWidth;
  const bool topDown = h.biHeight < 0;
  // Each row is padded to a multiple of 4 bytes. At 24 bits a width of 5 needs 15 bytes and gets
  // 16.
  const size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  const uint64_t image = static_cast<uint64_t>(stride) * static_cast<uint64_t>(topDown ? -h.biHeight : h.biHeight);
  if (image > platform::kMaxDibBytes) return 0;
  h.biSizeImage = static_cast<DWORD>(image);
  std::vector<PALETTEENTRY> table;
  if (bitCount <= 8) {
    table = TableFor(*bmp, bitCount, dc);
    // The colour table starts biSize bytes in, not at a fixed offset, because a caller may pass a
    // longer header.
    auto* q = reinterpret_cast<uint8_t*>(info) + h.biSize;
    for (size_t i = 0; i < table.size(); ++i) {
      // With DIB_PAL_COLORS each entry is a 2-byte index counting up from 0, so the table is half
      // as long as the one of 4-byte colours.
      if (usage == DIB_PAL_COLORS) {
        const WORD index = static_cast<WORD>(i);
        std::memcpy(q + 2 * i, &index, 2);
      } else {
        q[4 * i] = table[i].peBlue;
        q[4 * i + 1] = table[i].peGreen;
        q[4 * i + 2] = table[i].peRed;
        q[4 * i + 3] = 0;
      }
    }
  }
  if (!bits) return bmp->Height();

  Surface& s = bmp->GetSurface();
  // Above 8 bits the table is empty, and EncodeRow does not touch the cache at those depths.
  NearestCache cache(table);
  std::vector<uint32_t> row(static_cast<size_t>(width), 0u);
  auto* out = static_cast<uint8_t*>(bits);
  int copied = 0;
  const int bh = bmp->Height();
  // The sum is taken in 64 bits so that a large start plus lines cannot wrap and end the loop
  // early. Scan lines past the bitmap's height are left out, and a start beyond it returns 0.
  for (UINT k = start; k < static_cast<uint64_t>(start) + lines && k < static_cast<UINT>(bh); ++k) {
    // Scan line k counts from the bottom of a bottom-up DIB, from the top otherwise.
    const int y = topDown ? static_cast<int>(k) : bh - 1 - static_cast<int>(k);
    const uint32_t* px = s.Row(y);
    // When the DIB is wider than the bitmap, the rest of row keeps the zeros it was built with and
    // is encoded as black.
    const int n = std::min(width, s.Width());
    for (int x = 0; x < n; ++x) row[static_cast<size_t>(x)] = px[x] & 0xFFFFFFu;
    EncodeRow(row.data(), width, bitCount, &cache, out + stride * (k - start), stride);
    ++copied;
  }
  return copied;
}

// Writes DIB scan lines into the bitmap from its top left corner, without scaling. The context may
// be null unless the colour table holds palette indexes. The result counts scan lines taken from
// the DIB, not rows changed.
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO* info, UINT usage) {
  DeviceContext* dc = DcFromHandle(hdc);
  Bitmap* bmp = Find<Bitmap>(ToGdiObj(hbm));
  DibLayout layout;
  if (!bmp || !bits || !platform::gdi::ReadDibLayout(info, usage, dc, layout)) return 0;
  if (usage == DIB_PAL_COLORS && !dc) return 0;
  Surface& s = bmp->GetSurface();
  std::vector<uint32_t> row(static_cast<size_t>(layout.width));
  const auto* in = static_cast<const uint8_t*>(bits);
  int set = 0;
  // Scan lines are limited by the DIB's height here, and the bitmap's height is checked per row
  // below.
  for (UINT k = start; k < static_cast<uint64_t>(start) + lines && k < static_cast<UINT>(layout.height); ++k) {
    const int y = layout.topDown ? static_cast<int>(k) : layout.height - 1 - static_cast<int>(k);
    ++set;
    if (y >= s.Height()) continue;
    const uint8_t* rowBits = in + layout.stride * (k - start);
    uint32_t* px = s.Row(y);
    // A colour row that fits is decoded in place.
    if (!s.IsMono() && layout.width <= s.Width()) {
      platform::gdi::DecodeDibRow(layout, rowBits, px);
      continue;
    }
    // A DIB wider than the bitmap would run past the end of the surface row, and a monochrome
    // surface needs each colour converted first. Both go through row, which is as wide as the DIB.
    platform::gdi::DecodeDibRow(layout, rowBits, row.data());
    const int n = std::min(layout.width, s.Width());
    for (int x = 0; x < n; ++x) px[x] = s.IsMono() ? platform::MonoFromPixel(row[static_cast<size_t>(x)]) : row[static_cast<size_t>(x)];
  }
  return set;
}

// The size comes from header and the pixels from info. The two may differ, as SetDIBits cuts off
// whatever does not fit.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, LPCVOID bits, const BITMAPINFO* info,
                       UINT usage) {
  // INT32_MIN is refused because it has no positive counterpart for the negation on the next line.
  if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN) return nullptr;
  const int width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  DeviceContext* dc = hdc ? DcFromHandle(hdc) : nullptr;
  if (hdc && !dc) return nullptr;
  // Without a context, or for a memory context holding a monochrome bitmap, the
  // bitmap is monochrome; otherwise it has the device's colours.
  bool mono = !dc;
  int bitsPixel = dc ? dc->Device().bitsPixel : 1;
  if (dc && dc->IsMemory())
    if (Bitmap* sel = Find<Bitmap>(ToGdiObj(dc->State().bitmap))) {
      // A memory context follows its selected bitmap rather than the device, so both the format
      // and the reported depth come from there.
      mono = sel->IsMono();
      bitsPixel = sel->BitsPixel();
    }
  auto surface = Surface::Create(width, height, mono ? Surface::Format::Mono : Surface::Format::Rgb32);
  if (!surface) return nullptr;
  HBITMAP hbm = AddBitmap(std::make_unique<Bitmap>(std::move(surface), mono ? 1 : bitsPixel));
  // Without the flag, the bits or the info block, the new bitmap is returned without any DIB data
  // written to it.
  if ((init & CBM_INIT) && bits && info) {
    DibLayout layout;
    if (!platform::gdi::ReadDibLayout(info, usage, dc, layout)) {
      // The bitmap is already in the object table, so it has to be deleted by handle or it would
      // stay there.
      DeleteObject(hbm);
      return nullptr;
    }
    SetDIBits(hdc, hbm, 0, static_cast<UINT>(layout.height), bits, info, usage);
  }
  return hbm;
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first, so each failure return below leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  DibLayout layout;
  // A section handle is refused, since the pixels live in memory the surface allocates itself.
  if (section || !platform::gdi::ReadDibLayout(info, usage, hdc ? DcFromHandle(hdc) : nullptr, layout)) return nullptr;
  // Our sections are 32-bit: the pixels are the surface's own memory.
  if (layout.bitCount != 32 || (layout.compression == BI_BITFIELDS &&
                                (layout.masks[0] != 0xFF0000u || layout.masks[1] != 0xFF00u || layout.masks[2] != 0xFFu)))
    return nullptr;
  auto surface = Surface::Create(layout.width, layout.height, Surface::Format::Rgb32, !layout.topDown);
  if (!surface) return nullptr;
  // Fetched before the surface is moved into the bitmap, after which the local pointer is empty.
  // The memory belongs to the bitmap, so the caller must not free it or use it once the bitmap is
  // gone.
  void* memory = surface->Memory();
  BITMAPINFOHEADER h = info->bmiHeader;
  // Only the plain header was copied, so the size field must say so even if the caller passed a
  // longer one.
  h.biSize = sizeof(BITMAPINFOHEADER);
  HBITMAP hbm = AddBitmap(std::make_unique<Bitmap>(std::move(surface), h));
  if (hbm && bits) *bits = memory;
  return hbm;
}

// Draws a scaled part of a DIB, combining it with the destination and the brush as rop says.
// Source rows are turned into rows from the top: for a bottom-up DIB of 100 rows, ySrc 10 with
// srcHeight 20 starts at row 70.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  DeviceContext* dc = DcFromHandle(hdc);
  DibLayout layout;
  if (!dc || !bits || !platform::gdi::ReadDibLayout(info, usage, dc, layout)) return 0;
  const uint8_t code = platform::gdi::RopCode(rop);
  uint32_t pattern = 0;
  if (platform::gdi::RopUsesPattern(code)) {
    COLORREF c;
    // The operation needs a brush colour and there is none, so nothing is drawn, yet the call
    // reports success.
    if (!platform::gdi::BrushColor(dc->State().brush, &c)) return srcHeight;
    pattern = dc->PixelForColor(c);
  }
  // Both corners are mapped and then subtracted, so the device width and height carry the map's
  // scale, and their sign tells StretchToDevice about a flip.
  const POINT d0 = dc->ToDevice(xDest, yDest), d1 = dc->ToDevice(xDest + destWidth, yDest + destHeight);
  // A bottom-up DIB counts the source rectangle from its bottom row.
  const int sy = layout.topDown ? ySrc : layout.height - ySrc - srcHeight;
  DibSource source(layout, bits, dc->GetSurface().IsMono());
  platform::gdi::StretchToDevice(*dc, d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, source, xSrc, sy, srcWidth, srcHeight,
                                 code, pattern);
  return srcHeight;
}

namespace {

// What BandRow needs to find a row, passed to it as an untyped pointer. It owns nothing: the
// layout and the bits must stay alive while a DibSource reads through it.
struct Band {
  const DibLayout* layout;
  const uint8_t* bits;
  UINT start;
  UINT lines;
};

// Rows of a band of scan lines [start, start + lines).
const uint8_t* BandRow(const void* ctx, int topDownRow) {
  const Band& b = *static_cast<const Band*>(ctx);
  const int64_t scan = b.layout->topDown ? topDownRow : int64_t(b.layout->height) - 1 - topDownRow;
  // Rows outside the band have no data in the buffer and yield null. The 64-bit sum keeps a large
  // start from wrapping.
  if (scan < int64_t(b.start) || scan >= int64_t(b.start) + b.lines) return nullptr;
  return b.bits + b.layout->stride * static_cast<size_t>(scan - b.start);
}

}  // namespace

// Draws the part of the source rectangle that the given band of scan lines covers, so an image can
// be sent in several calls. It returns lines even if the band and the rectangle do not meet.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, LPCVOID bits, const BITMAPINFO* info, UINT usage) {
  DeviceContext* dc = DcFromHandle(hdc);
  DibLayout layout;
  if (!dc || !bits || !platform::gdi::ReadDibLayout(info, usage, dc, layout)) return 0;
  // Checked while still unsigned, so that the casts to int below cannot turn a huge value
  // negative.
  if (width > static_cast<DWORD>(platform::kMaxDibSide) || height > static_cast<DWORD>(platform::kMaxDibSide))
    return 0;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // The source rectangle in rows from the top, and the rows the band holds.
  const int64_t reqTop = layout.topDown ? ySrc : int64_t(layout.height) - ySrc - h;
  int64_t availTop, availBottom;
  if (layout.topDown) {
    availTop = startScan;
    availBottom = int64_t(startScan) + lines;
  } else {
    // In a bottom-up DIB the band's last scan line is its topmost row. With height 100, start 20
    // and 10 lines, the band covers rows 70 up to but not including 80.
    availTop = int64_t(layout.height) - startScan - lines;
    availBottom = int64_t(layout.height) - startScan;
  }
  // The rows drawn are those in the request, in the band and in the DIB at once. If there are
  // none, t0 is not below t1 and drawing is skipped.
  const int64_t t0 = std::max({reqTop, availTop, int64_t(0)});
  const int64_t t1 = std::min({reqTop + h, availBottom, int64_t(layout.height)});
  if (t0 < t1 && w > 0) {
    // Declared before source, which keeps a pointer to it, so it is destroyed after source.
    const Band band{&layout, static_cast<const uint8_t*>(bits), startScan, lines};
    DibSource source(layout, &BandRow, &band, dc->GetSurface().IsMono());
    // One DIB pixel is one device pixel.
    const POINT d = dc->ToDevice(xDest, yDest);
    const int rows = static_cast<int>(t1 - t0);
    // Rows cut from the top of the request move the destination down by as many pixels. If the
    // request starts at row 60 and the band at 70, drawing starts 10 pixels lower.
    platform::gdi::StretchToDevice(*dc, d.x, d.y + static_cast<int>(t0 - reqTop), w, rows, source, xSrc,
                                   static_cast<int>(t0), w, rows, platform::gdi::RopCode(SRCCOPY), 0);
  }
  return static_cast<int>(lines);
}
