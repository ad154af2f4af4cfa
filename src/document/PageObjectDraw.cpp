// Drawing a page object by its kind: texts, rectangles, shapes, lines, polygons,
// metafiles, push buttons, video stills, and the kinds drawn through their helpers.
// Pictures, bitmap buttons and grids are in PageObjectPicture.cpp.
#include <algorithm>
#include <cstring>
#include <new>

#include "document/DIBSection.h"
#include "document/GdiScope.h"
#include "document/Limits.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "platform/Limits.h"

using docgdi::Selected;

namespace {

// A solid one-pixel pen.
HPEN Pen(COLORREF color) { return CreatePen(PS_SOLID, 1, color); }

// LineTo stops just short of its end point, so the pixel at (x2, y2) itself stays unpainted.
void Segment(HDC hdc, int x1, int y1, int x2, int y2) {
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
}

// The edges of a rectangle in two colours: top and left in one, right and bottom in
// the other (the framework's 3-D rectangle).
void Draw3dRect(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  const int cx = r.right - r.left, cy = r.bottom - r.top;
  // The top and left bars stop one pixel short, which leaves the top-right and bottom-left corners
  // to the second colour. In a 10 x 10 rectangle at 0 the top bar covers x 0 to 8, and the right
  // bar takes x 9 over the full height.
  platform::FillSolidRect(hdc, r.left, r.top, cx - 1, 1, topLeft);
  platform::FillSolidRect(hdc, r.left, r.top, 1, cy - 1, topLeft);
  platform::FillSolidRect(hdc, r.right - 1, r.top, 1, cy, bottomRight);
  platform::FillSolidRect(hdc, r.left, r.bottom - 1, cx, 1, bottomRight);
}

// The ellipse of the rectangle and the four ellipses with one edge moved in by a pixel.
void FiveEllipses(HDC hdc, const RECT& r) {
  // The caller chooses pen and brush. The outlines overlap into a thicker ring only under a null
  // brush; a solid one would fill the inside with each ellipse.
  Ellipse(hdc, r.left, r.top, r.right, r.bottom);
  Ellipse(hdc, r.left + 1, r.top, r.right, r.bottom);
  Ellipse(hdc, r.left, r.top + 1, r.right, r.bottom);
  Ellipse(hdc, r.left, r.top, r.right - 1, r.bottom);
  Ellipse(hdc, r.left, r.top, r.right, r.bottom - 1);
}

// One 3-D half of a shape: the outer ellipses without fill, then the inner one filled.
void ShapeHalf(HDC hdc, const RECT& r, COLORREF outer, COLORREF inner, HBRUSH fill) {
  {
    Selected<HPEN> pen(hdc, Pen(outer));
    HBRUSH old = SelectObject(hdc, reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    FiveEllipses(hdc, r);
    SelectObject(hdc, old);
  }
  Selected<HPEN> pen(hdc, Pen(inner));
  // The fill brush is borrowed: it is selected, then swapped out again but not deleted, because
  // DrawShape passes the same brush for both halves.
  HBRUSH old = SelectObject(hdc, fill);
  Ellipse(hdc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  SelectObject(hdc, old);
}

}  // namespace

// Moves the rectangle from page position to the place on the target DC. Hit testing works with
// m_rect itself, so the two differ whenever the draw offset is not zero.
RECT CPageObject::GetDrawRect() const { return docrect::Offset(m_rect, m_ptDrawOffset.x, m_ptDrawOffset.y); }

bool CPageObject::IsRectVisible(HDC hdc, int x, int y, int width, int height) {
  RECT clip;
  if (GetClipBox(hdc, &clip) == ERROR) return false;
  // The far edges are summed in 64 bits and then saturated, so a position near the integer limit
  // cannot wrap round to a negative edge.
  const RECT r{docrect::Sat(x), docrect::Sat(y), docrect::Sat(int64_t(x) + width), docrect::Sat(int64_t(y) + height)};
  return !docrect::IsEmpty(docrect::Intersect(clip, r));
}

COLORREF CPageObject::GetStateTextColor() const {
  // State 1 takes the second colour and state 2 the third; any other value, negative ones
  // included, falls back to the first.
  return m_nMouseState == 1 ? m_clr2 : m_nMouseState == 2 ? m_clr3 : m_clr1;
}

std::vector<std::string> CPageObject::SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string rest = text;
  for (;;) {
    // Real line feeds are used up first; the typed pair backslash and n splits only what remains
    // after the last of them. "ab\r\ncd" has its line feed at 3, so "ab" is kept and "cd" goes
    // round again. The result holds at least one line, even for empty text.
    const size_t lf = rest.find('\n');
    if (lf != std::string::npos) {
      // The character before the line feed (normally a carriage return) is dropped.
      lines.push_back(rest.substr(0, lf == 0 ? 0 : lf - 1));
      rest.erase(0, lf + 1);
      continue;
    }
    const size_t esc = rest.find("\\n");
    if (esc != std::string::npos) {
      // Unlike the line feed case, nothing before the typed pair is dropped; just its two
      // characters go.
      lines.push_back(rest.substr(0, esc));
      rest.erase(0, esc + 2);
      continue;
    }
    lines.push_back(rest);
    return lines;
  }
}

void CPageObject::Draw(HDC hdc, HDC hdcClip, int nOutline, int bForce) {
  // A plug-in draws itself whatever its state: it may show something while hidden.
  if (m_nKind == OBJ_PLUGIN) {
    DrawPlugin(hdc);
    return;
  }
  const RECT r = GetDrawRect();
  // A separate clip DC serves this test alone; the drawing itself goes to hdc. The test comes
  // before bForce is looked at, so forcing shows a hidden object but not one outside the clip box.
  if (!IsRectVisible(hdcClip ? hdcClip : hdc, r.left, r.top, r.right - r.left, r.bottom - r.top)) return;
  if ((m_bHidden || !m_bDrawn) && !bForce) return;
  switch (m_nKind) {
    case OBJ_TEXT:
      if (IsTextSmoothed())
        DrawTextAntialiased(hdc);
      else
        DrawText(hdc);
      break;
    case OBJ_RECTANGLE: DrawRectangle(hdc); break;
    case OBJ_PICTURE: DrawPicture(hdc); break;
    case OBJ_BITMAP_BUTTON: DrawBitmapButton(hdc); break;
    case OBJ_LINE: DrawLine(hdc); break;
    case OBJ_SHAPE: DrawShape(hdc); break;
    case OBJ_PUSH_BUTTON: DrawPushButton(hdc); break;
    case OBJ_VIDEO: DrawVideoFrame(hdc); break;
    case OBJ_POLYGON: DrawPolygon(hdc); break;
    case OBJ_METAFILE: DrawMetafile(hdc); break;
    case OBJ_SCROLL_TEXT: DrawScrollText(hdc); break;
    case OBJ_ANIMATED_GIF: DrawGifFrame(hdc); break;
    case OBJ_GRID: DrawGrid(hdc); break;
    case OBJ_EFFECT: DrawEffect(hdc); break;
    case OBJ_INPUT_BOX: DrawInputBox(hdc); break;
    case OBJ_EMBEDDED_APP: DrawAppPlaceholder(hdc, nOutline); break;
    case OBJ_BROWSER:
    case OBJ_FLASH:
    case OBJ_LIST_BOX: DrawNone(hdc); break;
    default: break;  // hotspots, hot keys, panoramas, MCI, timers: nothing to draw
  }
}

void CPageObject::DrawText(HDC hdc) {
  // This method also measures: it writes the text's size back to m_rect, and MeasureText calls it
  // for that effect. Empty text leaves the rectangle as it was.
  if (m_strText.empty()) return;
  Selected<HFONT> font(hdc, CreateFontIndirect(&m_logFont));
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const UINT align = GetTextAlignFlags();
  SetTextAlign(hdc, align);
  SetTextColor(hdc, GetStateTextColor());

  SIZE whole{0, 0};
  // GetTextExtentPoint32 does not break lines, so only the height of this result is used, as the
  // height of one line for the total below.
  GetTextExtentPoint32(hdc, m_strText.data(), static_cast<int>(m_strText.size()), &whole);
  const std::vector<std::string> lines = SplitLines(m_strText);
  const RECT r = GetDrawRect();
  const bool fixedWidth = IsTextWidthFixed();
  // The Win32 DrawText call used for fixed width does its own alignment within the band and
  // expects the DC to be left-aligned; the DC's own setting would shift the text a second time.
  if (fixedWidth) SetTextAlign(hdc, TA_LEFT);
  const UINT horizontal = align == TA_CENTER ? DT_CENTER : align == TA_RIGHT ? DT_RIGHT : DT_LEFT;
  // TextOut places text relative to this anchor by the DC's alignment: for a rectangle from 100 to
  // 200 it is 150 when centred, 200 when right-aligned and 100 otherwise.
  const int x = align == TA_CENTER ? r.left + (r.right - r.left) / 2 : align == TA_RIGHT ? r.right : r.left;
  LONG widest = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SIZE size{0, 0};
    GetTextExtentPoint32(hdc, line.data(), static_cast<int>(line.size()), &size);
    const int y = r.top + static_cast<int>(i) * size.cy;
    if (fixedWidth) {
      RECT band{r.left, y, r.right, y + size.cy};
      ::DrawText(hdc, line.data(), static_cast<int>(line.size()), &band, DT_SINGLELINE | DT_VCENTER | horizontal);
    } else {
      TextOut(hdc, x, y, line.data(), static_cast<int>(line.size()));
    }
    widest = std::max(widest, size.cx);
  }
  // The object takes the size of its text: the copies drawn in its place share it.
  if (!fixedWidth) m_rect.right = docrect::Sat(int64_t(m_rect.left) + widest);
  const int64_t height = static_cast<int64_t>(lines.size()) * whole.cy;
  // If nothing could be measured the object still gets a height of 10, so its rectangle does not
  // collapse.
  m_rect.bottom = docrect::Sat(m_rect.top + (height != 0 ? height : 10));
  SetBkMode(hdc, oldMode);
}

void CPageObject::DrawTextAntialiased(HDC hdc) {
  if (m_strText.empty()) return;
  LOGFONT lf = m_logFont;
  lf.lfHeight = docrect::Sat(int64_t(lf.lfHeight) * 2);
  const COLORREF color = GetStateTextColor();
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return;
  // The work sits in a lambda so that each early return still reaches DeleteDC below, and so that
  // the font guard ends while the memory DC still exists.
  [&] {
    Selected<HFONT> font(mem, CreateFontIndirect(&lf));
    SetBkMode(mem, TRANSPARENT);
    const std::vector<std::string> lines = SplitLines(m_strText);
    std::vector<LONG> heights;
    int64_t h2 = 0, w2 = 0;
    for (const std::string& line : lines) {
      SIZE size{0, 0};
      GetTextExtentPoint32(mem, line.data(), static_cast<int>(std::min<size_t>(line.size(), 0x7FFFFFFF)), &size);
      // A line that measures no height, such as an empty one, borrows the height of sample letters
      // so that it still takes up a row.
      if (size.cy == 0) GetTextExtentPoint32(mem, "Mj", 2, &size);
      heights.push_back(size.cy);
      h2 += size.cy;
      w2 = std::max<int64_t>(w2, size.cx);
    }
    // Halving brings the doubled measurements back to page scale, with two spare pixels against
    // rounding. A doubled width of 201 gives 102, and the sample bitmap of 204 then holds the
    // whole line.
    const int64_t b = w2 / 2 + 2, d = h2 / 2 + 2;
    const bool fixedWidth = IsTextWidthFixed();
    const UINT align = GetTextAlignFlags();
    if (!fixedWidth) m_rect.right = docrect::Sat(m_rect.left + b);
    // The size is stored before the limit check and the buffers, so MeasureText gets its answer
    // even when the text is then not drawn.
    m_rect.bottom = docrect::Sat(m_rect.top + d);
    const RECT r = GetDrawRect();
    int64_t offset = 0;
    // Only the text's own block is drawn, so in a fixed box it must be moved by hand: with a box
    // of 100 and a block of 60, by 40 for right alignment and by 20 for centred.
    if (fixedWidth && align == TA_RIGHT) offset = int64_t(r.right) - r.left - b;
    if (fixedWidth && align == TA_CENTER) offset = (int64_t(r.right) - r.left - b) / 2;

    // The text is drawn at twice its size and each 2 x 2 block of samples averaged
    // over the page; a text too large for a picture of its own is not drawn.
    if (4 * b * d * 4 > doclimits::kMaxSmoothedTextBytes || 2 * b > platform::kMaxSurfaceSide ||
        2 * d > platform::kMaxSurfaceSide) {
      return;
    }
    // The check above has bounded the sides and the sample picture, which is 2b by 2d pixels of
    // four bytes, so narrowing to int loses nothing.
    const int B = static_cast<int>(b), D = static_cast<int>(d);
    const int x0 = docrect::Sat(r.left + offset), y0 = r.top;
    try {
      CDIBSection page, result, samples;
      // The background has to be captured before anything is drawn, since the blend below mixes
      // the text colour with it.
      page.CaptureFromDC(hdc, x0, y0, B, D);
      result.Create(B, D);
      // The bitmap is made compatible with hdc, not with mem: a new memory DC holds a one-pixel
      // monochrome bitmap, and a match for that would be monochrome too.
      HBITMAP bitmap = CreateCompatibleBitmap(hdc, 2 * B, 2 * D);
      if (!bitmap) {
        return;
      }
      HBITMAP old = SelectObject(mem, bitmap);
      // The samples are black on white whatever the text colour. They only tell text from
      // background; the real colour comes in at the blend.
      PatBlt(mem, 0, 0, 2 * B, 2 * D, WHITENESS);
      SetTextColor(mem, 0x000000);
      SetTextAlign(mem, align);
      const int x = align == TA_CENTER ? B : align == TA_RIGHT ? 2 * B : 0;
      for (size_t i = 0; i < lines.size(); ++i)
        TextOut(mem, x, docrect::Sat(int64_t(i) * heights[i]), lines[i].data(),
                static_cast<int>(std::min<size_t>(lines[i].size(), 0x7FFFFFFF)));
      // The bitmap must leave the DC before its pixels are read, because GDI does not allow
      // reading the bits of a bitmap that is still selected, and deleting it would fail as well.
      SelectObject(mem, old);
      const BOOL read = samples.CaptureFromBitmap(bitmap, hdc);
      DeleteObject(bitmap);
      // The loops below index the buffers by B and D alone, so a capture of any other size would
      // send them past the end of a row or buffer.
      if (!read || samples.GetWidth() != 2 * B || samples.GetHeight() != 2 * D || page.GetWidth() != B ||
          page.GetHeight() != D) {
        return;
      }
      // The bytes are in blue, green, red order to match the pixels of the DIB sections.
      const BYTE text[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
      // Rows of the buffers lie bottom-up: picture row y is memory row (height - 1 - y).
      auto row = [](const CDIBSection& s, int y) { return s.GetBits() + size_t(s.GetHeight() - 1 - y) * s.GetWidth() * 4; };
      for (int y = 0; y < D; ++y) {
        const BYTE* under = row(page, y);
        BYTE* out = result.GetBits() + size_t(D - 1 - y) * B * 4;
        const BYTE* s0 = row(samples, 2 * y);
        const BYTE* s1 = row(samples, 2 * y + 1);
        for (int xx = 0; xx < B; ++xx) {
          // One page pixel covers two samples in each of two rows. Samples are four bytes wide, so
          // pixel xx starts at byte 8 * xx and its right-hand neighbour lies four bytes on.
          const BYTE* quad[4] = {s0 + 8 * xx, s0 + 8 * xx + 4, s1 + 8 * xx, s1 + 8 * xx + 4};
          int sum[3] = {0, 0, 0};
          for (const BYTE* q : quad) {
            // A sample counts as text once any channel drops below 251, so near-white values still
            // pass for background.
            const bool isText = q[0] < 251 || q[1] < 251 || q[2] < 251;
            for (int c = 0; c < 3; ++c) sum[c] += isText ? text[c] : under[4 * xx + c];
          }
          // The share of text samples sets the blend: black text covering three of the four
          // samples over a white page gives 255 / 4, which is 63.
          for (int c = 0; c < 3; ++c) out[4 * xx + c] = static_cast<BYTE>(sum[c] / 4);
        }
      }
      // The page is touched only here, once the block is complete, so a failure before this point
      // leaves it unchanged.
      result.Draw(hdc, x0, y0);
    } catch (const std::bad_alloc&) {
      // No memory for the buffers: the text is not drawn this time.
    }
  }();
  DeleteDC(mem);
}

void CPageObject::DrawRectangle(HDC hdc) {
  const RECT r = GetDrawRect();
  platform::FillSolidRect(hdc, &r, m_clr1);
  const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
  const FrameStyle frame = GetFrameStyle();
  if (frame == FRAME_FLAT) {
    Selected<HPEN> pen(hdc, Pen(m_clr2));
    MoveToEx(hdc, l, t, nullptr);
    LineTo(hdc, rr, t);
    LineTo(hdc, rr, b);
    LineTo(hdc, l, b);
    // Going back to the start closes the outline: each LineTo leaves out its end pixel, and the
    // next one paints it.
    LineTo(hdc, l, t);
    return;
  }
  if (frame == FRAME_NONE) return;
  const bool raised = frame == FRAME_RAISED;
  // The first pair colours the inner edge, upper-left then lower-right, and the second pair the
  // outer edge. Sunken reverses the light and dark sides of raised.
  const COLORREF a = raised ? 0xE0E0E0 : 0x404040, bb = raised ? 0x808080 : 0xE0E0E0;
  const COLORREF c = raised ? 0xFFFFFF : 0x808080, d = raised ? 0x404040 : 0xFFFFFF;
  const int il = l + 1, it = t + 1, ir = rr - 1, ib = b - 1;
  // The whole frame is one path. The current position belongs to the DC, not to the pen, so each
  // block carries on where the last one stopped, and reordering the blocks would draw stray
  // diagonals.
  MoveToEx(hdc, il, ib, nullptr);
  {
    Selected<HPEN> pen(hdc, Pen(a));
    LineTo(hdc, il, it);
    LineTo(hdc, ir, it);
  }
  {
    Selected<HPEN> pen(hdc, Pen(bb));
    LineTo(hdc, ir, ib);
    // This runs to l instead of il, so that the outer edge can start upwards from the left column.
    LineTo(hdc, l, ib);
  }
  {
    Selected<HPEN> pen(hdc, Pen(c));
    LineTo(hdc, l, t);
    LineTo(hdc, rr, t);
  }
  Selected<HPEN> pen(hdc, Pen(d));
  LineTo(hdc, rr, b);
  LineTo(hdc, l, b);
}

void CPageObject::DrawShape(HDC hdc) {
  const RECT r = GetDrawRect();
  Selected<HBRUSH> brush(hdc, CreateSolidBrush(m_clr1));
  const FrameStyle frame = GetFrameStyle();
  if (frame != FRAME_RAISED && frame != FRAME_SUNKEN) {
    // Without a frame the pen takes the fill colour, so the ellipse shows no outline.
    Selected<HPEN> pen(hdc, Pen(frame == FRAME_FLAT ? m_clr2 : m_clr1));
    Ellipse(hdc, r.left, r.top, r.right, r.bottom);
    return;
  }
  const bool raised = frame == FRAME_RAISED;
  const COLORREF outerUpper = raised ? 0xFFFFFF : 0x808080, innerUpper = raised ? 0xE0E0E0 : 0x404040;
  const COLORREF outerLower = raised ? 0x404040 : 0xFFFFFF, innerLower = raised ? 0x808080 : 0xE0E0E0;
  // The complete ellipse is drawn in the upper-left colours first; the lower-right half is then
  // painted over it under a clip.
  ShapeHalf(hdc, r, outerUpper, innerUpper, brush.Get());

  // The lower-right half: the triangle below the diagonal from bottom-left to top-right.
  docgdi::SavedDC saved(hdc);
  POINT triangle[3] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
  // Clip regions are in device units while Ellipse takes logical ones, so the corners must be
  // converted or the halves part in the wrong place under a shifted or scaled DC.
  LPtoDP(hdc, triangle, 3);
  HRGN half = CreatePolygonRgn(triangle, 3, ALTERNATE);
  if (half) {
    // RGN_AND keeps the clip already set on the DC. GDI works from a copy of the region, so the
    // handle can be deleted straight away.
    ExtSelectClipRgn(hdc, half, RGN_AND);
    DeleteObject(half);
    ShapeHalf(hdc, r, outerLower, innerLower, brush.Get());
  }
}

void CPageObject::DrawLine(HDC hdc) {
  const RECT r = GetDrawRect();
  Selected<HPEN> pen(hdc, Pen(m_clr1));
  // Non-zero picks the diagonal rising from bottom-left to top-right, zero the one falling from
  // top-left.
  if (m_nParam2 != 0)
    Segment(hdc, r.left, r.bottom - 1, r.right - 1, r.top);
  else
    Segment(hdc, r.left, r.top, r.right - 1, r.bottom - 1);
}

void CPageObject::DrawPolygon(HDC hdc) {
  if (m_ptsPolygon.empty()) return;
  const RECT r = GetDrawRect();
  const COLORREF outline = m_nParam1 == 3 ? m_clr1 : (m_nParam1 == 1 || m_nParam1 == 2) ? 0xFFFFFF : m_clr2;
  std::vector<POINT> pts(m_ptsPolygon);
  // The stored points are relative to the object's top-left corner, as HitTestPolygon also
  // expects, so only this copy is moved.
  for (POINT& p : pts) p = POINT{docrect::Sat(int64_t(p.x) + r.left), docrect::Sat(int64_t(p.y) + r.top)};
  Selected<HPEN> pen(hdc, Pen(outline));
  Selected<HBRUSH> brush(hdc, CreateSolidBrush(m_clr1));
  // Where the outline crosses itself, areas enclosed an even number of times stay empty.
  // HitTestPolygon uses the same mode, so such holes do not react to a click either.
  const int oldFill = SetPolyFillMode(hdc, ALTERNATE);
  Polygon(hdc, pts.data(), static_cast<int>(std::min<size_t>(pts.size(), 0x7FFFFFFF)));
  SetPolyFillMode(hdc, oldFill);
}

void CPageObject::DrawMetafile(HDC hdc) {
  RECT r = GetDrawRect();
  // Mirroring is asked for by swapping edges: 1 swaps top and bottom, 2 left and right, 3 both.
  // The rectangle must therefore reach the metafile without being normalised.
  if (m_nParam2 == 1 || m_nParam2 == 3) std::swap(r.top, r.bottom);
  if (m_nParam2 == 2 || m_nParam2 == 3) std::swap(r.left, r.right);
  if (m_pMetafile) m_pMetafile->Draw(hdc, r, 0);
}

void CPageObject::DrawPushButton(HDC hdc) {
  const RECT own = GetDrawRect();
  // The button is a pixel smaller all round, which leaves room for the black frame drawn along the
  // outer rectangle when it is active.
  const RECT button = docrect::Inflated(own, -1);
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  LOGFONT lf = m_logFont;
  // Zero means the built-in font below; any other value keeps the object's own.
  if (m_nParam1 == 0) {
    lf = LOGFONT{};
    lf.lfHeight = 10;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = 32;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
  }
  Selected<HFONT> font(hdc, CreateFontIndirect(&lf));
  const bool active = m_nMouseState == 1 || m_nMouseState == 2;
  const int length = static_cast<int>(std::min<size_t>(m_strText.size(), 0x7FFFFFFF));

  if (m_nParam2 == 1) {
    // This style has no frame: the background is filled only while active, and the caption starts
    // 10 pixels in from the left.
    if (active) platform::FillSolidRect(hdc, &button, m_clr3);
    SetTextColor(hdc, active ? m_clr4 : m_clr2);
    RECT caption{button.left + 10, button.top, button.right, button.bottom};
    ::DrawText(hdc, m_strText.data(), length, &caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SetBkMode(hdc, oldMode);
    return;
  }

  RECT frame = button;
  const bool pressed = m_nMouseState == 2;
  DrawFrameControl(hdc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  const RECT face{button.left + GetSystemMetrics(SM_CXEDGE), button.top + GetSystemMetrics(SM_CYEDGE),
                  button.right - GetSystemMetrics(SM_CXEDGE), button.bottom - GetSystemMetrics(SM_CYEDGE)};
  // The fill stays inside the system's edge width, so the 3-D border just drawn remains visible.
  platform::FillSolidRect(hdc, &face, m_clr1);
  RECT caption = button;
  if (active) {
    const RECT focus = docrect::Inflated(button, -3);
    // DrawFocusRect inverts pixels, so a second call on the same spot would erase it. The fill of
    // the face just before gives it a fresh ground each time.
    DrawFocusRect(hdc, &focus);
    FrameRect(hdc, &own, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (pressed) caption = docrect::Offset(caption, 1, 1);
  }
  SetTextColor(hdc, m_clr2);
  ::DrawText(hdc, m_strText.data(), length, &caption, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SetBkMode(hdc, oldMode);
}

void CPageObject::DrawVideoFrame(HDC hdc) {
  if (!m_images[0].HasBuffer()) return;
  // While the video shows pictures of its own, the still stays under its window.
  if (m_pVideoWnd && !m_pVideoWnd->ShowsStill()) return;
  BlitImageAsSet(hdc);
}

void CPageObject::DrawScrollText(HDC hdc) {
  if (!m_pScrollText) {
    IObjectHelperFactory* factory = GetObjectHelperFactory();
    // With no factory, or no helper from it, nothing is drawn and the next draw tries again.
    if (!factory) return;
    m_pScrollText = factory->CreateScrollTextBox();
    if (!m_pScrollText) return;
    // The text is handed over only when the helper is created; a later change to m_strText does
    // not reach it through this method.
    m_pScrollText->SetText(m_strText);
  }
  Selected<HFONT> font(hdc, CreateFontIndirect(&m_logFont));
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  SetTextColor(hdc, m_clr1);
  const RECT r = GetDrawRect();
  const int alignment = m_nParam1 >= 1 && m_nParam1 <= 3 ? m_nParam1 : 0;
  m_pScrollText->Layout(alignment, r.left, r.top, r.right - r.left - 15, r.bottom - r.top);
  m_pScrollText->Draw(hdc, m_nParam2);
  SetBkMode(hdc, oldMode);
}

void CPageObject::DrawInputBox(HDC hdc) {
  if (!m_pTextField) {
    IObjectHelperFactory* factory = GetObjectHelperFactory();
    if (!factory) return;
    m_pTextField = factory->CreateTextField(m_strText);
    if (!m_pTextField) return;
  }
  // Colours, flags and kind are passed on at each draw, so changes to the object reach a field
  // that already exists.
  m_pTextField->SetColors(m_clr1, m_clr2);
  m_pTextField->SetFlags(m_nFlag1, m_nFlag2);
  m_pTextField->SetInputKind(m_nOption3);
  Selected<HFONT> font(hdc, CreateFontIndirect(&m_logFont));
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  std::string text = m_pTextField->GetText();
  // A space stands in for empty text so that the box still gets the height of a line.
  if (text.empty()) text = " ";
  SIZE size{0, 0};
  GetTextExtentPoint32(hdc, text.data(), static_cast<int>(std::min<size_t>(text.size(), 0x7FFFFFFF)), &size);
  // The height must be set before SetRect so that the field receives the new rectangle: a text
  // height of 16 puts the bottom 18 below the top.
  m_rect.bottom = docrect::Sat(int64_t(m_rect.top) + size.cy + 2);
  m_pTextField->SetRect(GetDrawRect());
  m_pTextField->Draw(hdc);
  // The width is taken from the field after it has drawn, and only when m_nFlag1 is zero;
  // otherwise the object keeps its own.
  if (m_nFlag1 == 0) m_rect.right = docrect::Sat(int64_t(m_rect.left) + m_pTextField->GetWidth());
  SetBkMode(hdc, oldMode);
}

void CPageObject::DrawEffect(HDC hdc) {
  const RECT r = GetDrawRect();
  if (!m_pEffect) {
    IObjectHelperFactory* factory = GetObjectHelperFactory();
    if (!factory) return;
    // The setup is read once, when the effect is created. Later changes to these fields do not
    // reach an existing effect from here.
    EffectSetup setup;
    setup.nWidth = std::min<LONG>(r.right - r.left, m_nOption3);
    setup.nHeight = std::min<LONG>(r.bottom - r.top, m_nOption4);
    setup.clr1 = m_clr1;
    setup.clr2 = m_clr2;
    setup.nValue = m_nParam4;
    // The effect keeps three more colours in the fields other kinds use for targets.
    const COLORREF triples[3] = {m_clr3, static_cast<COLORREF>(m_nHoverAction), static_cast<COLORREF>(m_nClickAction)};
    for (int i = 0; i < 3; ++i) {
      setup.triples[i][0] = GetRValue(triples[i]);
      setup.triples[i][1] = GetGValue(triples[i]);
      setup.triples[i][2] = GetBValue(triples[i]);
    }
    // The effect is given the address of this object's image slot, and null when that image is not
    // complete.
    setup.pSource = m_images[0].IsComplete() ? &m_images[0] : nullptr;
    setup.nType = m_nParam1;
    m_pEffect = factory->CreateEffect(setup);
    if (!m_pEffect) return;
  }
  m_pEffect->DrawFrame(hdc, r);
}

void CPageObject::DrawPlugin(HDC hdc) {
  if (!m_pPlugin) return;
  RECT r = GetDrawRect();
  if (!m_pPlugin->IsLoaded()) {
    const std::string message = "Can't find " + m_pPlugin->GetDllPath();
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, 0x000000);
    ::DrawText(hdc, message.data(), static_cast<int>(std::min<size_t>(message.size(), 0x7FFFFFFF)), &r,
               DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SetBkMode(hdc, oldMode);
    return;
  }
  m_pPlugin->Draw(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CPageObject::DrawAppPlaceholder(HDC hdc, int nOutline) {
  // Draw lets a hidden object through when forced, so the hidden flag is tested again here to keep
  // the placeholder out of such draws.
  if (m_bHidden || nOutline != 0) return;
  RECT r = GetDrawRect();
  platform::FillSolidRect(hdc, &r, GetSysColor(COLOR_BTNFACE));
  // Zero or less draws no border, 1 a raised one, and anything higher a pushed-in one.
  if (m_nOption3 > 0) DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (m_nOption3 == 1 ? 0 : DFCS_PUSHED));
  if (!m_nFlag2) return;
  const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  const int ix = m_nFlag3 ? GetSystemMetrics(SM_CXFRAME) : 2, iy = m_nFlag3 ? GetSystemMetrics(SM_CYFRAME) : 2;
  const RECT box{r.right - w - ix, r.bottom - h - iy, r.right, r.bottom};
  Draw3dRect(hdc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The second ring shares the top-left corner and ends a pixel earlier at the right and bottom,
  // which doubles only those two edges.
  const RECT inner{box.left, box.top, box.right - 1, box.bottom - 1};
  Draw3dRect(hdc, inner, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
}

void CPageObject::DrawGifFrame(HDC hdc) {
  if (!m_pGif || m_nParam1 <= 0) return;
  // The frame number must lie below m_nParam1. With five frames a value of 5 starts again at 0,
  // and the corrected number is stored in the object.
  if (m_nParam2 >= m_nParam1 || m_nParam2 < 0) m_nParam2 = 0;
  m_pGif->SetOption(m_nOption2);
  const RECT r = GetDrawRect();
  m_pGif->DrawFrame(hdc, m_nParam2, r.left, r.top, m_clr1, m_nFlag1 ? TRUE : FALSE);
}
