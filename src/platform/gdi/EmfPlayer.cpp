// The playback loop, the drawing state, the transform, the objects and clipping.
#include "platform/gdi/EmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/Limits.h"
#include "platform/win32/CodePage.h"

namespace platform::gdi {

namespace {

// Stands for "no limit" where a clip region must be combined with another.
constexpr int kHuge = 1 << 29;

// Logical units per millimetre of the metric mapping modes.
double UnitsPerMm(int mode) {
  // English modes go through 25.4 mm to the inch: MM_LOENGLISH counts hundredths of an inch, so
  // 100 / 25.4 is about 3.94 units per millimetre.
  switch (mode) {
    case MM_LOMETRIC: return 10;
    case MM_HIMETRIC: return 100;
    case MM_LOENGLISH: return 100 / 25.4;
    case MM_HIENGLISH: return 1000 / 25.4;
    case MM_TWIPS: return 1440 / 25.4;
    default: return 10;  // MM_ISOTROPIC starts as MM_LOMETRIC
  }
}

bool Finite(const Affine& a) {
  return std::isfinite(a.m11) && std::isfinite(a.m12) && std::isfinite(a.m21) && std::isfinite(a.m22) &&
         std::isfinite(a.dx) && std::isfinite(a.dy);
}

// Six floats in a row, 24 bytes, in the order of Affine's members. A short record reads as zeros,
// so callers check Fits before they use the result.
Affine ReadXform(const emf::Record& r, uint64_t off) {
  return Affine{r.F32(off), r.F32(off + 4), r.F32(off + 8), r.F32(off + 12), r.F32(off + 16), r.F32(off + 20)};
}

}  // namespace

// The matrix product this * o for row vectors, so the offset also passes through o. Doubling then
// moving by 5 gives 2x + 5; moving first gives 2x + 10.
Affine Affine::Then(const Affine& o) const {
  return Affine{m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22, m21 * o.m11 + m22 * o.m21,
                m21 * o.m12 + m22 * o.m22, dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
}

EmfPlayer::EmfPlayer(DeviceContext& dc, const EnhMetaFile& file, const RECT& target)
    : m_dc(dc), m_file(file), m_target(target) {
  // The frame (reference pixels) onto the target's corners in device pixels; an
  // inverted target gives a negative scale and so a mirrored picture.
  const DRect& f = file.FrameInDevice();
  // This uses the context's mapping as the caller left it, so the player must be constructed
  // before Play sets that mapping to MM_TEXT.
  const POINT a = dc.ToDevice(POINT{target.left, target.top});
  const POINT b = dc.ToDevice(POINT{target.right, target.bottom});
  if (f.Width() != 0 && f.Height() != 0) {
    // For a frame from 10 to 110 on a target from 200 to 400, m11 is 2 and dx is 200 - 10 * 2 =
    // 180, so 10 lands on 200 and 110 on 400.
    m_playback.m11 = (double(b.x) - a.x) / f.Width();
    m_playback.m22 = (double(b.y) - a.y) / f.Height();
    m_playback.dx = a.x - f.left * m_playback.m11;
    m_playback.dy = a.y - f.top * m_playback.m22;
  }
  m_state.pen.cosmetic = true;
}

EmfPlayer::~EmfPlayer() {
  if (m_hFont) DeleteObject(ToGdiObj(m_hFont));
}

bool EmfPlayer::Play() {
  const DRect& f = m_file.FrameInDevice();
  // An empty frame or target leaves nothing to draw, which counts as success. The constructor
  // leaves m_playback as the identity for an empty frame, so it must not be used.
  if (f.Width() == 0 || f.Height() == 0 || m_target.left == m_target.right || m_target.top == m_target.bottom)
    return true;
  const std::vector<uint8_t>& bytes = m_file.Bytes();
  const int saved = m_dc.Save();
  DcState& s = m_dc.State();
  // With an identity mapping, the device pixels that the player computes are not mapped a second
  // time by the context.
  s.mapMode = MM_TEXT;
  s.windowOrg = s.viewportOrg = POINT{0, 0};
  s.windowExt = s.viewportExt = SIZE{1, 1};
  // The caller's clip becomes the meta region. ApplyClip intersects the metafile's own clip with
  // it, so even a record that copies or removes the clip cannot draw outside the caller's area.
  m_state.hasMeta = s.hasClip;
  if (s.hasClip) m_state.meta = s.clip;

  bool ok = true;
  // Running out of memory ends the playback as a failure, but control still reaches the Restore
  // below.
  try {
    size_t off = 0;
    const size_t n = bytes.size();
    // off never passes n, because each size is checked against n - off before it is added; the
    // unsigned subtraction therefore cannot wrap.
    while (n - off >= 8) {
      const emf::Record head(bytes.data() + off, 8);
      const uint32_t type = head.U32(0), size = head.U32(4);
      // A size below 8 could not even hold type and size, and a size of 0 would keep the loop on
      // the same record for good.
      if (size < 8 || size > n - off) {
        ok = false;
        break;
      }
      if (type == emf::kEof) break;
      // The record at offset 0 is the header; it is stepped over by its size but not played.
      if (off != 0) Dispatch(emf::Record(bytes.data() + off, size));
      off += size;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  m_dc.Restore(saved);
  return ok;
}

// The state, object and clip handlers return true for a type of theirs even when they refuse its
// contents, so a malformed record is not offered to the next handler.
void EmfPlayer::Dispatch(const emf::Record& r) {
  if (StateRecord(r) || ObjectRecord(r) || ClipRecord(r) || PathRecord(r) || DrawRecord(r) ||
      RegionPaintRecord(r) || BitmapRecord(r))
    return;
  switch (r.Type()) {
    case emf::kExtTextOutA: TextRecord(r, false); break;
    case emf::kExtTextOutW: TextRecord(r, true); break;
    default: break;  // not drawn: comments, palettes, colour management, and what we do not know
  }
}

// ---- state

void EmfPlayer::SetMetricExtents(int mode) {
  // u logical units and the device's pixels per millimetre cover the same length. At 4 pixels per
  // millimetre MM_LOMETRIC scales by 4 / 10 = 0.4. The negative y extent makes logical y grow
  // upwards.
  const double u = UnitsPerMm(mode);
  m_state.windowExt = DPoint{u, u};
  m_state.viewportExt = DPoint{m_file.PixelsPerMmX(), -m_file.PixelsPerMmY()};
}

// Maps the window origin onto the viewport origin and scales around it. MM_TEXT ignores the
// extents but still honours both origins. The divisions rely on StateRecord refusing zero extents.
Affine EmfPlayer::PageMap() const {
  const State& s = m_state;
  double sx = 1, sy = 1;
  if (s.mapMode != MM_TEXT) {
    sx = s.viewportExt.x / s.windowExt.x;
    sy = s.viewportExt.y / s.windowExt.y;
    if (s.mapMode == MM_ISOTROPIC) {
      // Equal units on both axes: the smaller scale wins.
      const double m = std::min(std::fabs(sx), std::fabs(sy));
      // Only the size is shared; each axis keeps its sign, so scales of 2 and -3 become 2 and -2
      // and the flip survives.
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  }
  return Affine{sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
}

// The product is cached, so whatever changes the world transform, the map mode, an origin or an
// extent must call Invalidate, or later points use the old map.
const Affine& EmfPlayer::Transform() {
  if (m_bTransformDirty) {
    m_transform = m_state.world.Then(PageMap()).Then(m_playback);
    // Overflow in the products collapses the map to zero, so that points become (0, 0) instead of
    // carrying NaN or infinity further.
    if (!Finite(m_transform)) m_transform = Affine{0, 0, 0, 0, 0, 0};
    m_bTransformDirty = false;
  }
  return m_transform;
}

// The clamp comes before lround because a value outside the integer's range has no defined result.
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int EmfPlayer::Round(double v) {
  if (!std::isfinite(v)) return 0;
  static constexpr double most = kCoordLimit;
  return static_cast<int>(std::lround(std::clamp(v, -most, most)));
}

// All four corners are needed, since under rotation any of them can be the extreme one. A quarter
// turn with x' = -y, y' = x takes (0, 0, 10, 20) to (-20, 0, 0, 10). The result is ordered even
// for mirrored maps.
RECT EmfPlayer::BoxThrough(const Affine& m, double l, double t, double r, double b) {
  const DPoint c[4] = {m.Apply({l, t}), m.Apply({r, t}), m.Apply({l, b}), m.Apply({r, b})};
  double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const DPoint& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return RECT{Round(x0), Round(y0), Round(x1), Round(y1)};
}

// The length of a logical unit step in x after mapping. It stays right under rotation, where m11
// alone may be 0.
double EmfPlayer::ScaleX() {
  const Affine& m = Transform();
  return std::hypot(m.m11, m.m12);
}

double EmfPlayer::ScaleY() {
  const Affine& m = Transform();
  return std::hypot(m.m21, m.m22);
}

bool EmfPlayer::StateRecord(const emf::Record& r) {
  State& s = m_state;
  const bool scaled = s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC;
  switch (r.Type()) {
    case emf::kSetWindowExtEx:
    case emf::kSetViewportExtEx: {
      const int x = r.I32(8), y = r.I32(12);
      // Extents only count in the scaled modes; a zero extent is refused.
      if (!scaled || x == 0 || y == 0) break;
      (r.Type() == emf::kSetWindowExtEx ? s.windowExt : s.viewportExt) = DPoint{double(x), double(y)};
      Invalidate();
      break;
    }
    case emf::kSetWindowOrgEx:
      s.windowOrg = DPoint{double(r.I32(8)), double(r.I32(12))};
      Invalidate();
      break;
    case emf::kSetViewportOrgEx:
      s.viewportOrg = DPoint{double(r.I32(8)), double(r.I32(12))};
      Invalidate();
      break;
    case emf::kScaleViewportExtEx:
    case emf::kScaleWindowExtEx: {
      const double xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
      // Zero numerators are refused as well as zero denominators, since they would make an extent
      // zero and PageMap divides by the window extent.
      if (!scaled || xd == 0 || yd == 0 || xn == 0 || yn == 0) break;
      DPoint& e = r.Type() == emf::kScaleWindowExtEx ? s.windowExt : s.viewportExt;
      // Computed in doubles, so repeated scaling does not lose fractions: an extent of 5 scaled by
      // 1/2 becomes 2.5.
      e = DPoint{e.x * xn / xd, e.y * yn / yd};
      Invalidate();
      break;
    }
    case emf::kSetMapMode: {
      const int mode = r.I32(8);
      if (mode < MM_TEXT || mode > MM_ANISOTROPIC) break;
      if (mode == MM_TEXT) {
        s.windowExt = s.viewportExt = DPoint{1, 1};
      } else if (mode != MM_ANISOTROPIC) {
        // MM_ANISOTROPIC does not come here: it keeps the extents in force, so the scale only
        // changes once a record sets new ones.
        SetMetricExtents(mode);
      }
      s.mapMode = mode;
      Invalidate();
      break;
    }
    case emf::kSetWorldTransform: {
      const Affine x = ReadXform(r, 8);
      if (r.Fits(8, 24) && Finite(x)) s.world = x;
      Invalidate();
      break;
    }
    case emf::kModifyWorldTransform: {
      const Affine x = ReadXform(r, 8);
      // 28 bytes are the 24 of the matrix and the 4 of the mode at offset 32.
      if (!r.Fits(8, 28) || !Finite(x)) break;
      switch (r.U32(32)) {
        case emf::kMwtIdentity: s.world = Affine{}; break;
        // Left multiplication applies the record's matrix before the current world transform,
        // right multiplication after it.
        case emf::kMwtLeftMultiply: s.world = x.Then(s.world); break;
        case emf::kMwtRightMultiply: s.world = s.world.Then(x); break;
        case emf::kMwtSet: s.world = x; break;
        default: break;
      }
      Invalidate();
      break;
    }
    // The object table and the path are not part of State, so saving and restoring leaves them
    // alone.
    case emf::kSaveDC: m_saved.push_back(m_state); break;
    case emf::kRestoreDC: {
      const int level = r.I32(8);
      const int64_t n = static_cast<int64_t>(m_saved.size());
      // Negative levels count back from the newest, positive ones from the oldest, starting at 1.
      // With three saved states, -1 gives index 2 and 1 gives index 0.
      const int64_t index = level < 0 ? n + level : int64_t(level) - 1;
      if (level == 0 || index < 0 || index >= n) break;
      m_state = m_saved[static_cast<size_t>(index)];
      // Drops the restored state and all saved after it, so a level can be restored only once.
      m_saved.resize(static_cast<size_t>(index));
      Invalidate();
      // The context holds its own clip region, which must be brought back in line with the
      // restored state.
      ApplyClip();
      break;
    }
    case emf::kSetBkMode:
      if (r.I32(8) == TRANSPARENT || r.I32(8) == OPAQUE) s.bkMode = r.I32(8);
      break;
    case emf::kSetBkColor: s.bkColor = r.U32(8); break;
    case emf::kSetTextColor: s.textColor = r.U32(8); break;
    case emf::kSetTextAlign: s.textAlign = r.U32(8); break;
    case emf::kSetPolyFillMode:
      if (r.I32(8) == ALTERNATE || r.I32(8) == WINDING) s.polyFillMode = r.I32(8);
      break;
    case emf::kSetStretchBltMode:
      if (r.I32(8) >= BLACKONWHITE && r.I32(8) <= HALFTONE) s.stretchMode = r.I32(8);
      break;
    case emf::kSetArcDirection: s.clockwise = r.I32(8) == 2; break;
    case emf::kMoveToEx:
      s.curPos = DPoint{double(r.I32(8)), double(r.I32(12))};
      m_bFigureOpen = false;
      break;
    default: return false;
  }
  return true;
}

// ---- objects

void EmfPlayer::SelectStock(uint32_t index) {
  // Stock objects are copied into the state without touching m_objects. An unknown index leaves
  // the current selection as it is.
  State& s = m_state;
  switch (index) {
    case WHITE_BRUSH: s.brush = Brush{BS_SOLID, RGB(255, 255, 255), 0, nullptr}; break;
    case LTGRAY_BRUSH: s.brush = Brush{BS_SOLID, RGB(192, 192, 192), 0, nullptr}; break;
    case GRAY_BRUSH: s.brush = Brush{BS_SOLID, RGB(128, 128, 128), 0, nullptr}; break;
    case DKGRAY_BRUSH: s.brush = Brush{BS_SOLID, RGB(64, 64, 64), 0, nullptr}; break;
    case BLACK_BRUSH: s.brush = Brush{BS_SOLID, RGB(0, 0, 0), 0, nullptr}; break;
    case NULL_BRUSH: s.brush = Brush{BS_NULL, 0, 0, nullptr}; break;
    case DC_BRUSH: s.brush = Brush{BS_SOLID, RGB(255, 255, 255), 0, nullptr}; break;
    case WHITE_PEN: s.pen = Pen{PS_SOLID, 0, true, RGB(255, 255, 255)}; break;
    case BLACK_PEN:
    case DC_PEN: s.pen = Pen{PS_SOLID, 0, true, RGB(0, 0, 0)}; break;
    case NULL_PEN: s.pen = Pen{PS_NULL, 0, true, 0}; break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: s.font = Font{LOGFONT{}, static_cast<int>(index)}; break;
    default: break;
  }
}

// Creating stores a value under the record's index, replacing what was there. Selecting copies it
// into the state, so deleting or replacing an object does not change the one already selected.
bool EmfPlayer::ObjectRecord(const emf::Record& r) {
  switch (r.Type()) {
    case emf::kCreatePen: {
      if (!r.Fits(0, 28)) break;
      Object o;
      o.kind = Object::Kind::Pen;
      o.pen.style = static_cast<int>(r.U32(12) & 0x0F);
      o.pen.width = std::max(0, r.I32(16));
      // Widths 0 and 1 are both marked cosmetic; larger ones stay in logical units.
      o.pen.cosmetic = o.pen.width <= 1;
      o.pen.color = r.U32(24);
      m_objects[r.U32(8)] = o;
      break;
    }
    case emf::kExtCreatePen: {
      if (!r.Fits(0, 52)) break;
      Object o;
      o.kind = Object::Kind::Pen;
      const uint32_t style = r.U32(28);
      o.pen.style = static_cast<int>(style & 0x0F);
      if (r.U32(36) == BS_NULL) o.pen.style = PS_NULL;
      // These bits hold the pen type, where PS_COSMETIC is 0; any other type keeps the width from
      // the record.
      o.pen.cosmetic = (style & 0x000F0000u) == 0;
      o.pen.width = o.pen.cosmetic ? 0 : static_cast<double>(r.U32(32) & 0x7FFFFFFFu);
      o.pen.color = r.U32(40);
      m_objects[r.U32(8)] = o;
      break;
    }
    case emf::kCreateBrushIndirect: {
      if (!r.Fits(0, 24)) break;
      Object o;
      o.kind = Object::Kind::Brush;
      const uint32_t style = r.U32(12);
      o.brush.style = style == BS_NULL ? BS_NULL : style == 2 ? 2 : BS_SOLID;  // 2: hatched
      o.brush.color = r.U32(16);
      o.brush.hatch = static_cast<int>(r.U32(20));
      m_objects[r.U32(8)] = o;
      break;
    }
    case emf::kCreateMonoBrush:
    case emf::kCreateDibPatternBrushPt: {
      if (!r.Fits(0, 32)) break;
      RecordDib dib;
      if (!LoadDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12), dib)) break;
      // The pattern is shared and constant, so copying a brush into the state or onto the save
      // stack does not copy its pixels.
      std::shared_ptr<const Pattern> pattern = PatternFromDib(dib, r.Type() == emf::kCreateMonoBrush);
      if (!pattern) break;
      Object o;
      o.kind = Object::Kind::Brush;
      o.brush.style = 3;  // pattern
      o.brush.pattern = std::move(pattern);
      m_objects[r.U32(8)] = o;
      break;
    }
    case emf::kExtCreateFontIndirectW: {
      if (!r.Fits(0, 104)) break;
      Object o;
      o.kind = Object::Kind::Font;
      o.font.stock = -1;
      LOGFONT& lf = o.font.lf;
      lf.lfHeight = r.I32(12);
      lf.lfWidth = r.I32(16);
      lf.lfEscapement = r.I32(20);
      lf.lfOrientation = r.I32(24);
      lf.lfWeight = r.I32(28);
      lf.lfItalic = r.U8(32);
      lf.lfUnderline = r.U8(33);
      lf.lfStrikeOut = r.U8(34);
      lf.lfCharSet = r.U8(35);
      lf.lfOutPrecision = r.U8(36);
      lf.lfClipPrecision = r.U8(37);
      lf.lfQuality = r.U8(38);
      lf.lfPitchAndFamily = r.U8(39);
      // The face name: UTF-16 up to its terminator, in Windows-1252.
      std::string utf8;
      for (int i = 0; i < LF_FACESIZE; ++i) {
        // The cast to uint16_t stops units from 0x8000 up from being sign-extended into huge
        // values.
        const char32_t c = static_cast<uint16_t>(r.I16(40 + 2 * i));
        if (c == 0) break;
        if (c < 0x80) {
          utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
          // U+00E9, for example, becomes the bytes C3 A9 here, which the conversion below turns
          // into the single Windows-1252 byte E9.
          utf8 += static_cast<char>(0xC0 | (c >> 6));
          utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          utf8 += static_cast<char>(0xE0 | (c >> 12));
          utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      // Cut to one less than the field, so the last byte stays the zero from the LOGFONT's
      // initialisation and ends the name.
      const std::string face = Utf8ToCp1252(utf8).substr(0, LF_FACESIZE - 1);
      std::copy(face.begin(), face.end(), lf.lfFaceName);
      m_objects[r.U32(8)] = o;
      break;
    }
    case emf::kCreatePalette:
      // The entry only occupies its index and displaces an older object there; selecting it
      // changes nothing.
      if (r.Fits(0, 12)) m_objects[r.U32(8)] = Object{};
      break;
    case emf::kSelectObject: {
      const uint32_t index = r.U32(8);
      if (index & emf::kStockFlag) {
        SelectStock(index & ~emf::kStockFlag);
        break;
      }
      const auto it = m_objects.find(index);
      if (it == m_objects.end()) break;
      switch (it->second.kind) {
        case Object::Kind::Pen: m_state.pen = it->second.pen; break;
        case Object::Kind::Brush: m_state.brush = it->second.brush; break;
        case Object::Kind::Font: m_state.font = it->second.font; break;
        default: break;
      }
      break;
    }
    case emf::kDeleteObject: m_objects.erase(r.U32(8)); break;
    default: return false;
  }
  return true;
}

// ---- clipping

void EmfPlayer::ApplyClip() {
  // Hands the context the intersection of clip and meta region, or null when neither limits
  // anything. Call it after each change to either, as the context does not see m_state.
  const State& s = m_state;
  if (!s.hasClip && !s.hasMeta) {
    m_dc.SetClipRegion(nullptr);
    return;
  }
  Region32 r = s.hasMeta ? s.meta : s.clip;
  if (s.hasMeta && s.hasClip) r.Intersect(s.clip);
  m_dc.SetClipRegion(&r);
}

void EmfPlayer::CombineClip(const Region32& region, int mode) {
  State& s = m_state;
  // Having no clip means everything is visible, so a huge rectangle stands in for it; excluding a
  // box then leaves all but that box. An unknown mode returns before the state is touched.
  Region32 current = s.hasClip ? s.clip : Region32(-kHuge, -kHuge, kHuge, kHuge);
  switch (mode) {
    case RGN_AND: current.Intersect(region); break;
    case RGN_OR: current.Union(region); break;
    case RGN_XOR: current.Xor(region); break;
    case RGN_DIFF: current.Subtract(region); break;
    case RGN_COPY: current = region; break;
    default: return;
  }
  s.clip = current;
  s.hasClip = true;
  ApplyClip();
}

bool EmfPlayer::ReadRegion(const emf::Record& r, uint64_t offset, uint64_t size, bool logical, Region32& out) {
  if (!r.Fits(offset, size) || size < sizeof(RGNDATAHEADER)) return false;
  // The header gives its own size at 0 and the number of rectangles at 8. Dividing the remaining
  // bytes, not multiplying the count, keeps the check free of overflow and bounds the reserve
  // below.
  const uint64_t headerSize = r.U32(offset), count = r.U32(offset + 8);
  if (headerSize < sizeof(RGNDATAHEADER) || headerSize > size || count > (size - headerSize) / sizeof(RECT))
    return false;
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(static_cast<size_t>(count));
  // Regions that are not logical are already in reference device pixels, so only the step from
  // frame to target applies to them.
  const Affine& m = logical ? Transform() : m_playback;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = offset + headerSize + i * sizeof(RECT);
    const RECT rc = BoxThrough(m, r.I32(at), r.I32(at + 4), r.I32(at + 8), r.I32(at + 12));
    if (rc.right > rc.left && rc.bottom > rc.top) boxes.push_back(pixman_box32_t{rc.left, rc.top, rc.right, rc.bottom});
  }
  out.Clear();
  if (!boxes.empty()) {
    // Pixman's init overwrites the region without releasing it, hence the fini first. If the init
    // fails, an empty region takes its place so that out can still be destroyed normally.
    pixman_region32_fini(out.Get());
    if (!pixman_region32_init_rects(out.Get(), boxes.data(), static_cast<int>(boxes.size()))) pixman_region32_init(out.Get());
  }
  return true;
}

bool EmfPlayer::ClipRecord(const emf::Record& r) {
  switch (r.Type()) {
    case emf::kIntersectClipRect:
    case emf::kExcludeClipRect: {
      // Without this check a short record would read as zeros, and intersecting with that empty
      // box would clip everything away.
      if (!r.Fits(8, 16)) break;
      // Under rotation this is the bounding box of the turned rectangle, not its exact shape.
      const RECT box = DeviceBox(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
      CombineClip(Region32(box), r.Type() == emf::kIntersectClipRect ? RGN_AND : RGN_DIFF);
      break;
    }
    case emf::kExtSelectClipRgn: {
      const uint32_t size = r.U32(8), mode = r.U32(12);
      if (size == 0) {
        // Without a region only a copy means something: back to no clip region.
        if (mode == RGN_COPY) {
          m_state.hasClip = false;
          ApplyClip();
        }
        break;
      }
      Region32 region;
      if (ReadRegion(r, 16, size, false, region)) CombineClip(region, static_cast<int>(mode));
      break;
    }
    case emf::kOffsetClipRgn: {
      if (!m_state.hasClip) break;
      const Affine& m = Transform();
      const double x = r.I32(8), y = r.I32(12);
      // An offset is a distance, so dx and dy are left out: with a scale of 2 and a dx of 100, an
      // offset of 5 moves the clip by 10, not 110.
      m_state.clip.Translate(Round(x * m.m11 + y * m.m21), Round(x * m.m12 + y * m.m22));
      ApplyClip();
      break;
    }
    case emf::kSetMetaRgn: {
      State& s = m_state;
      // The clip moves into the meta region and is then cleared, so the visible area stays the
      // same but later clip records can only narrow it. Without a clip the meta region is left
      // unchanged.
      if (s.hasClip) {
        if (s.hasMeta) {
          s.meta.Intersect(s.clip);
        } else {
          s.meta = s.clip;
        }
        s.hasMeta = true;
      }
      s.hasClip = false;
      s.clip.Clear();
      ApplyClip();
      break;
    }
    default: return false;
  }
  return true;
}

}  // namespace platform::gdi
