/*
 * Paints a run in layers: background, glyphs, then underline and strike-out over them. DrawRun
 * first places every glyph and gathers their common box, then passes blit the glyphs that touch
 * each box of the clip region. Bands go through FillBand to FillRect, by way of fillQuad when the
 * font is turned. Glyphs are clipped by m_pClip, while fills are cut to m_limit and handed to the
 * device context, so LimitTo has to set both, and before the drawing it is to affect.
 */
#include "platform/gdi/TextPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"

namespace platform::gdi {

namespace {

struct Placement {
  // Borrowed from the font, so it must stay valid until the whole run is drawn.
  const Glyph* glyph;
  int x;  // top-left of the glyph's box
  int y;
};

// Runs of text are short; their placements live on the stack up to this length.
constexpr size_t kInlineRun = 128;

// (src x a + dst x (255 - a)) / 255 for each channel, rounded, without a division:
// red and blue share one multiplication in separate 16-bit lanes, green takes another.
inline uint32_t blendPixel(uint32_t src, uint32_t dst, uint32_t a) {
  const uint32_t na = 255 - a;
  // A lane holds at most 255 x 255 + 128 = 65153, and 65407 after the correction below, so blue
  // never carries into red. For src 200, dst 100 and a 128 the sum is 38428; adding its high byte,
  // 150, and shifting gives 150.
  uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * na + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t g = (src & 0xFF00u) * a + (dst & 0xFF00u) * na + 0x8000u;
  g = ((g + ((g >> 8) & 0xFF00u)) >> 8) & 0xFF00u;
  // The top byte of the result is zero, whatever src and dst hold there.
  return rb | g;
}

}  // namespace

// Until LimitTo is called, m_pClip points at a region obtained from the context, so the context
// must outlive the painter.
TextPainter::TextPainter(DeviceContext& dc, const FontInstance& font)
    : m_dc(dc), m_font(font), m_surface(dc.GetSurface()), m_pClip(&dc.EffectiveClip()) {}

// Repeated calls can only narrow the limit, since each one intersects with the rectangle so far.
void TextPainter::LimitTo(const RECT& device) {
  if (m_bLimited) {
    m_limit.left = std::max(m_limit.left, device.left);
    m_limit.top = std::max(m_limit.top, device.top);
    m_limit.right = std::min(m_limit.right, device.right);
    m_limit.bottom = std::min(m_limit.bottom, device.bottom);
  } else {
    m_limit = device;
  }
  m_bLimited = true;
  // Rebuilt from the context's clip each time; m_limit already carries the earlier calls.
  m_limited = m_dc.EffectiveClip();
  m_limited.IntersectRect(m_limit.left, m_limit.top, m_limit.right, m_limit.bottom);
  m_pClip = &m_limited;
}

void TextPainter::FillRect(const RECT& device, COLORREF color) {
  RECT r = device;
  if (m_bLimited) {
    r.left = std::max(r.left, m_limit.left);
    r.top = std::max(r.top, m_limit.top);
    r.right = std::min(r.right, m_limit.right);
    r.bottom = std::min(r.bottom, m_limit.bottom);
  }
  // Rectangles that do not meet leave right at or below left, and nothing is filled.
  if (r.right > r.left && r.bottom > r.top) m_dc.FillDeviceRect(r, color);
}

void TextPainter::FillBand(int x, int y, int along, int length, int across, int thickness, COLORREF color) {
  if (length <= 0 || thickness <= 0) return;
  if (m_font.Escapement() == 0) {
    FillRect(RECT{x + along, y + across, x + along + length, y + across + thickness}, color);
    return;
  }
  // Corners (a along the baseline, b across it) turned into device space.
  const double c = m_font.Cos();
  const double s = m_font.Sin();
  const double a[4] = {static_cast<double>(along), static_cast<double>(along + length),
                       static_cast<double>(along + length), static_cast<double>(along)};
  const double b[4] = {static_cast<double>(across), static_cast<double>(across),
                       static_cast<double>(across + thickness), static_cast<double>(across + thickness)};
  double px[4];
  double py[4];
  for (int i = 0; i < 4; ++i) {
    // Device y grows downwards, hence the minus on the sine below. With c = 0 and s = 1, a point
    // 10 along the baseline lands 10 above the start, and one 2 across it lands 2 to the right.
    px[i] = x + a[i] * c + b[i] * s;
    py[i] = y - a[i] * s + b[i] * c;
  }
  fillQuad(px, py, color);
}

void TextPainter::fillQuad(const double (&px)[4], const double (&py)[4], COLORREF color) {
  const double top = std::min({py[0], py[1], py[2], py[3]});
  const double bottom = std::max({py[0], py[1], py[2], py[3]});
  // Pixels whose centres lie inside the convex quadrilateral, one row at a time.
  for (int row = static_cast<int>(std::floor(top)); row < static_cast<int>(std::ceil(bottom)); ++row) {
    const double yc = row + 0.5;
    double left = 1e300;
    double right = -1e300;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) & 3;
      const double y0 = py[i];
      const double y1 = py[j];
      // A corner exactly on yc counts as below for both its edges, so crossings stay paired. Level
      // edges are skipped here too, which keeps y1 - y0 from being zero in the division.
      if ((yc < y0) == (yc < y1)) continue;  // the edge does not cross this row
      const double xc = px[i] + (yc - y0) * (px[j] - px[i]) / (y1 - y0);
      left = std::min(left, xc);
      right = std::max(right, xc);
    }
    if (right < left) continue;
    // Takes centres from left up to, but not including, right: 2.3 to 5.5 gives pixels 2, 3 and 4,
    // so shapes sharing an edge do not overlap.
    const int x0 = static_cast<int>(std::ceil(left - 0.5));
    const int x1 = static_cast<int>(std::ceil(right - 0.5));
    if (x1 > x0) FillRect(RECT{x0, row, x1, row + 1}, color);
  }
}

int TextPainter::DrawRun(int x, int y, std::string_view text, const int* offsets, COLORREF color, bool opaque,
                         COLORREF background) {
  const size_t n = text.size();
  const FontMetrics& m = m_font.Metrics();

  Placement inlinePlacements[kInlineRun];
  std::vector<Placement> heapPlacements;
  Placement* placed = inlinePlacements;
  if (n > kInlineRun) {
    heapPlacements.resize(n);
    placed = heapPlacements.data();
  }

  const bool upright = m_font.Escapement() == 0;
  const double c = m_font.Cos();
  const double s = m_font.Sin();
  int pen = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    // The cast keeps characters above 127 from becoming negative where char is signed.
    const Glyph& g = m_font.GetGlyph(static_cast<unsigned char>(text[i]));
    const int at = offsets ? offsets[i] : pen;
    pen = at + g.advance;
    int gx, gy;
    if (upright) {
      gx = x + at + g.left;
      gy = y + g.top;
    } else {
      // Rounds the distance from the start of the run rather than each step, so rounding errors do
      // not add up along the line.
      gx = x + static_cast<int>(std::lround(at * c)) + g.left;
      gy = y - static_cast<int>(std::lround(at * s)) + g.top;
    }
    placed[i] = {&g, gx, gy};
    // A glyph without a box, such as a blank may be, still moves the pen but must not stretch the
    // run's box.
    if (g.width <= 0 || g.height <= 0) continue;
    if (!any) {
      left = gx;
      top = gy;
      right = gx + g.width;
      bottom = gy + g.height;
      any = true;
    } else {
      left = std::min(left, gx);
      top = std::min(top, gy);
      right = std::max(right, gx + g.width);
      bottom = std::max(bottom, gy + g.height);
    }
  }
  // Reads one entry past the characters, so even an empty run with offsets needs offsets[0].
  const int width = offsets ? offsets[n] : pen;

  // With the baseline at 100, an ascent of 12 and a height of 16, this covers rows 88 to 103. It
  // comes first, or it would paint over the glyphs.
  if (opaque) FillBand(x, y, 0, width, -m.ascent, m.height, background);

  if (any) {
    const uint32_t pixel = m_dc.PixelForColor(color);
    int count = 0;
    const pixman_box32_t* boxes = m_pClip->Rects(&count);
    for (int k = 0; k < count; ++k) {
      const pixman_box32_t& box = boxes[k];
      // Skips a clip box that misses the whole run before testing single glyphs.
      if (box.x1 >= right || box.x2 <= left || box.y1 >= bottom || box.y2 <= top) continue;
      for (size_t i = 0; i < n; ++i) {
        const Placement& p = placed[i];
        const Glyph& g = *p.glyph;
        if (p.x >= box.x2 || p.x + g.width <= box.x1 || p.y >= box.y2 || p.y + g.height <= box.y1) continue;
        blit(g, p.x, p.y, box, pixel);
      }
    }
  }

  if (m.underline) FillBand(x, y, 0, width, m.underlineOffset, m.underlineThickness, color);
  if (m.strikeOut) FillBand(x, y, 0, width, m.strikeOutOffset, m.strikeOutThickness, color);
  return width;
}

void TextPainter::blit(const Glyph& g, int gx, int gy, const pixman_box32_t& clip, uint32_t pixel) {
  // Spans are runs of solid pixels and win over coverage when a glyph has both; they are copied
  // without blending.
  if (!g.spans.empty()) {
    for (const GlyphSpan& span : g.spans) {
      const int row = gy + span.y;
      if (row < clip.y1 || row >= clip.y2) continue;
      const int x0 = std::max(gx + span.x, clip.x1);
      const int x1 = std::min(gx + span.x + span.length, clip.x2);
      if (x0 < x1) std::fill(m_surface.Row(row) + x0, m_surface.Row(row) + x1, pixel);
    }
    return;
  }
  if (g.coverage.empty()) return;
  const int y0 = std::max(gy, clip.y1);
  const int y1 = std::min(gy + g.height, clip.y2);
  const int x0 = std::max(gx, clip.x1);
  const int x1 = std::min(gx + g.width, clip.x2);
  const bool mono = m_surface.IsMono();
  for (int row = y0; row < y1; ++row) {
    // Skips the rows and columns cut off by the clip: with gx 10 and the clip starting at 13,
    // reading starts at column 3 of the glyph's row.
    const uint8_t* cover = g.coverage.data() + static_cast<size_t>(row - gy) * g.width + (x0 - gx);
    uint32_t* out = m_surface.Row(row) + x0;
    for (int i = 0; i < x1 - x0; ++i) {
      const uint32_t a = cover[i];
      if (a == 0) continue;
      if (a == 255 || mono) {
        // A monochrome surface has no shades: the pixel is the text's when mostly covered.
        if (a >= 128) out[i] = pixel;
        continue;
      }
      out[i] = blendPixel(pixel, out[i], a);
    }
  }
}

}  // namespace platform::gdi
