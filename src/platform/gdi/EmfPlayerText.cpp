// Text records of the metafile player.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gdi/EmfPlayer.h"
#include "platform/win32/CodePage.h"

namespace platform::gdi {

namespace {

constexpr double kPi = 3.141592653589793;
// Option bits of the record: the first marks the string as glyph numbers, the second makes the
// advances x, y pairs of eight bytes.
constexpr UINT kGlyphIndex = 0x0010;
constexpr UINT kPdy = 0x2000;

// One UTF-16 unit (or pair) as a Windows-1252 byte.
char ToCp1252(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  std::string utf8;
  if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    return '?';
  }
  utf8 += static_cast<char>(0x80 | (c & 0x3F));
  const std::string out = Utf8ToCp1252(utf8);
  return out.size() == 1 ? out[0] : '?';
}

}  // namespace

// A stock font is returned as it is; the rest are scaled to the device and kept in m_hFont until a
// different LOGFONT is needed. The player owns that font, so callers must not delete it.
HFONT EmfPlayer::RealizeFont() {
  const Font& f = m_state.font;
  if (f.stock >= 0) return reinterpret_cast<HFONT>(GetStockObject(f.stock));
  LOGFONT lf = f.lf;
  const double h = lf.lfHeight * ScaleY(), w = lf.lfWidth * ScaleX();
  const double most = kMaxScaledFontSize;
  lf.lfHeight = std::isfinite(h) ? static_cast<LONG>(std::lround(std::clamp(h, -most, most))) : 0;
  lf.lfWidth = std::isfinite(w) ? static_cast<LONG>(std::lround(std::clamp(w, -most, most))) : 0;
  // Height 0 would ask for the default size, so a tiny font keeps one pixel and its sign: -3 at
  // scale 0.1 rounds to 0 and becomes -1.
  if (f.lf.lfHeight != 0 && lf.lfHeight == 0) lf.lfHeight = f.lf.lfHeight < 0 ? -1 : 1;
  // A turned world transform turns the text with it.
  const Affine& world = m_state.world;
  const double turn = std::atan2(world.m12, world.m11) * 1800 / kPi;
  if (std::isfinite(turn) && turn != 0) {
    // Escapement counts tenths of a degree counter-clockwise while device y runs down, hence the
    // minus: m11 = 0, m12 = 1 gives a turn of 900 and takes 900 off.
    lf.lfEscapement -= static_cast<LONG>(std::lround(turn));
    lf.lfOrientation = lf.lfEscapement;
  }
  if (m_hFont && std::memcmp(&lf, &m_fontKey, sizeof lf) == 0) return m_hFont;
  if (m_hFont) DeleteObject(ToGdiObj(m_hFont));
  m_hFont = CreateFontIndirect(&lf);
  m_fontKey = lf;
  return m_hFont;
}

// Returns true on every path: a record that is too short, or whose string or advances do not fit
// inside it, is passed over without drawing.
bool EmfPlayer::TextRecord(const emf::Record& r, bool wide) {
  if (!r.Fits(0, 76) || m_bInPath) return true;
  DPoint reference{double(r.I32(36)), double(r.I32(40))};
  const uint32_t count = r.U32(44), offString = r.U32(48);
  UINT options = r.U32(52);
  const RECT box{r.I32(56), r.I32(60), r.I32(64), r.I32(68)};
  const uint32_t offDx = r.U32(72);
  if (count > 0 && !r.Fits(offString, count, wide ? 2 : 1)) return true;
  const uint64_t dxStep = (options & kPdy) ? 8 : 4;
  if (offDx != 0 && count > 0 && !r.Fits(offDx, count, dxStep)) return true;

  // The characters, and which advance of the record each one takes.
  std::string text;
  std::vector<uint32_t> unitOf;
  for (uint32_t i = 0; i < count; ++i) {
    if (!wide) {
      text += static_cast<char>(r.U8(offString + i));
      unitOf.push_back(i);
      continue;
    }
    char32_t c = static_cast<uint16_t>(r.I16(offString + 2ull * i));
    const uint32_t first = i;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
      const char32_t low = static_cast<uint16_t>(r.I16(offString + 2ull * (i + 1)));
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. The pair yields one '?', and
        // unitOf keeps the index of its first half.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    text += ToCp1252(c);
    unitOf.push_back(first);
  }
  if (options & kGlyphIndex) text.clear();  // glyph numbers of a font we do not have

  // Advances in logical units, summed per character and scaled along the baseline.
  std::vector<INT> dx;
  if (offDx != 0 && !text.empty()) {
    std::vector<double> advance(text.size(), 0);
    // For a letter, a surrogate pair and a letter, unitOf is {0, 1, 3}, so advances 1 and 2 both
    // go to character 1. With pairs of advances just the x part is read.
    for (uint32_t i = 0, k = 0; i < count; ++i) {
      while (k + 1 < unitOf.size() && unitOf[k + 1] <= i) ++k;
      advance[k] += r.I32(offDx + i * dxStep);
    }
    const double scale = ScaleX();
    double sum = 0;
    int placed = 0;
    for (double a : advance) {
      sum += a;
      // Rounding the running sum keeps errors from piling up: three advances of 10 at scale 0.34
      // end near 3, 7 and 10, giving steps of 3, 4 and 3, where rounding each alone would lose a
      // pixel.
      const int at = Round(sum * scale);
      dx.push_back(at - placed);
      placed = at;
    }
  }

  State& s = m_state;
  if (s.textAlign & TA_UPDATECP) reference = s.curPos;
  const POINT at = RoundPoint(ToDevice(reference));
  const RECT devBox = DeviceBox(box.left, box.top, box.right, box.bottom);
  options &= ETO_OPAQUE | ETO_CLIPPED;

  HDC hdc = m_dc.Handle();
  DcState& d = m_dc.State();
  d.textColor = s.textColor;
  d.bkColor = s.bkColor;
  d.bkMode = s.bkMode;
  // The flag is withheld from the device context because the current position is kept here, in
  // logical units, and moved after the drawing.
  d.textAlign = s.textAlign & ~static_cast<UINT>(TA_UPDATECP);
  HFONT font = RealizeFont();
  HFONT old = font ? SelectObject(hdc, font) : nullptr;
  ::ExtTextOut(hdc, at.x, at.y, options, options ? &devBox : nullptr, text.data(), static_cast<UINT>(text.size()),
               dx.empty() ? nullptr : dx.data());
  if ((s.textAlign & TA_UPDATECP) && !text.empty()) {
    int width = 0;
    if (!dx.empty()) {
      for (INT v : dx) width += v;
    } else {
      SIZE size{};
      GetTextExtentPoint32(hdc, text.data(), static_cast<int>(text.size()), &size);
      width = size.cx;
    }
    // The width is in device pixels and curPos in logical units. Centred text leaves the position
    // alone.
    const double scale = ScaleX();
    const double logical = scale > 0 ? width / scale : 0;
    if ((s.textAlign & TA_CENTER) == TA_LEFT) s.curPos.x += logical;
    if ((s.textAlign & TA_CENTER) == TA_RIGHT) s.curPos.x -= logical;
  }
  // Puts the former font back so that m_hFont is not left selected when RealizeFont later deletes
  // it.
  if (old) SelectObject(hdc, old);
  return true;
}

}  // namespace platform::gdi
