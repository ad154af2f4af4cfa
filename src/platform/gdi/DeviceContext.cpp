/*
 * Holds a context's drawing state and applies it to a 32-bit surface. Logical coordinates go
 * through the mapping to device units, colours go through PixelForColor to surface pixels, and the
 * fill and blend methods write those pixels box by box within the effective clip. That clip is
 * cached, so a change of surface, clip region or restored state has to mark it dirty. Selection
 * runs through Select, which keeps the object table's selection notes, the bitmap's owner and the
 * surface in step.
 */
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/PixelOps.h"

namespace platform::gdi {

namespace {

// a * b / c rounded half away from zero, in 64 bits.
int MulDivRound(int a, int b, int c) {
  // An extent of zero ends up here as the divisor and gives 0 instead of a division fault.
  if (c == 0) return 0;
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t d = c;
  // The sign moves to the numerator, so the rounding below needs only a positive divisor: 5 * 1 /
  // 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3.
  if (d < 0) {
    p = -p;
    d = -d;
  }
  const int64_t q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
  return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

}  // namespace

DeviceContext::DeviceContext(std::shared_ptr<Surface> surface, const DeviceInfo& device)
    : GdiObject(kKind), m_pSurface(std::move(surface)), m_device(device) {
  m_state.pen = reinterpret_cast<HPEN>(ObjectTable::Stock(BLACK_PEN));
  m_state.brush = reinterpret_cast<HBRUSH>(ObjectTable::Stock(WHITE_BRUSH));
  m_state.font = reinterpret_cast<HFONT>(ObjectTable::Stock(SYSTEM_FONT));
  m_state.palette = reinterpret_cast<HPALETTE>(ObjectTable::Stock(DEFAULT_PALETTE));
  // A memory context replaces the surface it was given with that of the stock default bitmap, when
  // that object exists.
  if (IsMemory()) {
    HGDIOBJ def = ObjectTable::Stock(kStockDefaultBitmap);
    m_state.bitmap = reinterpret_cast<HBITMAP>(def);
    if (Bitmap* b = Find<Bitmap>(def)) m_pSurface = b->SurfacePtr();
  }
}

DeviceContext::~DeviceContext() = default;

// The effective clip starts from the surface's bounds, so a new surface makes the cached one
// stale.
void DeviceContext::SetSurface(std::shared_ptr<Surface> surface) {
  m_pSurface = std::move(surface);
  Invalidate();
}

int DeviceContext::Save() {
  m_saved.push_back(m_state);
  return static_cast<int>(m_saved.size());
}

// With three saves on the stack, level 3 and level -1 both mean index 2, and level 1 means index
// 0. Level 0 and levels beyond the stack fail and change nothing.
bool DeviceContext::Restore(int level) {
  const int n = static_cast<int>(m_saved.size());
  int index;
  if (level > 0) {
    if (level > n) return false;
    index = level - 1;
  } else if (level < 0) {
    index = n + level;
    if (index < 0) return false;
  } else {
    return false;
  }
  // Taken out before the resize, which destroys this entry along with every later save.
  DcState target = m_saved[static_cast<size_t>(index)];
  m_saved.resize(static_cast<size_t>(index));
  // Objects go back through Select so that selection counts and surfaces follow;
  // an object deleted since the save leaves the current one in place.
  const HGDIOBJ objects[] = {ToGdiObj(target.pen), ToGdiObj(target.brush), ToGdiObj(target.font),
                             ToGdiObj(target.palette), ToGdiObj(target.bitmap)};
  for (HGDIOBJ h : objects)
    if (h) Select(h);
  // The handles now in place overwrite the saved ones; otherwise the assignment below would bring
  // back handles that Select refused, behind the back of the selection notes.
  target.pen = m_state.pen;
  target.brush = m_state.brush;
  target.font = m_state.font;
  target.palette = m_state.palette;
  target.bitmap = m_state.bitmap;
  m_state = std::move(target);
  Invalidate();
  return true;
}

// Returns the previous handle, which callers pass back later to undo the selection. Choosing the
// handle already in the slot changes nothing and returns it, so it is not noted as selected twice.
HGDIOBJ DeviceContext::Select(HGDIOBJ handle) {
  GdiObject* o = ObjectTable::FindAny(handle);
  const int stock = ObjectTable::StockIndex(handle);
  // A stock font whose object the text code has not made still selects (every other
  // stock handle has its object).
  const bool stockFont = !o && stock >= 0;
  if (!o && !stockFont) return nullptr;
  const ObjectKind kind = o ? o->Kind() : ObjectKind::Font;
  HGDIOBJ* slot = nullptr;
  switch (kind) {
    case ObjectKind::Pen: slot = reinterpret_cast<HGDIOBJ*>(&m_state.pen); break;
    case ObjectKind::Brush: slot = reinterpret_cast<HGDIOBJ*>(&m_state.brush); break;
    case ObjectKind::Font: slot = reinterpret_cast<HGDIOBJ*>(&m_state.font); break;
    case ObjectKind::Palette: slot = reinterpret_cast<HGDIOBJ*>(&m_state.palette); break;
    case ObjectKind::Bitmap: {
      // Only a memory context may change its surface this way; the others keep the one they were
      // given.
      if (!IsMemory()) return nullptr;
      auto* b = static_cast<Bitmap*>(o);
      HDC self = m_hSelf;
      // A bitmap belongs to one context at a time, so one held elsewhere is refused before any
      // state changes.
      if (b->SelectedInto() && b->SelectedInto() != self) return nullptr;
      HGDIOBJ old = ToGdiObj(m_state.bitmap);
      if (old == handle) return old;
      if (auto* ob = Find<Bitmap>(old)) ob->SetSelectedInto(nullptr);
      // The stock bitmap is not marked as held, because every memory context starts with it and
      // many may have it at once.
      if (stock < 0) b->SetSelectedInto(self);
      ObjectTable::NoteSelected(handle);
      m_state.bitmap = reinterpret_cast<HBITMAP>(handle);
      SetSurface(b->SurfacePtr());
      // The old bitmap is reported as released last, when neither the slot nor the surface refers
      // to it through this context.
      ObjectTable::NoteDeselected(old);
      return old;
    }
    default: return nullptr;
  }
  HGDIOBJ old = *slot;
  if (old == handle) return old;
  ObjectTable::NoteSelected(handle);
  *slot = handle;
  ObjectTable::NoteDeselected(old);
  return old;
}

// Going through Select gives each selected object its deselection note and frees a held bitmap for
// other contexts. The saved states go first, so no later Restore can bring their handles back.
void DeviceContext::ReleaseObjects() {
  m_saved.clear();
  Select(ObjectTable::Stock(BLACK_PEN));
  Select(ObjectTable::Stock(WHITE_BRUSH));
  Select(ObjectTable::Stock(SYSTEM_FONT));
  Select(ObjectTable::Stock(DEFAULT_PALETTE));
  if (IsMemory()) Select(ObjectTable::Stock(kStockDefaultBitmap));
}

// ---- mapping

bool DeviceContext::IsTranslationOnly() const {
  // Equal extents scale by one, so the multiplication and its rounding can be skipped.
  return m_state.mapMode == MM_TEXT ||
         (m_state.windowExt.cx == m_state.viewportExt.cx && m_state.windowExt.cy == m_state.viewportExt.cy);
}

// With window origin 10 and extent 100, viewport origin 5 and extent 50, x = 30 becomes 20 * 50 /
// 100 + 5 = 15.
POINT DeviceContext::ToDevice(POINT p) const {
  const DcState& s = m_state;
  if (IsTranslationOnly())
    return POINT{p.x - s.windowOrg.x + s.viewportOrg.x, p.y - s.windowOrg.y + s.viewportOrg.y};
  return POINT{MulDivRound(p.x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x,
               MulDivRound(p.y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y};
}

// The inverse up to rounding: under the mapping of that example, 31 goes to device 16 and comes
// back as 32.
POINT DeviceContext::ToLogical(POINT p) const {
  const DcState& s = m_state;
  if (IsTranslationOnly())
    return POINT{p.x - s.viewportOrg.x + s.windowOrg.x, p.y - s.viewportOrg.y + s.windowOrg.y};
  return POINT{MulDivRound(p.x - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x,
               MulDivRound(p.y - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y};
}

// Extents of opposite sign flip an axis and swap the corners, hence the minimum and maximum.
RECT DeviceContext::ToDeviceRect(const RECT& r) const {
  const POINT a = ToDevice(POINT{r.left, r.top});
  const POINT b = ToDevice(POINT{r.right, r.bottom});
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

RECT DeviceContext::ToLogicalRect(const RECT& r) const {
  const POINT a = ToLogical(POINT{r.left, r.top});
  const POINT b = ToLogical(POINT{r.right, r.bottom});
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Scales a length, so the origins play no part; the result changes sign when the axis is flipped.
int DeviceContext::ScaleXToDevice(int d) const {
  return IsTranslationOnly() ? d : MulDivRound(d, m_state.viewportExt.cx, m_state.windowExt.cx);
}
int DeviceContext::ScaleYToDevice(int d) const {
  return IsTranslationOnly() ? d : MulDivRound(d, m_state.viewportExt.cy, m_state.windowExt.cy);
}
int DeviceContext::ScaleXToLogical(int d) const {
  return IsTranslationOnly() ? d : MulDivRound(d, m_state.windowExt.cx, m_state.viewportExt.cx);
}
int DeviceContext::ScaleYToLogical(int d) const {
  return IsTranslationOnly() ? d : MulDivRound(d, m_state.windowExt.cy, m_state.viewportExt.cy);
}

// ---- clipping

const Region32& DeviceContext::EffectiveClip() const {
  // Rebuilt on demand, which is why the cache is mutable. A clip or surface changed without
  // Invalidate would leave the old bounds in use.
  if (m_bClipDirty) {
    m_effectiveClip.SetRect(0, 0, m_pSurface->Width(), m_pSurface->Height());
    if (m_state.hasClip) m_effectiveClip.Intersect(m_state.clip);
    m_bClipDirty = false;
  }
  return m_effectiveClip;
}

// An empty region is not the same as null: it clips everything away, while null leaves the whole
// surface open.
void DeviceContext::SetClipRegion(const Region32* region) {
  if (region) {
    m_state.clip = *region;
    m_state.hasClip = true;
  } else {
    m_state.clip.Clear();
    m_state.hasClip = false;
  }
  Invalidate();
}

// ---- pixels

uint32_t DeviceContext::PixelForColor(COLORREF color) const {
  COLORREF rgb = color & 0x00FFFFFFu;
  // A high byte of 1 marks a palette index: 0x01000003 takes entry 3 of the selected palette. An
  // index past the end takes entry 0, and a missing or empty palette gives black.
  if ((color >> 24) == 0x01) {
    const WORD index = static_cast<WORD>(color & 0xFFFF);
    const auto* pal = Find<Palette>(ToGdiObj(m_state.palette));
    if (pal && !pal->Entries().empty()) {
      const PALETTEENTRY& e = pal->Entries()[index < pal->Entries().size() ? index : 0];
      rgb = RGB(e.peRed, e.peGreen, e.peBlue);
    } else {
      rgb = 0;
    }
  }
  const uint32_t p = PixelFromRgb(rgb);
  return m_pSurface->IsMono() ? MonoFromPixel(p) : p;
}

void DeviceContext::FillDeviceRect(const RECT& device, COLORREF color) {
  FillDevicePixel(device, PixelForColor(color));
}

// The pixel is written as given, with no palette lookup or reduction to black and white; callers
// with a COLORREF use FillDeviceRect.
void DeviceContext::FillDevicePixel(const RECT& r, uint32_t pixel) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const Region32& clip = EffectiveClip();
  int n = 0;
  const pixman_box32_t* boxes = clip.Rects(&n);
  Surface& s = *m_pSurface;
  for (int i = 0; i < n; ++i) {
    const int x1 = std::max<int>(r.left, boxes[i].x1), x2 = std::min<int>(r.right, boxes[i].x2);
    const int y1 = std::max<int>(r.top, boxes[i].y1), y2 = std::min<int>(r.bottom, boxes[i].y2);
    FillRows(s, x1, y1, x2, y2, pixel);
  }
}

void DeviceContext::BlendMask(int x, int y, const uint8_t* mask, int width, int height, ptrdiff_t stride,
                              COLORREF color) {
  if (!mask || width <= 0 || height <= 0) return;
  const uint32_t pixel = PixelForColor(color);
  const bool mono = m_pSurface->IsMono();
  const uint32_t sr = (pixel >> 16) & 0xFF, sg = (pixel >> 8) & 0xFF, sb = pixel & 0xFF;
  const Region32& clip = EffectiveClip();
  int n = 0;
  const pixman_box32_t* boxes = clip.Rects(&n);
  Surface& s = *m_pSurface;
  for (int i = 0; i < n; ++i) {
    const int x1 = std::max<int>(x, boxes[i].x1), x2 = std::min<int>(x + width, boxes[i].x2);
    const int y1 = std::max<int>(y, boxes[i].y1), y2 = std::min<int>(y + height, boxes[i].y2);
    for (int yy = y1; yy < y2; ++yy) {
      // The mask is indexed from the unclipped x and y, so a glyph cut at an edge stays aligned:
      // with x = -3, column 0 reads m[3].
      const uint8_t* m = mask + (yy - y) * stride;
      uint32_t* row = s.Row(yy);
      for (int xx = x1; xx < x2; ++xx) {
        const uint32_t a = m[xx - x];
        if (a == 0) continue;
        // A monochrome surface cannot hold mixed colours, so coverage is cut at half: 128 and up
        // sets the pixel, less leaves it.
        if (a == 255 || (mono && a >= 128)) {
          row[xx] = pixel;
          continue;
        }
        if (mono) continue;
        const uint32_t d = row[xx];
        const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        // Adding 127 rounds to nearest: 200 over 100 at coverage 64 gives (12800 + 19100 + 127) /
        // 255 = 125.
        const uint32_t r = (sr * a + dr * (255 - a) + 127) / 255;
        const uint32_t g = (sg * a + dg * (255 - a) + 127) / 255;
        const uint32_t b = (sb * a + db * (255 - a) + 127) / 255;
        row[xx] = (r << 16) | (g << 8) | b;
      }
    }
  }
}

DeviceContext* DcFromHandle(HDC hdc) { return Find<DeviceContext>(reinterpret_cast<HGDIOBJ>(hdc)); }

}  // namespace platform::gdi
