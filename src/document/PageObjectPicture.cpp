// Drawing the pictures of page objects: the picture kind and the video still (plain,
// with a key colour or blended over the page through an opacity and a mask), bitmap
// buttons in their three states, and grids of cells; with the grid's cell services.
//
// A picture is always drawn at its own size. Only the rows that the context's clip box
// shows are handed to the image library, so a small repaint costs in proportion to
// what it shows, not to the whole picture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/DIBSection.h"
#include "document/GdiScope.h"
#include "document/Limits.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "imaging/ImageLib.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// The rows [first, last) of a picture placed with its top at y that the clip box shows.
bool VisibleRows(HDC hdc, int x, int y, int width, int height, int& first, int& last) {
  RECT clip;
  // The clip box is in the same logical coordinates as x and y, so the two can be intersected
  // directly. Failure counts as nothing to draw.
  if (GetClipBox(hdc, &clip) == ERROR) return false;
  const RECT placed{docrect::Sat(x), docrect::Sat(y), docrect::Sat(int64_t(x) + width), docrect::Sat(int64_t(y) + height)};
  const RECT shown = docrect::Intersect(clip, placed);
  if (shown.top < y || shown.bottom - y > height) return false;  // beyond the coordinates drawing uses
  if (docrect::IsEmpty(shown)) return false;
  // The results are relative to the picture, not the page: a picture 100 rows high at y = -30
  // under a clip box from 0 to 50 gives first = 30 and last = 80.
  first = shown.top - y;
  last = shown.bottom - y;
  return true;
}

// A blend of a source over a destination whose pattern starts (patternX, patternY)
// pixels into the pattern's repetition: BlendImage with the destination cut out of a
// larger one.
void BlendArea(BYTE* pDst, int nDstWidth, int nDstHeight, const BYTE* pSrc, int nSrcWidth, int nSrcHeight,
               const BYTE* pPattern, int nPatternWidth, int nPatternHeight, int x, int y, int patternX,
               int patternY, double dOpacity, COLORREF crKey, BOOL bUseKey) {
  double opacity = dOpacity;
  if (!(opacity > 0.0)) opacity = 0.0;  // NaN too
  if (opacity > 1.0) opacity = 1.0;
  // A pattern without pixels is not used: the opacity alone weighs the source.
  const bool usePattern = pPattern && nPatternWidth > 0 && nPatternHeight > 0;
  // The overlap of source and destination is worked out in 64 bits, so x + nSrcWidth cannot
  // overflow. Without an overlap the end is not past the start, and the loops do not run.
  const int64_t c0 = std::max<int64_t>(0, x), c1 = std::min<int64_t>(int64_t(x) + nSrcWidth, nDstWidth);
  const int64_t r0 = std::max<int64_t>(0, y), r1 = std::min<int64_t>(int64_t(y) + nSrcHeight, nDstHeight);
  const BYTE kr = GetRValue(crKey), kg = GetGValue(crKey), kb = GetBValue(crKey);
  for (int64_t r = r0; r < r1; ++r) {
    // Both pictures are tightly packed, three bytes a pixel with no padding at the end of a row.
    // Subtracting x and y turns destination coordinates into source ones.
    BYTE* d = pDst + (static_cast<size_t>(r) * nDstWidth + static_cast<size_t>(c0)) * 3;
    const BYTE* s = pSrc + (static_cast<size_t>(r - y) * nSrcWidth + static_cast<size_t>(c0 - x)) * 3;
    const BYTE* patternRow = nullptr;
    // The remainder repeats a pattern smaller than the picture. patternX and patternY must not be
    // negative, or the index could fall before the pattern; the callers here pass zero or the
    // distance from the picture's corner to an area inside it.
    if (usePattern)
      patternRow = pPattern + static_cast<size_t>((r + patternY) % nPatternHeight) * nPatternWidth * 3;
    for (int64_t c = c0; c < c1; ++c, d += 3, s += 3) {
      // Only an exact match of all three bytes counts as the key colour; such a pixel leaves the
      // destination as it was.
      if (bUseKey && s[0] == kr && s[1] == kg && s[2] == kb) continue;
      double a = opacity;
      if (usePattern) {
        // Only the first byte of a pattern pixel is read, as a weight from 0 to 255. With opacity
        // 0.5, a byte of 255 gives 0.5, and a byte of 0 keeps the destination.
        a = opacity * patternRow[static_cast<size_t>((c + patternX) % nPatternWidth) * 3] / 255.0;
        if (a > 1.0) a = 1.0;
      }
      // The fraction is cut off, not rounded: a = 0.5 over 200 with a source of 101 gives 150.5,
      // stored as 150.
      for (int k = 0; k < 3; ++k) d[k] = static_cast<BYTE>(static_cast<int>((1.0 - a) * d[k] + a * s[k]));
    }
  }
}

// Copies the context's pixels under the rectangle into an RGB picture; false when it fails.
bool CapturePage(HDC hdc, const RECT& r, std::vector<BYTE>& out) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return false;
  HBITMAP bitmap = CreateCompatibleBitmap(hdc, w, h);
  if (!bitmap) {
    DeleteDC(mem);
    return false;
  }
  HBITMAP old = SelectObject(mem, bitmap);
  BitBlt(mem, 0, 0, w, h, hdc, r.left, r.top, SRCCOPY);
  // The bitmap is taken out of the memory context before it is read and deleted, because GDI does
  // not delete a bitmap that is still selected.
  SelectObject(mem, old);
  DeleteDC(mem);
  int pw = 0, ph = 0;
  HGLOBAL picture = BitmapToRgbImage(bitmap, &pw, &ph, nullptr);
  DeleteObject(bitmap);
  if (!picture) return false;
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(picture));
  // The size and the length of the block are checked before the copy, so that assign never reads
  // past its end, and the caller can rely on exactly w * h * 3 bytes. The global block belongs to
  // this function and is freed on either outcome.
  const bool ok = bits && pw == w && ph == h && GlobalSize(picture) >= size;
  if (ok) out.assign(bits, bits + size);
  GlobalUnlock(picture);
  GlobalFree(picture);
  return ok;
}

}  // namespace

// The second image is chosen only when it is complete; otherwise the first is returned, complete
// or not, so callers must still check it.
const ImageSlot& CPageObject::GetDisplayedImage() const {
  return m_nParam1 == 1 && m_images[1].IsComplete() ? m_images[1] : m_images[0];
}

void CPageObject::DrawSlot(HDC hdc, const ImageSlot& slot, int x, int y, COLORREF key, BOOL bUseKey) {
  if (!slot.IsComplete()) return;
  int first = 0, last = 0;
  if (!VisibleRows(hdc, x, y, slot.m_nWidth, slot.m_nHeight, first, last)) return;
  // Skipping rows by pointer works because they are contiguous. Columns are not trimmed: each row
  // goes out at full width and the context's clipping cuts the sides. The target y moves down by
  // the same number of rows, which keeps the picture in place.
  const BYTE* rows = slot.m_bits.data() + static_cast<size_t>(first) * slot.m_nWidth * 3;
  if (bUseKey)
    DrawRgbImageTransparent(hdc, rows, slot.m_nWidth, last - first, x, y + first, key);
  else
    DrawRgbImage(hdc, rows, slot.m_nWidth, last - first, x, y + first, slot.m_nWidth, last - first);
}

void CPageObject::DrawPicture(HDC hdc) {
  if (m_bOpaque) {
    RECT r = GetDrawRect();
    // Without m_bCopy the background also covers what the bounds add to the right and bottom of
    // m_rect. Only the difference is added, since r may be shifted from m_rect: bounds.right = 210
    // against m_rect.right = 200 widens r by 10.
    if (!m_bCopy) {
      const RECT bounds = GetBounds();
      r.right = docrect::Sat(int64_t(r.right) + bounds.right - m_rect.right);
      r.bottom = docrect::Sat(int64_t(r.bottom) + bounds.bottom - m_rect.bottom);
    }
    platform::FillSolidRect(hdc, &r, m_clrBackground);
  }
  BlitImageAsSet(hdc);
}

// The mask flag wins over the key colour flag, but the key is not lost: the blended path looks at
// m_nFlag1 again and leaves out key-coloured pixels itself.
void CPageObject::BlitImageAsSet(HDC hdc) {
  if (m_bUseMask)
    BlitImageBlended(hdc);
  else if (m_nFlag1)
    BlitImageKeyed(hdc);
  else
    BlitImage(hdc);
}

void CPageObject::BlitImage(HDC hdc) { BlitDisplayed(hdc, BlitMode::Plain); }
void CPageObject::BlitImageKeyed(HDC hdc) { BlitDisplayed(hdc, BlitMode::Keyed); }
void CPageObject::BlitImageBlended(HDC hdc) { BlitDisplayed(hdc, BlitMode::Blended); }

void CPageObject::BlitDisplayed(HDC hdc, BlitMode mode) {
  // The first image is required even when the second is the one displayed.
  if (!m_images[0].IsComplete()) return;
  const RECT r = GetDrawRect();
  if (!IsRectVisible(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top)) return;
  const ImageSlot& picture = GetDisplayedImage();
  docgdi::SavedDC saved(hdc);
  // The picture keeps its own size and may be shifted by m_ptView, so it can reach beyond the
  // object; this clip holds it inside. With r.left = 100 and m_ptView.x = -40 the picture starts
  // at 60 and its first 40 columns are cut off.
  IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
  const int x = docrect::Sat(int64_t(r.left) + m_ptView.x), y = docrect::Sat(int64_t(r.top) + m_ptView.y);
  if (mode != BlitMode::Blended) {
    DrawSlot(hdc, picture, x, y, m_clr1, mode == BlitMode::Keyed);
    return;
  }

  // Only the part of the picture that the clip box shows is taken from the page.
  RECT clip;
  if (GetClipBox(hdc, &clip) == ERROR) return;
  const RECT placed{x, y, docrect::Sat(int64_t(x) + picture.m_nWidth), docrect::Sat(int64_t(y) + picture.m_nHeight)};
  const RECT area = docrect::Intersect(clip, placed);
  // CapturePage needs a width and height above zero, which this check ensures.
  if (docrect::IsEmpty(area)) return;
  std::vector<BYTE> work;
  if (!CapturePage(hdc, area, work)) return;
  const int w = area.right - area.left, h = area.bottom - area.top;
  const ImageSlot& mask = m_images[2];
  if (mask.IsComplete()) {
    // The work buffer starts at the area's corner, so the picture's position in it is zero or
    // negative, and the mask gets the opposite offset. With x = 100 and area.left = 130 the
    // picture lies at -30 and buffer column 0 takes mask column 30. The mask thus stays fixed to
    // the picture's corner whichever part is repainted.
    BlendArea(work.data(), w, h, picture.m_bits.data(), picture.m_nWidth, picture.m_nHeight, mask.m_bits.data(),
              mask.m_nWidth, mask.m_nHeight, x - area.left, y - area.top, area.left - x, area.top - y, m_dOpacity,
              m_clr1, m_nFlag1);
  } else if (m_nFlag1) {
    BlendRgbImageKeyed(work.data(), w, h, picture.m_bits.data(), picture.m_nWidth, picture.m_nHeight,
                       x - area.left, y - area.top, m_dOpacity, m_clr1);
  } else {
    BlendRgbImage(work.data(), w, h, picture.m_bits.data(), picture.m_nWidth, picture.m_nHeight, x - area.left,
                  y - area.top, m_dOpacity);
  }
  DrawRgbImage(hdc, work.data(), w, h, area.left, area.top, w, h);
}

// Missing buffers, or one buffer given as both source and destination, return FALSE; empty sizes
// return TRUE because there is nothing to blend. The pattern may be null. Its repetition starts at
// the destination's corner, not at x and y, unlike the mask in BlitDisplayed.
BOOL CPageObject::BlendImage(BYTE* pDst, int nDstWidth, int nDstHeight, const BYTE* pSrc, int nSrcWidth,
                             int nSrcHeight, const BYTE* pPattern, int nPatternWidth, int nPatternHeight, int x,
                             int y, double dOpacity, COLORREF crKey, BOOL bUseKey) {
  if (!pDst || !pSrc || pDst == pSrc) return FALSE;
  if (nDstWidth <= 0 || nDstHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0) return TRUE;
  BlendArea(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight, pPattern, nPatternWidth, nPatternHeight, x, y,
            0, 0, dOpacity, crKey, bUseKey);
  return TRUE;
}

// The alpha button is tried first, then the framed button of m_nOption1, which draws every state
// from the first image, and last the button with one image per state.
void CPageObject::DrawBitmapButton(HDC hdc) {
  const RECT r = GetDrawRect();
  const int L = r.left, T = r.top;
  const ImageSlot& normal = m_images[0];

  if (IsAlphaButton()) {
    if (!normal.IsComplete() || !IsRectVisible(hdc, L, T, normal.m_nWidth, normal.m_nHeight)) return;
    CDIBSection buffer;
    buffer.DrawAlphaButton(hdc, L, T, normal.m_bits.data(), normal.m_nWidth, normal.m_nHeight, m_nMouseState);
    return;
  }

  if (m_nOption1) {
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    const int w0 = normal.IsComplete() ? normal.m_nWidth : 0, h0 = normal.IsComplete() ? normal.m_nHeight : 0;
    // The frame is sized from the image, not from m_rect: a 40 by 20 image with 2-pixel edges
    // makes a 44 by 24 button. An incomplete image leaves just the edges.
    RECT button{L, T, L + w0 + 2 * ex, T + h0 + 2 * ey};
    int px = L + ex, py = T + ey;
    const bool pressed = m_nMouseState == 2, hovered = m_nMouseState == 1;
    DrawFrameControl(hdc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    if (pressed || hovered) {
      const RECT outside = docrect::Inflated(button, 1);
      FrameRect(hdc, &outside, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    if (pressed) {
      ++px;
      ++py;
    }
    DrawSlot(hdc, normal, px, py, 0, FALSE);
    if (pressed || hovered) {
      SetTextColor(hdc, 0x000000);
      // The focus rectangle comes after the picture because DrawFocusRect combines with the pixels
      // already there by XOR; drawn earlier, it would be covered.
      const RECT focus = docrect::Inflated(button, -3);
      DrawFocusRect(hdc, &focus);
    }
    return;
  }

  // Each state has its own image, key colour and key flag. An incomplete hover or pressed image
  // draws nothing, as DrawSlot returns early and the normal image does not step in.
  switch (m_nMouseState) {
    case 1:
      DrawSlot(hdc, m_images[1], docrect::Sat(int64_t(L) + m_ptHoverOffset.x), docrect::Sat(int64_t(T) + m_ptHoverOffset.y),
               m_clr2, m_nFlag2);
      break;
    case 2:
      DrawSlot(hdc, m_images[2], docrect::Sat(int64_t(L) + m_ptPressedOffset.x),
               docrect::Sat(int64_t(T) + m_ptPressedOffset.y), m_clr3, m_nFlag3);
      break;
    default:
      DrawSlot(hdc, normal, L, T, m_clr1, m_nFlag1);
      break;
  }
}

// Cells are made on first use. If InitGridCells refuses the size, the array stays empty and the
// next call tries again.
void CPageObject::EnsureGridCells() {
  if (m_gridCells.empty()) InitGridCells(m_nParam1, m_nParam2);
}

void CPageObject::InitGridCells(int nColumns, int nRows) {
  // Array and dimensions are reset together before the check, so a refused size leaves 0 by 0 and
  // m_gridCells always matches columns times rows here.
  m_gridCells.clear();
  m_nGridColumns = m_nGridRows = 0;
  // A grid of no cells, or of more than the limit, has none: never a short array.
  if (nColumns <= 0 || nRows <= 0 || int64_t(nColumns) * nRows > doclimits::kMaxGridCells) return;
  m_gridCells.assign(static_cast<size_t>(nColumns) * static_cast<size_t>(nRows), static_cast<BYTE>(m_nParam4));
  m_nGridColumns = nColumns;
  m_nGridRows = nRows;
}

// Columns and rows count from 1, and 0 means all of them: column 0 with row 2 fills the second
// row, and 0 with 0 fills the grid. Only the low byte of the value is kept, so 300 is stored as
// 44.
void CPageObject::SetGridCell(int nColumn, int nRow, int nValue) {
  EnsureGridCells();
  if (m_gridCells.empty()) return;
  if (nColumn < 0 || nColumn > m_nGridColumns || nRow < 0 || nRow > m_nGridRows) return;
  const BYTE value = static_cast<BYTE>(nValue);
  for (int row = 1; row <= m_nGridRows; ++row) {
    if (nRow != 0 && row != nRow) continue;
    for (int column = 1; column <= m_nGridColumns; ++column) {
      if (nColumn != 0 && column != nColumn) continue;
      m_gridCells[static_cast<size_t>(row - 1) * m_nGridColumns + (column - 1)] = value;
    }
  }
}

int CPageObject::GetGridCell(int nColumn, int nRow) {
  EnsureGridCells();
  // Zero is no wildcard here. A grid without cells has zero columns, so it ends here too; -1
  // cannot be mistaken for a cell, which holds 0 to 255.
  if (nColumn < 1 || nColumn > m_nGridColumns || nRow < 1 || nRow > m_nGridRows) return -1;
  return m_gridCells[static_cast<size_t>(nRow - 1) * m_nGridColumns + (nColumn - 1)];
}

POINT CPageObject::GridCellFromPoint(int x, int y) {
  const int w0 = m_images[0].m_nWidth, h0 = m_images[0].m_nHeight;
  // Cells are as large as the first image. With m_rect.left = 100, no draw offset and a width of
  // 20, x = 145 gives 45 / 20 + 1 = 3. A zero size gives 0, which becomes -1 below; each axis is
  // judged on its own.
  const int64_t column = w0 != 0 ? (int64_t(x) + m_ptDrawOffset.x - m_rect.left) / w0 + 1 : 0;
  const int64_t row = h0 != 0 ? (int64_t(y) + m_ptDrawOffset.y - m_rect.top) / h0 + 1 : 0;
  POINT cell;
  cell.x = column >= 1 && column <= m_nParam1 ? static_cast<LONG>(column) : -1;
  cell.y = row >= 1 && row <= m_nParam2 ? static_cast<LONG>(row) : -1;
  return cell;
}

void CPageObject::DrawGrid(HDC hdc) {
  EnsureGridCells();
  const RECT r = GetDrawRect();
  const int w0 = m_images[0].m_nWidth, h0 = m_images[0].m_nHeight;
  for (int row = 0; row < m_nGridRows; ++row) {
    for (int column = 0; column < m_nGridColumns; ++column) {
      // The first image sets the spacing for all three images, so a larger second or third image
      // reaches into neighbouring cells, and cells drawn later cover it.
      const int64_t x = r.left + int64_t(column) * w0, y = r.top + int64_t(row) * h0;
      if (x > doclimits::kMaxCoord || y > doclimits::kMaxCoord) continue;  // off every page
      switch (m_gridCells[static_cast<size_t>(row) * m_nGridColumns + column]) {
        case 1: DrawSlot(hdc, m_images[0], int(x), int(y), m_clr1, m_nFlag1); break;
        case 2: DrawSlot(hdc, m_images[1], int(x), int(y), m_clr2, m_nFlag2); break;
        case 3: DrawSlot(hdc, m_images[2], int(x), int(y), m_clr3, m_nFlag3); break;
        default: break;
      }
    }
  }
}

