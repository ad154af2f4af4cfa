/*
 * Holds the text, caret and selection of a single-line input field, edits them and draws them.
 * Turning a mouse position into a character position needs a device context, so the mouse handlers
 * only store pixel offsets, 0 meaning none, and the next Draw with the focus resolves them. A
 * selection runs between the caret and the selection end, which is -1 without one and may lie
 * before the caret during a drag. Draw also changes state: it widens the rectangle to the text, or
 * cuts the text to a fixed rectangle.
 */
#include "media/TextField.h"

#include "platform/win32/Keys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

int Length(const std::string& s) { return static_cast<int>(std::min<size_t>(s.size(), INT_MAX)); }

SIZE Extent(HDC hdc, const char* text, int count) {
  SIZE size{0, 0};
  GetTextExtentPoint32(hdc, text, count, &size);
  return size;
}

int Sat(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// How many prefixes of length 1 .. length − 1 are narrower than limit. Prefix widths
// grow with the length, so the count is where they stop being narrower.
int PrefixesBelow(HDC hdc, const std::string& text, int64_t limit) {
  int lo = 0;
  int hi = std::max(0, Length(text) - 1);
  while (lo < hi) {
    // Rounding up matters: with hi one above lo, rounding down would give lo again and never end.
    // With five characters of 8 pixels and limit 20, the search tries 2 (16, narrower) and 3 (24,
    // not narrower) and returns 2.
    const int mid = lo + (hi - lo + 1) / 2;
    if (Extent(hdc, text.data(), mid).cx < limit)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

}  // namespace

void CTextField::Draw(HDC hdc) {
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  m_nLineHeight = Extent(hdc, "Myj^", 4).cy + 2;
  const SIZE m = Extent(hdc, "M", 1);
  int64_t textWidth = Extent(hdc, m_strText.data(), Length(m_strText)).cx;
  if (!m_bFixedWidth) {
    m_rect.right = Sat(int64_t(m_rect.left) + textWidth + m.cx);
  } else if (int64_t(m_rect.right) - m_rect.left < textWidth) {
    // The text is cut for good to what fits, at most one character shorter.
    const int64_t width = int64_t(m_rect.right) - m_rect.left;
    int lo = 0;
    // The whole text is already known to be too wide, so the search starts one character below it.
    int hi = std::max(0, Length(m_strText) - 1);
    while (lo < hi) {
      const int mid = lo + (hi - lo + 1) / 2;
      if (Extent(hdc, m_strText.data(), mid).cx <= width)
        lo = mid;
      else
        hi = mid - 1;
    }
    m_strText.resize(static_cast<size_t>(lo));
    m_nCaret = lo;
    // Measured again because the pending mouse offsets below are compared with this width.
    textWidth = Extent(hdc, m_strText.data(), Length(m_strText)).cx;
  }
  m_rect.bottom = Sat(int64_t(m_rect.top) + m.cy + 3);

  SetTextColor(hdc, m_clrText);
  SetBkMode(hdc, TRANSPARENT);
  if (m_bFillBack) platform::FillSolidRect(hdc, &m_rect, m_clrBack);
  ExtTextOut(hdc, m_rect.left, m_rect.top, ETO_CLIPPED, &m_rect, m_strText.data(), static_cast<UINT>(Length(m_strText)),
             nullptr);
  if (!m_bFocus) return;

  const int length = Length(m_strText);
  // PrefixesBelow never returns the full length, so offsets near or past the text's end are
  // handled apart. Adding half a "t" rounds to the nearer gap: with 8-pixel characters, offset 11
  // becomes 15 and gives caret 1, while 13 becomes 17 and gives 2.
  if (m_nPendingCaretX != 0) {
    if (m_nPendingCaretX > textWidth - 2)
      m_nCaret = length;
    else
      m_nCaret = PrefixesBelow(hdc, m_strText, int64_t(m_nPendingCaretX) + Extent(hdc, "t", 1).cx / 2);
    m_nPendingCaretX = 0;
  }
  if (m_nPendingSelX != 0) {
    if (m_nPendingSelX > textWidth - 2)
      m_nSelEnd = length;
    else
      m_nSelEnd = PrefixesBelow(hdc, m_strText, m_nPendingSelX);
    m_nPendingSelX = 0;
  }
  m_nCaret = std::clamp(m_nCaret, 0, length);
  if (m_nSelEnd == m_nCaret) m_nSelEnd = -1;
  m_nSelEnd = std::min(m_nSelEnd, length);

  const int caretX = Sat(int64_t(m_rect.left) + Extent(hdc, m_strText.data(), m_nCaret).cx);
  const int height = Sat(int64_t(m_rect.bottom) - m_rect.top);
  if (m_nSelEnd < 0) {
    // PATINVERT inverts what is already there, so caret and selection must be drawn after the
    // text.
    PatBlt(hdc, caretX, m_rect.top, 1, height, PATINVERT);
  } else {
    const int endX = Sat(int64_t(m_rect.left) + Extent(hdc, m_strText.data(), m_nSelEnd).cx);
    const int left = std::min(caretX, endX);
    const int width = std::max(1, std::abs(endX - caretX));
    PatBlt(hdc, left, m_rect.top, width, height, PATINVERT);
  }
}

bool CTextField::HitTest(int x, int y) const {
  return x >= m_rect.left && x <= m_rect.right && y >= m_rect.top && y <= m_rect.bottom;
}

void CTextField::OnLButtonDown(int x, int y) {
  m_ptPress = POINT{x, y};
  if (HitTest(x, y)) {
    m_nCaret = 0;
    m_nSelEnd = -1;
    // An offset of 0 counts as nothing pending, which still works because the caret was just set
    // to 0.
    m_nPendingCaretX = Sat(int64_t(x) - m_rect.left);
    m_nPendingSelX = 0;
    m_bFocus = true;
    m_bSelecting = true;
  } else {
    m_bSelecting = false;
    m_bFocus = false;
  }
}

void CTextField::OnMouseMove(int x, int) {
  if (!m_bSelecting || !m_bFocus) return;
  // At least 1, because 0 would mean no pending offset; a drag beyond the left edge thus still
  // selects back to the start.
  m_nPendingSelX = std::max(1, Sat(int64_t(x) - m_rect.left));
}

void CTextField::OnLButtonUp(int x, int) {
  // A horizontal move of less than 2 pixels counts as a click and leaves no selection.
  if (std::abs(int64_t(x) - m_ptPress.x) < 2) {
    m_nSelEnd = -1;
    m_nPendingSelX = 0;
  }
  NormalizeSelection();
  m_bSelecting = false;
}

void CTextField::KillFocus() {
  m_bSelecting = false;
  m_bFocus = false;
}

void CTextField::SelectAll() {
  m_nCaret = 0;
  m_nSelEnd = Length(m_strText);
  m_nPendingSelX = std::max(1, Sat(int64_t(m_rect.right) - m_rect.left));
  // With the press position at -1, a button release at x 1 or more counts as a drag, so
  // OnLButtonUp keeps the selection.
  m_ptPress.x = -1;
}

// Puts the caret at the lower end, which DeleteRange needs: caret 5 with end 2 becomes caret 2
// with end 5.
void CTextField::NormalizeSelection() {
  if (m_nSelEnd < 0) return;
  if (m_nSelEnd < m_nCaret) std::swap(m_nSelEnd, m_nCaret);
  if (m_nSelEnd == m_nCaret) m_nSelEnd = -1;
}

void CTextField::DeleteRange(int from, int to) {
  const int length = Length(m_strText);
  from = std::clamp(from, 0, length);
  to = std::clamp(to, from, length);
  m_strText.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

bool CTextField::Char(UINT ch) {
  m_bSelecting = false;
  // A field that grows with its text takes no more characters once its right edge is within 10
  // pixels of the client width.
  if (!m_bFixedWidth && int64_t(m_rect.right) > int64_t(m_nClientWidth) - 10) return false;
  if (!m_bFocus) return false;
  NormalizeSelection();
  const bool digit = ch >= '0' && ch <= '9';
  // The filter looks at single characters, not at the number as a whole, so "1-2" passes kind 1.
  if (m_nInputKind == 1 && !(digit || ch == '-')) return false;
  if (m_nInputKind == 2 && !(digit || ch == '-' || ch == '.' || ch == 'e')) return false;
  // Control characters are taken without being inserted, and so is 255; only
  // single-byte characters exist in the field's text.
  if (ch < 32 || ch >= 255) return true;
  if (m_nSelEnd >= 0) {
    DeleteRange(m_nCaret, m_nSelEnd);
    m_nSelEnd = -1;
  }
  m_nCaret = std::clamp(m_nCaret, 0, Length(m_strText));
  if (m_strText.size() >= size_t(INT_MAX)) return false;
  m_strText.insert(static_cast<size_t>(m_nCaret), 1, static_cast<char>(ch));
  ++m_nCaret;
  return true;
}

bool CTextField::KeyDown(UINT key) {
  m_bSelecting = false;
  if (!m_bFocus) return false;
  NormalizeSelection();
  const int length = Length(m_strText);
  m_nCaret = std::clamp(m_nCaret, 0, length);
  switch (key) {
    case VK_BACK:
      if (m_nSelEnd >= 0) {
        DeleteRange(m_nCaret, m_nSelEnd);
        m_nSelEnd = -1;
      } else if (m_nCaret > 0) {
        DeleteRange(m_nCaret - 1, m_nCaret);
        --m_nCaret;
      }
      break;
    case VK_DELETE:
      if (m_nSelEnd >= 0) {
        DeleteRange(m_nCaret, m_nSelEnd);
        m_nSelEnd = -1;
      } else {
        // At the end of the text DeleteRange clamps both bounds to the length and removes nothing.
        DeleteRange(m_nCaret, m_nCaret + 1);
      }
      break;
    case VK_HOME:
      m_nCaret = 0;
      m_nSelEnd = -1;
      break;
    case VK_END:
      m_nCaret = length;
      m_nSelEnd = -1;
      break;
    case VK_LEFT:
      m_nCaret = std::max(0, m_nCaret - 1);
      m_nSelEnd = -1;
      break;
    case VK_RIGHT:
      m_nCaret = std::min(length, m_nCaret + 1);
      m_nSelEnd = -1;
      break;
    default:
      break;
  }
  return true;
}
