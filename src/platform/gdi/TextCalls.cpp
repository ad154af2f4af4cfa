// The text output and measuring calls: TextOut, ExtTextOut, TabbedTextOut, DrawText,
// GetTextExtentPoint32 and GetTabbedTextExtent.
//
// Text is laid out in device pixels with the font realized for the context's mapping,
// so scaled contexts (a printer page in MM_ANISOTROPIC) draw text at the device's own
// resolution; sizes given back are converted to logical units.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontObject.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/TextPainter.h"
#include "platform/win32/Gdi.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::FontInstance;
using platform::gdi::TextPainter;

namespace {

// Tab stops default to eight average characters.
constexpr int kDefaultTabChars = 8;

// The context and font that a text call works with. Neither may be used unless Open returned true;
// the shared pointer then holds on to the font until the call ends.
struct TextTarget {
  DeviceContext* dc = nullptr;
  std::shared_ptr<FontInstance> font;
  bool Open(HDC hdc) {
    dc = DcFromHandle(hdc);
    if (!dc) return false;
    font = platform::gdi::SelectedFont(*dc);
    return font != nullptr;
  }
};

// Where the pen starts for a run of the given width, from the reference point and the
// text alignment: TA_LEFT, TA_CENTER or TA_RIGHT along the baseline; TA_TOP, TA_BASELINE
// or TA_BOTTOM across it (turned with an escapement).
POINT PenOrigin(const FontInstance& font, POINT reference, UINT align, int width) {
  int along = 0;
  // TA_CENTER includes the TA_RIGHT bit, so the masked value is compared whole; testing the bit
  // alone would take centred text for right-aligned.
  if ((align & TA_CENTER) == TA_CENTER)
    along = width / 2;
  else if ((align & TA_CENTER) == TA_RIGHT)
    along = width;
  // Distance from the reference point down to the baseline. With ascent 13, descent 3 and a
  // reference at y = 100, the baseline lands at 113 for TA_TOP, 100 for TA_BASELINE and 97 for
  // TA_BOTTOM.
  int across = font.Metrics().ascent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    across = 0;
  else if ((align & TA_BASELINE) == TA_BOTTOM)
    across = -font.Metrics().descent;
  if (font.Escapement() == 0) return POINT{reference.x - along, reference.y + across};
  // Turns the two offsets by the escapement, with y growing downward. At 90 degrees (cosine 0,
  // sine 1) the pen moves by (across, along), so text running upward starts below its reference
  // point.
  const double c = font.Cos();
  const double s = font.Sin();
  return POINT{reference.x + static_cast<LONG>(std::lround(-along * c + across * s)),
               reference.y + static_cast<LONG>(std::lround(along * s + across * c))};
}

// The reference point: the current position with TA_UPDATECP, else (x, y).
POINT Reference(const DeviceContext& dc, int x, int y) {
  if (dc.TextAlign() & TA_UPDATECP) return dc.State().curPos;
  return POINT{x, y};
}

// With TA_UPDATECP the current position moves past the text: right of it for left
// alignment, left of it for right alignment; centred text leaves it.
void UpdatePosition(DeviceContext& dc, int deviceWidth) {
  const UINT align = dc.TextAlign();
  if (!(align & TA_UPDATECP)) return;
  POINT cp = dc.State().curPos;
  // The current position is kept in logical units. The absolute value drops the sign that a
  // mirrored mapping would give, so the direction depends on the alignment alone.
  const int width = std::abs(dc.ScaleXToLogical(deviceWidth));
  if ((align & TA_CENTER) == TA_LEFT) cp.x += width;
  if ((align & TA_CENTER) == TA_RIGHT) cp.x -= width;
  dc.SetCurrentPosition(cp);
}

// Gives the layout code its measurements in device pixels. The width callback keeps a bare pointer
// to the font, so the result must not outlive it.
platform::gdi::TextMeasure MeasureWith(const FontInstance& font) {
  platform::gdi::TextMeasure m;
  const FontInstance* f = &font;
  m.width = [f](std::string_view s) { return f->TextWidth(s); };
  m.lineHeight = font.Metrics().height;
  m.tabWidth = kDefaultTabChars * font.Metrics().aveCharWidth;
  return m;
}

// Tab stops in device units for a context.
struct DeviceTabs {
  // The stops below point into this vector. The object must therefore live as long as its stops
  // are used, and a copy would still point at the source's array.
  std::vector<INT> positions;
  platform::gdi::TabStops stops;
  DeviceTabs(const DeviceContext& dc, const FontInstance& font, int tabCount, const INT* tabStops, int originX) {
    // Without a list of stops only the origin and the default width are set.
    if (tabStops && tabCount > 0) {
      positions.reserve(static_cast<size_t>(tabCount));
      for (int i = 0; i < tabCount; ++i) positions.push_back(std::abs(dc.ScaleXToDevice(tabStops[i])));
      stops.positions = positions.data();
      stops.count = tabCount;
    }
    stops.origin = originX;
    stops.defaultWidth = kDefaultTabChars * font.Metrics().aveCharWidth;
  }
};

// Packs the logical size with the width in the low word and the height in the high word: 300 by 16
// gives 16 * 65536 + 300 = 1048876. Each part keeps only its low 16 bits.
LONG PackExtent(const DeviceContext& dc, int width, int height) {
  const int w = std::abs(dc.ScaleXToLogical(width));
  const int h = std::abs(dc.ScaleYToLogical(height));
  return static_cast<LONG>(MAKELPARAM(static_cast<WORD>(w), static_cast<WORD>(h)));
}

}  // namespace

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  TextTarget t;
  if (!t.Open(hdc)) return FALSE;
  if (count > 0 && !text) return FALSE;
  DeviceContext& dc = *t.dc;
  const FontInstance& font = *t.font;
  TextPainter painter(dc, font);
  // The rectangle is dealt with before the empty-text return below, so a call without characters
  // can still fill it. The limit set here also applies to the text drawn later.
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    const RECT box = dc.ToDeviceRect(*rect);
    if (options & ETO_CLIPPED) painter.LimitTo(box);
    if (options & ETO_OPAQUE) painter.FillRect(box, dc.BkColor());
  }
  if (count == 0) return TRUE;

  const std::string_view s(text, count);
  std::vector<int> offsets;
  if (dx) {
    // Logical advances, summed before scaling so that rounding does not add up.
    offsets.resize(count + 1);
    long long sum = 0;
    for (UINT i = 0; i < count; ++i) {
      // Entry i is where character i starts. At 3 device pixels per 2 logical units, four advances
      // of 1 end at exactly 6, while rounding each 1.5 separately would end at 4 or 8.
      offsets[i] = std::abs(dc.ScaleXToDevice(static_cast<int>(sum)));
      sum += dx[i];
      // Holding the running sum within these limits keeps the cast to int in range, however large
      // the advances are.
      if (sum > 0x3FFFFFFF) sum = 0x3FFFFFFF;
      if (sum < -0x3FFFFFFF) sum = -0x3FFFFFFF;
    }
    // The extra last entry is the end of the run, which serves as its width below.
    offsets[count] = std::abs(dc.ScaleXToDevice(static_cast<int>(sum)));
  }
  const int width = dx ? offsets[count] : font.TextWidth(s);
  // The reference is converted to device pixels first, because the alignment offsets come from
  // font metrics and a width that are already in pixels.
  const POINT pen = PenOrigin(font, dc.ToDevice(Reference(dc, x, y)), dc.TextAlign(), width);
  painter.DrawRun(pen.x, pen.y, s, dx ? offsets.data() : nullptr, dc.TextColor(), dc.BkMode() == OPAQUE,
                  dc.BkColor());
  UpdatePosition(dc, width);
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  // A negative count must stop here, since the cast to unsigned would turn it into a huge length.
  if (count < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, SIZE* size) {
  TextTarget t;
  // On failure the caller's size is left untouched. An empty string succeeds, with zero width and
  // the full font height.
  if (!size || count < 0 || (count > 0 && !text) || !t.Open(hdc)) return FALSE;
  const int width = count > 0 ? t.font->TextWidth(std::string_view(text, static_cast<size_t>(count))) : 0;
  size->cx = std::abs(t.dc->ScaleXToLogical(width));
  size->cy = std::abs(t.dc->ScaleYToLogical(t.font->Metrics().height));
  return TRUE;
}

// Lays the line out once, aligns it by its total width, then draws each piece between tabs at its
// own offset. Returns the packed logical size, or 0 on failure.
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const INT* tabStops,
                   int tabOrigin) {
  TextTarget t;
  if (count < 0 || (count > 0 && !text) || !t.Open(hdc)) return 0;
  DeviceContext& dc = *t.dc;
  const FontInstance& font = *t.font;
  const std::string_view s(text, static_cast<size_t>(count));
  const POINT reference = dc.ToDevice(Reference(dc, x, y));
  // The tab origin is converted to a device x like the reference point, so the layout can compare
  // the two directly.
  const DeviceTabs tabs(dc, font, tabCount, tabStops, dc.ToDevice(tabOrigin, y).x);
  std::vector<platform::gdi::TextPiece> pieces;
  const int width = platform::gdi::LayoutTabbedLine(s, reference.x, tabs.stops, MeasureWith(font), &pieces);
  const POINT pen = PenOrigin(font, reference, dc.TextAlign(), width);
  TextPainter painter(dc, font);
  // An opaque background runs under the tabs' gaps too.
  if (dc.BkMode() == OPAQUE)
    painter.FillBand(pen.x, pen.y, 0, width, -font.Metrics().ascent, font.Metrics().height, dc.BkColor());
  for (const auto& piece : pieces) {
    POINT at = pen;
    if (font.Escapement() == 0) {
      at.x += piece.x;
    } else {
      // The piece's offset follows the turned baseline. A piece 40 pixels along at 90 degrees is
      // drawn 40 rows above the pen, hence the subtraction for y.
      at.x += static_cast<LONG>(std::lround(piece.x * font.Cos()));
      at.y -= static_cast<LONG>(std::lround(piece.x * font.Sin()));
    }
    // The opaque flag is false because the band above has already painted any background.
    painter.DrawRun(at.x, at.y, piece.text, nullptr, dc.TextColor(), false, dc.BkColor());
  }
  UpdatePosition(dc, width);
  return PackExtent(dc, width, font.Metrics().height);
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const INT* tabStops) {
  TextTarget t;
  if (count < 0 || (count > 0 && !text) || !t.Open(hdc)) return 0;
  const std::string_view s(text, static_cast<size_t>(count));
  const DeviceTabs tabs(*t.dc, *t.font, tabCount, tabStops, 0);
  // Measures as if the line and its tabs both began at 0; the null argument asks for no pieces,
  // only the width.
  const int width = platform::gdi::LayoutTabbedLine(s, 0, tabs.stops, MeasureWith(*t.font), nullptr);
  return static_cast<DWORD>(PackExtent(*t.dc, width, t.font->Metrics().height));
}

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  TextTarget t;
  // A count of -1 means the text ends at its null character. A null text pointer is accepted only
  // with a count of 0.
  if (!rect || count < -1 || (count != 0 && !text) || !t.Open(hdc)) return 0;
  DeviceContext& dc = *t.dc;
  const FontInstance& font = *t.font;
  const size_t length = count == -1 ? std::strlen(text) : static_cast<size_t>(count);
  const std::string_view s(text ? text : "", length);

  platform::gdi::TextMeasure measure = MeasureWith(font);
  // External leading is added to the line step alone; the glyph metrics used for drawing stay as
  // they are.
  if (format & DT_EXTERNALLEADING) measure.lineHeight += font.Metrics().externalLeading;
  const RECT box = dc.ToDeviceRect(*rect);
  const platform::gdi::DrawTextLayout layout = platform::gdi::LayoutDrawText(s, format, box, measure);

  // Measuring only: the left and top corner stays, right and bottom are moved to fit, and nothing
  // is drawn. The rectangle keeps the sign that scaling gives, while the returned height is made
  // positive.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + dc.ScaleXToLogical(layout.bounds.right - layout.bounds.left);
    rect->bottom = rect->top + dc.ScaleYToLogical(layout.bounds.bottom - layout.bounds.top);
    return std::abs(dc.ScaleYToLogical(layout.height));
  }

  TextPainter painter(dc, font);
  if (!(format & DT_NOCLIP)) painter.LimitTo(box);
  const platform::gdi::FontMetrics& m = font.Metrics();
  const bool opaque = dc.BkMode() == OPAQUE;
  for (const auto& line : layout.lines) {
    // The layout gives the top of each line, but runs and marks are placed from the baseline.
    const int baseline = line.y + m.ascent;
    for (const auto& piece : line.pieces)
      painter.DrawRun(line.x + piece.x, baseline, piece.text, nullptr, dc.TextColor(), opaque, dc.BkColor());
    // Marks come after the line's pieces so that an opaque text background cannot cover them.
    for (const auto& mark : line.marks)
      painter.FillBand(line.x, baseline, mark.x, mark.width, m.underlineOffset, m.underlineThickness,
                       dc.TextColor());
  }
  return std::abs(dc.ScaleYToLogical(layout.height));
}
