// Bitmap records of the metafile player: DIB transfers, pattern blits, alpha
// blending and transparent copies, and pattern brushes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Limits.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/EmfPlayer.h"
#include "platform/gdi/Paint.h"

namespace platform::gdi {

namespace {

// Shares the StretchBlt record layout in BitmapRecord, including the source extents at offsets 100
// and 104; the field at offset 40 holds its colour key instead of a raster operation.
constexpr uint32_t kTransparentBlt = 116;
// What ReadDibLayout may read past the header: a full colour table or three masks.
constexpr size_t kInfoSlack = 256 * 4 + 16;

}  // namespace

// Copies the header and colour table but leaves the pixels in place: out.bits points into the
// record, so the record must outlive the RecordDib. Returns false when a range leaves the record,
// the header is too small or the pixel data is shorter than the layout needs. A bandLines above
// zero says that the bits hold that many scan lines, not the whole picture.
bool EmfPlayer::LoadDib(const emf::Record& r, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits, uint64_t cbBits,
                        UINT usage, RecordDib& out, uint32_t bandLines) {
  if (cbBmi < sizeof(BITMAPINFOHEADER) || !r.Fits(offBmi, cbBmi) || !r.Fits(offBits, cbBits)) return false;
  const uint32_t headerSize = r.U32(offBmi);
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > cbBmi) return false;
  // The zeroed slack lets a truncated colour table or missing masks read as zeros rather than run
  // past the buffer.
  out.info.assign(static_cast<size_t>(cbBmi) + kInfoSlack, 0);
  std::memcpy(out.info.data(), r.Data() + offBmi, static_cast<size_t>(cbBmi));
  if (bandLines > 0) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, out.info.data(), sizeof h);
    // Checked before the cast, so that the line count cannot turn negative as a LONG.
    if (bandLines > static_cast<uint32_t>(kMaxDibSide)) return false;
    // Takes the band's height but keeps the sign, which tells top-down from bottom-up: a picture
    // of -200 lines with a band of 16 becomes -16.
    h.biHeight = h.biHeight < 0 ? -static_cast<LONG>(bandLines) : static_cast<LONG>(bandLines);
    std::memcpy(out.info.data(), &h, sizeof h);
  }
  out.usage = usage == DIB_PAL_COLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  if (!ReadDibLayout(out.Info(), out.usage, &m_dc, out.layout)) return false;
  // Must follow the bandLines change above: the size is that of the band, and a band would fail if
  // measured against the full picture.
  if (out.layout.ImageBytes() > cbBits) return false;
  out.bits = r.Data() + offBits;
  return true;
}

// Turns a loaded DIB into a tile that no longer depends on the record. A mono tile stores raw
// bits, 0 or 1, which FillSpansWith maps to the text and background colours when it paints; other
// tiles store finished pixels. Returns null when the tile is over the pixel limit.
std::shared_ptr<const EmfPlayer::Pattern> EmfPlayer::PatternFromDib(const RecordDib& dib, bool mono) {
  const DibLayout& l = dib.layout;
  if (uint64_t(l.width) * uint64_t(l.height) > kMaxPatternPixels) return nullptr;
  auto p = std::make_shared<Pattern>();
  p->width = l.width;
  p->height = l.height;
  p->mono = mono && l.bitCount == 1;
  p->pixels.resize(static_cast<size_t>(l.width) * l.height);
  DibSource source(dib.layout, dib.bits, false);
  for (int y = 0; y < l.height; ++y) {
    uint32_t* out = p->pixels.data() + static_cast<size_t>(y) * l.width;
    if (p->mono) {
      const uint8_t* raw = source.RowBytes(y);
      // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, bit 5. A row
      // without data gives zeros.
      for (int x = 0; x < l.width; ++x) out[x] = raw ? (raw[x >> 3] >> (7 - (x & 7))) & 1u : 0u;
    } else {
      const uint32_t* row = source.Row(y);
      std::copy(row, row + l.width, out);
    }
  }
  return p;
}

// Paints a device box for blit records that carry no source bitmap.
void EmfPlayer::PatternFill(const RECT& box, DWORD rop) {
  const Brush& br = m_state.brush;
  // Patterned and hatched brushes take the player's own span painter, since the GDI brush made
  // below carries just one colour.
  if (rop == PATCOPY && !br.IsNull() && !br.IsSolid()) {
    std::vector<Span> spans;
    // Rows are cut to the raster range before the loop, so a huge box cannot queue a span for each
    // of its rows.
    for (int y = std::max<int>(box.top, kRasterMin); y < std::min<int>(box.bottom, kRasterMax); ++y)
      spans.push_back(Span{y, box.left, box.right});
    FillSpansWith(spans, br);
    return;
  }
  HDC hdc = m_dc.Handle();
  HBRUSH brush = br.IsNull() ? reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(br.color);
  HBRUSH old = SelectObject(hdc, brush);
  ::PatBlt(hdc, box.left, box.top, box.right - box.left, box.bottom - box.top, rop);
  // The old brush goes back first, because GDI must not delete a brush that is still selected.
  SelectObject(hdc, old);
  DeleteObject(brush);
}

// Maps two opposite corners and hands the signed differences to StretchDIBits, so a mirroring
// transform gives a negative extent and a mirrored picture: x = 0 and w = 100 under a scale of -1
// give a width of -100. The source rectangle must already be in the row order StretchDIBits
// expects.
void EmfPlayer::StretchDib(const RecordDib& dib, double x, double y, double w, double h, int sx, int sy, int sw, int sh,
                           DWORD rop) {
  const POINT a = RoundPoint(ToDevice(x, y)), b = RoundPoint(ToDevice(x + w, y + h));
  HDC hdc = m_dc.Handle();
  m_dc.State().stretchMode = m_state.stretchMode;
  const Brush& br = m_state.brush;
  HBRUSH brush = nullptr, old = nullptr;
  // A brush is made and selected just for operations that read one; otherwise brush stays null and
  // the cleanup is skipped.
  if (RopUsesPattern(RopCode(rop))) {
    brush = br.IsNull() ? reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(br.color);
    old = SelectObject(hdc, brush);
  }
  ::StretchDIBits(hdc, a.x, a.y, b.x - a.x, b.y - a.y, sx, sy, sw, sh, dib.bits, dib.Info(), dib.usage, rop);
  if (brush) {
    SelectObject(hdc, old);
    DeleteObject(brush);
  }
}

// Samples the nearest source pixel for each visible target pixel and writes straight to the
// surface, walking the clip rectangles itself. Source rows count from the top here, unlike in
// StretchDib. The transparent mode skips pixels that match the key and copies the rest without
// blending.
void EmfPlayer::BlendDib(const RecordDib& dib, double x, double y, double w, double h, int sx, int sy, int sw, int sh,
                         bool transparent, COLORREF key, int constantAlpha, bool perPixelAlpha) {
  if (sw <= 0 || sh <= 0) return;
  const POINT a = RoundPoint(ToDevice(x, y)), b = RoundPoint(ToDevice(x + w, y + h));
  // Kept signed and 64 bits wide: the sign carries the mirroring into the sampling below, and the
  // subtraction cannot overflow.
  const int64_t dw = int64_t(b.x) - a.x, dh = int64_t(b.y) - a.y;
  if (dw == 0 || dh == 0) return;
  const RECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  const DibLayout& l = dib.layout;
  DibSource source(l, dib.bits, m_dc.GetSurface().IsMono());
  const bool hasAlpha = perPixelAlpha && l.bitCount == 32;
  const uint32_t keyPixel = PixelFromRgb(key) & 0xFFFFFFu;
  const uint32_t ca = static_cast<uint32_t>(std::clamp(constantAlpha, 0, 255));
  Surface& s = m_dc.GetSurface();
  const Region32& clip = m_dc.EffectiveClip();
  int n = 0;
  const pixman_box32_t* boxes = clip.Rects(&n);
  for (int i = 0; i < n; ++i) {
    const int x0 = std::max<int>(box.left, boxes[i].x1), x1 = std::min<int>(box.right, boxes[i].x2);
    const int y0 = std::max<int>(box.top, boxes[i].y1), y1 = std::min<int>(box.bottom, boxes[i].y2);
    for (int yy = y0; yy < y1; ++yy) {
      // The source row and column of the pixel centre, mirrored with the target.
      const double v = (yy + 0.5 - a.y) / double(dh);
      // With a.y = 10, dh = 10 and sh = 5, row 10 gives 0.05 * 5 = 0.25, so source row 0. With a.y
      // = 20 and dh = -10, row 19 gives the same 0.25.
      const int64_t row = sy + static_cast<int64_t>(std::floor(v * sh));
      if (row < 0 || row >= l.height) continue;
      const uint32_t* src = source.Row(static_cast<int>(row));
      const uint8_t* raw = hasAlpha ? source.RowBytes(static_cast<int>(row)) : nullptr;
      uint32_t* dst = s.Row(yy);
      for (int xx = x0; xx < x1; ++xx) {
        const double u = (xx + 0.5 - a.x) / double(dw);
        const int64_t col = sx + static_cast<int64_t>(std::floor(u * sw));
        // A source rectangle may reach outside the bitmap; those target pixels keep their old
        // value.
        if (col < 0 || col >= l.width) continue;
        const uint32_t p = src[col] & 0xFFFFFFu;
        if (transparent) {
          if (p != keyPixel) dst[xx] = p;
          continue;
        }
        const uint32_t d = dst[xx];
        uint32_t out = 0;
        if (raw) {
          // Premultiplied colour: scaled by the constant alpha, over what lies below.
          const uint32_t alpha = raw[col * 4 + 3] * ca / 255;
          for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = ((p >> shift) & 0xFF) * ca / 255, under = (d >> shift) & 0xFF;
            // With ca = 128, source alpha 255, colour 200 and 100 below, this adds 100 and 49 to
            // give 149. The cap stops a colour larger than its alpha from spilling into the next
            // channel.
            out |= std::min<uint32_t>(255, c + under * (255 - alpha) / 255) << shift;
          }
        } else {
          for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = (p >> shift) & 0xFF, under = (d >> shift) & 0xFF;
            out |= ((c * ca + under * (255 - ca)) / 255) << shift;
          }
        }
        dst[xx] = s.IsMono() ? MonoFromPixel(out) : out;
      }
    }
  }
}

// Returns false just for types it does not handle. A malformed record is skipped but still
// reported as handled.
bool EmfPlayer::BitmapRecord(const emf::Record& r) {
  const uint32_t type = r.Type();
  switch (type) {
    case emf::kStretchDIBits: {
      if (!r.Fits(0, 80)) return true;
      const int xDest = r.I32(24), yDest = r.I32(28), cxDest = r.I32(72), cyDest = r.I32(76);
      const DWORD rop = r.U32(68);
      // A header size of zero means there is no source bitmap, so the operation needs the brush
      // and the target alone.
      if (r.U32(52) == 0) {
        PatternFill(DeviceBox(xDest, yDest, double(xDest) + cxDest, double(yDest) + cyDest), rop);
        return true;
      }
      RecordDib dib;
      if (!LoadDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64), dib)) return true;
      StretchDib(dib, xDest, yDest, cxDest, cyDest, r.I32(32), r.I32(36), r.I32(40), r.I32(44), rop);
      return true;
    }
    case emf::kSetDIBitsToDevice: {
      if (!r.Fits(0, 76)) return true;
      const uint32_t start = r.U32(68), lines = r.U32(72);
      if (lines == 0) return true;
      RecordDib dib;
      if (!LoadDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64), dib, lines)) return true;
      const int cx = r.I32(40), cy = r.I32(44);
      // The band's scan lines start at scan line `start` of the whole picture.
      const int64_t sy = int64_t(r.I32(36)) - start;
      if (sy < INT32_MIN || sy > INT32_MAX) return true;
      StretchDib(dib, r.I32(24), r.I32(28), cx, cy, r.I32(32), static_cast<int>(sy), cx, cy, SRCCOPY);
      return true;
    }
    case emf::kBitBlt:
    case emf::kStretchBlt:
    case emf::kAlphaBlend:
    case kTransparentBlt: {
      const bool stretched = type != emf::kBitBlt;
      if (!r.Fits(0, stretched ? 108 : 100)) return true;
      const int xDest = r.I32(24), yDest = r.I32(28), cxDest = r.I32(32), cyDest = r.I32(36);
      const DWORD rop = r.U32(40);
      // A blend or transparent copy without a bitmap has nothing to draw; the two plain blits fall
      // back to a pattern fill.
      if (r.U32(88) == 0) {
        if (type == emf::kBitBlt || type == emf::kStretchBlt)
          PatternFill(DeviceBox(xDest, yDest, double(xDest) + cxDest, double(yDest) + cyDest), rop);
        return true;
      }
      RecordDib dib;
      if (!LoadDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80), dib)) return true;
      // The source rectangle through the source's transform (moves and scales).
      Affine src{r.F32(52), r.F32(56), r.F32(60), r.F32(64), r.F32(68), r.F32(72)};
      if (!std::isfinite(src.m11) || !std::isfinite(src.m22) || !std::isfinite(src.dx) || !std::isfinite(src.dy) ||
          src.m11 == 0 || src.m22 == 0)
        src = Affine{};
      // BitBlt records carry no source extents, so the target size serves for both.
      const double cxSrc = stretched ? r.I32(100) : cxDest, cySrc = stretched ? r.I32(104) : cyDest;
      const DPoint origin = src.Apply(DPoint{double(r.I32(44)), double(r.I32(48))});
      const int sx = Round(origin.x), syTop = Round(origin.y);
      const int sw = Round(cxSrc * src.m11), sh = Round(cySrc * src.m22);
      if (type == emf::kAlphaBlend || type == kTransparentBlt) {
        const bool transparent = type == kTransparentBlt;
        // For a blend, bits 16 to 23 of the field are the constant alpha and bit 24 turns on
        // per-pixel alpha: 0x01800000 means alpha 128 with per-pixel alpha.
        BlendDib(dib, xDest, yDest, cxDest, cyDest, sx, syTop, sw, sh, transparent, rop, transparent ? 255 : (rop >> 16) & 0xFF,
                 !transparent && ((rop >> 24) & 0x01));
        return true;
      }
      // A bottom-up DIB counts its source rectangle from the bottom row.
      const int64_t sy = dib.layout.topDown ? syTop : int64_t(dib.layout.height) - syTop - sh;
      if (sy < INT32_MIN || sy > INT32_MAX) return true;
      StretchDib(dib, xDest, yDest, cxDest, cyDest, sx, static_cast<int>(sy), sw, sh, rop);
      return true;
    }
    default: return false;
  }
}

}  // namespace platform::gdi
