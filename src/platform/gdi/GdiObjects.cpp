// The object calls: stock objects, selection, deletion, pens, brushes, device
// bitmaps and palettes.
#include <algorithm>
#include <cstring>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/VirtualScreen.h"
#include "platform/win32/Gdi.h"

using platform::Surface;
using platform::gdi::Bitmap;
using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::Find;
using platform::gdi::ObjectKind;
using platform::gdi::ObjectTable;
using platform::gdi::Palette;

HGDIOBJ GetStockObject(int index) {
  // DefaultBitmap below takes this index from ObjectTable::Stock directly, so callers can hold the
  // handle but cannot ask for it here.
  if (index == platform::gdi::kStockDefaultBitmap) return nullptr;  // internal only
  return ObjectTable::Stock(index);
}

// The kind of the object decides the path. A region becomes the clip region, and the result is
// then a region complexity code cast to a handle, not the previous object, so callers must not
// select it back. Everything that is neither a region nor a palette goes to DeviceContext::Select.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !obj) return nullptr;
  platform::gdi::GdiObject* o = ObjectTable::FindAny(obj);
  if (o && o->Kind() == ObjectKind::Region) {
    const int r = SelectClipRgn(hdc, reinterpret_cast<HRGN>(obj));
    return r == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
  }
  // Palettes go in with SelectPalette only.
  if (o && o->Kind() == ObjectKind::Palette) return nullptr;
  // o may be null here, as for a stock font that has no object yet, so Select has to judge the raw
  // handle itself.
  return dc->Select(obj);
}

BOOL DeleteObject(HGDIOBJ obj) { return ObjectTable::Delete(obj); }

int GetObject(HGDIOBJ obj, int size, LPVOID out) {
  platform::gdi::GdiObject* o = ObjectTable::FindAny(obj);
  // Contexts have no description. A negative size is refused even when out is null and only the
  // needed size is asked for.
  if (!o || o->Kind() == ObjectKind::Dc || size < 0) return 0;
  return o->Describe(size, out);
}

DWORD GetObjectType(HGDIOBJ obj) {
  if (!obj) return 0;
  platform::gdi::GdiObject* o = ObjectTable::FindAny(obj);
  if (!o) {
    // A stock font that the text code has not made yet is still a font.
    return ObjectTable::StockIndex(obj) >= 0 ? OBJ_FONT : 0;
  }
  // ObjectKind has one value for all contexts, so memory contexts are told apart here. The other
  // kinds are returned as their enum value, which is why the enum must keep the OBJ_ numbering.
  if (o->Kind() == ObjectKind::Dc) return static_cast<DeviceContext*>(o)->IsMemory() ? OBJ_MEMDC : OBJ_DC;
  return static_cast<DWORD>(o->Kind());
}

// Hands back the handle stored in the context's state without looking it up or touching the
// selection counts. Types without a case, such as regions, give null.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return nullptr;
  const platform::gdi::DcState& s = dc->State();
  switch (type) {
    case OBJ_PEN: return ToGdiObj(s.pen);
    case OBJ_BRUSH: return ToGdiObj(s.brush);
    case OBJ_FONT: return ToGdiObj(s.font);
    case OBJ_PAL: return ToGdiObj(s.palette);
    case OBJ_BITMAP: return ToGdiObj(s.bitmap);
    default: return nullptr;
  }
}

// ---- pens and brushes

HPEN CreatePen(int style, int width, COLORREF color) {
  // The range check relies on the PS_ styles being consecutive, and PS_NULL lies inside it. A
  // negative width is not refused: the Pen constructor turns it into 0.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  return reinterpret_cast<HPEN>(ObjectTable::Add(std::make_unique<platform::gdi::Pen>(style, width, color)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return reinterpret_cast<HBRUSH>(ObjectTable::Add(std::make_unique<platform::gdi::Brush>(BS_SOLID, color)));
}

// ---- device bitmaps

namespace {

// A null surface gives a null handle, so callers can pass the result of Surface::Create straight
// in. The table owns the Bitmap that is made here.
HBITMAP AddBitmap(std::shared_ptr<Surface> surface, int bitsPixel) {
  if (!surface) return nullptr;
  return reinterpret_cast<HBITMAP>(ObjectTable::Add(std::make_unique<Bitmap>(std::move(surface), bitsPixel)));
}

HBITMAP DefaultBitmap() { return reinterpret_cast<HBITMAP>(ObjectTable::Stock(platform::gdi::kStockDefaultBitmap)); }

}  // namespace

// A zero width or height is not an error: it yields the shared stock bitmap, so several such calls
// return the same handle, and deleting that does nothing.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) return DefaultBitmap();
  // A memory context makes bitmaps like the one it holds: a new memory context's
  // 1 x 1 monochrome bitmap makes monochrome ones.
  bool mono = false;
  // The device's depth is the starting value; a memory context replaces it with the depth of its
  // selected bitmap.
  int bits = dc->Device().bitsPixel;
  if (dc->IsMemory()) {
    if (Bitmap* b = Find<Bitmap>(ToGdiObj(dc->State().bitmap))) {
      mono = b->IsMono();
      bits = b->BitsPixel();
    }
  }
  if (mono) return AddBitmap(Surface::Create(width, height, Surface::Format::Mono), 1);
  return AddBitmap(Surface::Create(width, height), bits);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, LPCVOID bits) {
  if (width < 0 || height < 0 || planes != 1 || bitsPerPixel == 0 || bitsPerPixel > 32) return nullptr;
  if (width == 0 || height == 0) return DefaultBitmap();
  const bool mono = bitsPerPixel == 1;
  // The surface has just two layouts here, Mono for depth 1 and Rgb32 for every other depth. The
  // depth asked for lives on only as the number given to AddBitmap.
  std::shared_ptr<Surface> s = Surface::Create(width, height, mono ? Surface::Format::Mono : Surface::Format::Rgb32);
  if (!s) return nullptr;
  if (bits) {
    // Device bitmap rows are padded to 16 bits.
    const size_t rowBytes = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    // For example, 10 pixels at 1 bit give (10 + 15) / 16 = 1 word, so 2 bytes a row; 3 pixels at
    // 24 bits give (72 + 15) / 16 = 5 words, so 10 bytes for 9 bytes of pixels.
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = src + rowBytes * static_cast<size_t>(y);
      uint32_t* out = s->Row(y);
      for (int x = 0; x < width; ++x) {
        switch (bitsPerPixel) {
          // The leftmost pixel is the highest bit: x = 10 reads row[1] with the mask 0x80 >> 2 =
          // 0x20. A set bit becomes white, a clear one black.
          case 1: out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFu : 0u; break;
          // The first byte lands in the low 8 bits: the bytes 0x10, 0x20, 0x30 become 0x302010.
          case 24: out[x] = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16); break;
          case 32: {
            uint32_t v;
            // The caller's bits need not be aligned for 32-bit reads, hence the memcpy. The mask
            // clears the top byte, as the other depths leave it zero too.
            std::memcpy(&v, row + x * 4, 4);
            out[x] = v & 0xFFFFFFu;
            break;
          }
          default: break;
        }
      }
    }
  }
  return AddBitmap(std::move(s), static_cast<int>(bitsPerPixel));
}

// ---- palettes

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) return nullptr;
  // The entries run on past the declared end of the struct, so the caller's block must really hold
  // palNumEntries of them. They are copied, and lp may be freed afterwards.
  std::vector<PALETTEENTRY> entries(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return reinterpret_cast<HPALETTE>(ObjectTable::Add(std::make_unique<Palette>(std::move(entries))));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  DeviceContext* dc = DcFromHandle(hdc);
  // The kind check keeps pens, brushes and other objects from being selected through this call.
  if (!dc || !Find<Palette>(ToGdiObj(palette))) return nullptr;
  return reinterpret_cast<HPALETTE>(dc->Select(ToGdiObj(palette)));
}

UINT RealizePalette(HDC hdc) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return GDI_ERROR;
  // A true-colour device has nothing to map.
  if (!dc->Device().IsPaletteDevice()) return 0;
  const Palette* pal = Find<Palette>(ToGdiObj(dc->State().palette));
  if (!pal) return 0;
  // The stock default palette leaves the screen's palette as it is.
  if (ObjectTable::StockIndex(ToGdiObj(dc->State().palette)) == DEFAULT_PALETTE) return 0;
  // The virtual screen is reached through a static call, not through the context. The result
  // counts the logical palette's entries, not those that changed.
  platform::gdi::VirtualScreen::Realize(pal->Entries());
  return static_cast<UINT>(pal->Entries().size());
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  const Palette* pal = Find<Palette>(ToGdiObj(palette));
  if (!pal) return 0;
  const auto& e = pal->Entries();
  if (!entries) return static_cast<UINT>(e.size());
  if (start >= e.size()) return 0;
  // start is below the size by now, so the subtraction cannot wrap. With 20 entries, start 18 and
  // count 5 copy 2.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(e.size()) - start);
  std::copy_n(e.begin() + start, n, entries);
  return n;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !dc->Device().IsPaletteDevice()) return 0;
  const std::vector<PALETTEENTRY> sys = platform::gdi::VirtualScreen::SystemPalette();
  if (!entries) return static_cast<UINT>(sys.size());
  if (start >= sys.size()) return 0;
  const UINT n = std::min<UINT>(count, static_cast<UINT>(sys.size()) - start);
  std::copy_n(sys.begin() + start, n, entries);
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  const Palette* pal = Find<Palette>(ToGdiObj(palette));
  return pal ? pal->Nearest(color) : CLR_INVALID;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return CLR_INVALID;
  // Converting to a pixel and back gives the colour the surface can hold. On a palette device a
  // colour surface needs the further step below, to the nearest system entry.
  const COLORREF c = dc->ColorForPixel(dc->PixelForColor(color));
  if (dc->GetSurface().IsMono() || !dc->Device().IsPaletteDevice()) return c;
  const std::vector<PALETTEENTRY> sys = platform::gdi::VirtualScreen::SystemPalette();
  // The system palette must not be empty: NearestEntry returns 0 for an empty table too, and that
  // index would be out of range.
  const PALETTEENTRY& e = sys[platform::gdi::NearestEntry(sys.data(), sys.size(), c)];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}
