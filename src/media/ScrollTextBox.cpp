/*
 * Breaks text into lines that fit a box and draws one page of them, with a 15-pixel scroll column
 * at the right when they exceed it. SetText cuts the text into words. Wrapping needs a device
 * context, so Draw does it, and only while the line list is empty; SetText and a changed width or
 * height empty the list for that reason. The mouse and paging methods move the first line and
 * leave the final range check to Draw. In turn they rely on the page size, line total and thumb
 * rectangle that the last Draw stored.
 */
#include "media/ScrollTextBox.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The width of count characters of text from start, in the selected font. Counts
// beyond an int are measured as the most an int holds.
long long Width(HDC hdc, const std::string& text, size_t start, size_t count) {
  SIZE size{0, 0};
  GetTextExtentPoint32(hdc, text.data() + start, static_cast<int>(std::min<size_t>(count, INT_MAX)), &size);
  return size.cx;
}

// The longest prefix of text from start, of at most limit characters, whose width is
// within maxWidth. The probe grows by doubling before it halves, so a piece of n
// characters costs about n log n characters measured whatever the rest's length.
size_t FittingPrefix(HDC hdc, const std::string& text, size_t start, size_t limit, long long maxWidth) {
  // The first good characters are known to fit, and bad characters are known or taken not to. With
  // limit 10 and six characters fitting, probes 1, 2 and 4 fit and 8 fails; halving then tries 6
  // and 7 and returns 6. A limit of 0 returns 0.
  size_t good = 0;
  size_t probe = 1;
  size_t bad = limit + 1;
  while (probe <= limit) {
    if (Width(hdc, text, start, probe) <= maxWidth) {
      good = probe;
      // Without this return the probe would stay at limit and the loop would never end.
      if (probe == limit) return good;
      probe = std::min(limit, probe * 2);
    } else {
      bad = probe;
      break;
    }
  }
  while (bad - good > 1) {
    const size_t mid = good + (bad - good) / 2;
    if (Width(hdc, text, start, mid) <= maxWidth)
      good = mid;
    else
      bad = mid;
  }
  return good;
}

int Clamp16(int v) { return std::clamp(v, 0, 65535); }

}  // namespace

void CScrollTextBox::SetText(const std::string& text) {
  m_strText = text;
  m_words.clear();
  m_lines.clear();
  // Tabs and carriage returns become a blank; of a run of blanks the first stays; the
  // blanks after a tab, carriage return or line feed go.
  std::string norm;
  norm.reserve(text.size());
  bool afterBlank = false;
  bool afterBreak = false;
  // For example, "a", blank, tab, blank, "b", line feed, blank, "c" becomes "a b", line feed, "c",
  // and is then cut into the two words "a " and "b", line feed, "c".
  for (char c : text) {
    if (c == '\t' || c == '\r') {
      if (!afterBlank) norm += ' ';
      afterBlank = true;
      afterBreak = true;
    } else if (c == '\n') {
      norm += '\n';
      afterBlank = false;
      afterBreak = true;
    } else if (c == ' ') {
      if (!afterBlank && !afterBreak) norm += ' ';
      afterBlank = true;
    } else {
      norm += c;
      afterBlank = false;
      afterBreak = false;
    }
  }
  // Each word keeps its trailing blank; line feeds stay inside the words.
  size_t start = 0;
  for (size_t i = 0; i < norm.size(); ++i) {
    if (norm[i] != ' ') continue;
    m_words.push_back(norm.substr(start, i + 1 - start));
    start = i + 1;
  }
  if (start < norm.size()) m_words.push_back(norm.substr(start));
}

void CScrollTextBox::Layout(int alignment, int x, int y, int width, int height) {
  SetAlignment(alignment);
  SetOrigin(x, y);
  SetWidth(width);
  SetHeight(height);
}

void CScrollTextBox::SetWidth(int w) {
  // The clamped value is compared, so asking again for a width beyond 65535 keeps the existing
  // lines.
  w = Clamp16(w);
  if (w != m_nWidth) m_lines.clear();
  m_nWidth = w;
}

void CScrollTextBox::SetHeight(int h) {
  h = Clamp16(h);
  if (h != m_nHeight) m_lines.clear();
  m_nHeight = h;
}

// Alignment 1 centres, 2 sets right and any other code sets left. With origin 10, box width 100
// and line width 40 the results are 42, 68 and 12.
int CScrollTextBox::LineX(int lineWidth) const {
  const int64_t ox = m_ptOrigin.x;
  int64_t x;
  if (m_nAlign == 1)
    x = (int64_t(m_nWidth) - lineWidth) / 2 + ox + 2;
  else if (m_nAlign == 2)
    x = ox + m_nWidth - lineWidth - 2;
  else
    x = ox + 2;
  return static_cast<int>(std::clamp<int64_t>(x, INT_MIN, INT_MAX));
}

void CScrollTextBox::PageUp() { m_nFirstLine = std::max(0, m_nFirstLine - m_nLinesPerPage); }

void CScrollTextBox::PageDown() {
  m_nFirstLine = std::min(m_nFirstLine + m_nLinesPerPage, m_nTotalLines - m_nLinesPerPage);
}

int CScrollTextBox::LineFromThumbY(int y) const {
  // Without a track (30 pixels or less) the line stays where it is.
  if (m_nHeight <= 30 || m_nTotalLines < 1) return m_nFirstLine;
  const double step = double(m_nHeight - 30) / m_nTotalLines;
  const double line = (double(y) - 15) / step;
  if (line <= 0) return 0;
  return line >= INT_MAX ? INT_MAX : static_cast<int>(line);
}

void CScrollTextBox::PlaceLine(HDC hdc, std::string line, long long width) {
  if (line.empty()) return;
  if (line[0] == '\n') {
    line.erase(0, 1);
    if (line.empty()) {
      m_lines.emplace_back();
      return;
    }
  }
  if (width <= m_nWidth) {
    m_lines.push_back(std::move(line));
    return;
  }
  // Cut into the longest pieces that fit; the last piece goes whole once it fits.
  size_t start = 0;
  const size_t n = line.size();
  while (start < n) {
    const size_t rest = n - start;
    // PlaceLine gets here only when the whole line is too wide, margin included, so the first
    // piece must leave at least one character over.
    const size_t fit = FittingPrefix(hdc, line, start, start == 0 ? rest - 1 : rest, m_nWidth);
    // Not even one character fits, so the remainder is dropped; going on would add empty lines
    // forever.
    if (fit == 0) return;
    m_lines.push_back(line.substr(start, fit));
    start += fit;
  }
}

void CScrollTextBox::LayOut(HDC hdc) {
  m_lines.clear();
  std::string current;
  long long x = 2;
  for (const std::string& word : m_words) {
    const long long w = Width(hdc, word, 0, word.size());
    // The x value starts at the 2-pixel margin. In a box of 100, words of 60 and 30 reach 92, and
    // a third of 20 would reach 112, so it opens a new line. A word holding a line feed opens one
    // at any width.
    if (x + w > m_nWidth || word.find('\n') != std::string::npos) {
      PlaceLine(hdc, std::move(current), x);
      current.clear();
      x = 2;
    }
    current += word;
    x += w;
  }
  if (!current.empty()) PlaceLine(hdc, std::move(current), x);
}

void CScrollTextBox::Draw(HDC hdc, int param) {
  if (m_lines.empty()) LayOut(hdc);
  SIZE wy{0, 0};
  GetTextExtentPoint32(hdc, "Wy", 2, &wy);
  const int lineHeight = std::max<int>(1, wy.cy);
  const int perPage = m_nHeight / lineHeight;
  const int count = static_cast<int>(std::min<size_t>(m_lines.size(), INT_MAX));
  // Scrolling may have left the first line out of range. It is limited with the page size of the
  // previous Draw, and it must not be negative when it becomes an index below.
  m_nFirstLine = std::max(0, std::min(m_nFirstLine, count - m_nLinesPerPage));

  int64_t y = 0;
  for (size_t i = static_cast<size_t>(m_nFirstLine); i < m_lines.size(); ++i) {
    if (y + lineHeight > m_nHeight) break;
    const std::string& line = m_lines[i];
    const int length = static_cast<int>(std::min<size_t>(line.size(), INT_MAX));
    SIZE size{0, 0};
    GetTextExtentPoint32(hdc, line.data(), length, &size);
    TextOut(hdc, LineX(size.cx), static_cast<int>(m_ptOrigin.y + y), line.data(), length);
    y += lineHeight;
  }

  m_bScrollBar = false;
  m_nLinesPerPage = perPage;
  if (perPage >= count) return;

  const int x = static_cast<int>(std::min<int64_t>(int64_t(m_ptOrigin.x) + m_nWidth, INT_MAX - 15));
  const int top = m_ptOrigin.y;
  const int bottom = static_cast<int>(std::min<int64_t>(int64_t(top) + m_nHeight, INT_MAX));
  RECT track{x, top, x + 15, bottom};
  platform::FillSolidRect(hdc, &track, RGB(224, 224, 224));

  m_nTotalLines = std::max(1, count);
  // Pixels of track per line, between the two arrows. At height 230 with 50 lines and 12 a page
  // the step is 4, so the thumb is 48 pixels high.
  const double step = double(m_nHeight - 30) / m_nTotalLines;
  RECT thumb;
  thumb.left = x;
  thumb.right = x + 15;
  thumb.top = static_cast<int>(step * m_nFirstLine) + top + 15;
  int height = static_cast<int>(step * m_nLinesPerPage);
  if (height <= 5) height = 6;
  thumb.bottom = static_cast<int>(std::min<int64_t>(int64_t(thumb.top) + height, INT_MAX));
  if (thumb.bottom < thumb.top) std::swap(thumb.top, thumb.bottom);
  thumb.bottom = std::min(thumb.bottom, bottom - 15);
  thumb.top = std::max(thumb.top, top + 15);

  // The darkened part reaches under the arrow button, so the arrows have to be drawn after it.
  if (m_bPageUpPressed) {
    RECT r{x, top, x + 15, thumb.top};
    platform::FillSolidRect(hdc, &r, RGB(198, 198, 198));
  }
  if (m_bPageDownPressed) {
    RECT r{x, thumb.bottom, x + 15, bottom};
    platform::FillSolidRect(hdc, &r, RGB(198, 198, 198));
  }
  const bool flat = param == 1;
  auto arrowState = [flat](UINT base, bool held) {
    if (held) return base | DFCS_FLAT | DFCS_PUSHED;
    return flat ? base | DFCS_FLAT : base;
  };
  RECT up{x, top, x + 15, top + 15};
  DrawFrameControl(hdc, &up, DFC_SCROLL, arrowState(DFCS_SCROLLUP, m_bUpPressed));
  RECT down{x, bottom - 15, x + 15, bottom};
  DrawFrameControl(hdc, &down, DFC_SCROLL, arrowState(DFCS_SCROLLDOWN, m_bDownPressed));
  UINT thumbState = DFCS_BUTTONPUSH;
  if (flat) thumbState |= m_bThumbPressed ? DFCS_FLAT | DFCS_MONO : DFCS_FLAT;
  RECT drawn = thumb;
  DrawFrameControl(hdc, &drawn, DFC_BUTTON, thumbState);
  m_rcThumb = thumb;
  m_bScrollBar = true;
}

void CScrollTextBox::ClearStates() {
  m_bUpPressed = m_bDownPressed = m_bPageUpPressed = m_bPageDownPressed = m_bThumbPressed = false;
}

// Takes coordinates relative to the box origin and returns TRUE when a drag begins. Arrow and
// track presses scroll at once and return FALSE.
BOOL CScrollTextBox::Press(int x, int y) {
  ClearStates();
  // Two negative coordinates only release whatever was held, since the flags are already cleared.
  if (x < 0 && y < 0) return FALSE;
  if (x <= m_nWidth) {
    // A press in the text drags the text as the thumb would be dragged.
    m_bThumbPressed = true;
    return TRUE;
  }
  const int height = m_nHeight;
  const int64_t thumbTop = int64_t(m_rcThumb.top) - m_ptOrigin.y;
  const int64_t thumbBottom = int64_t(m_rcThumb.bottom) - m_ptOrigin.y;
  if (y <= 14) {
    m_bUpPressed = true;
    m_nFirstLine = std::max(0, m_nFirstLine - 1);
  } else if (y > height - 15) {
    m_bDownPressed = true;
    if (m_nFirstLine < INT_MAX) ++m_nFirstLine;
  } else if (y > thumbTop && y < thumbBottom) {
    m_bThumbPressed = true;
    return TRUE;
  } else if (y <= thumbTop) {
    m_bPageUpPressed = true;
    PageUp();
  } else {
    m_bPageDownPressed = true;
    PageDown();
  }
  return FALSE;
}

BOOL CScrollTextBox::Drag(int y) {
  const int line = LineFromThumbY(y);
  if (line == m_nFirstLine) return FALSE;
  m_nFirstLine = line;
  return TRUE;
}

void CScrollTextBox::StepHeldArrow() {
  if (m_bUpPressed) m_nFirstLine = std::max(0, m_nFirstLine - 1);
  if (m_bDownPressed && m_nFirstLine < INT_MAX) ++m_nFirstLine;
}
