/*
 * Works out where text goes, without drawing it. LayoutDrawText strips the '&' prefixes, cuts the
 * cleaned text into index ranges, through wrapLine when word breaking is asked for, and then walks
 * each range to place its pieces and marks. LineWalker does the horizontal arithmetic there and in
 * LayoutTabbedLine, so both expand tabs alike. Ranges and mark positions index the cleaned text,
 * not the caller's, which is why they can be compared.
 */
#include "platform/gdi/TextLayout.h"

#include <algorithm>

namespace platform::gdi {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Rounds towards minus infinity where plain division rounds towards zero: floorDiv(-3, 8) is -1,
// not 0. TabStops::Next needs this for an x left of the origin. b must not be zero.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Walks a stretch of one line from x, expanding tabs when asked, and gives the x reached.
class LineWalker {
 public:
  LineWalker(std::string_view line, bool expandTabs, const TabStops& tabs, const TextMeasure& measure)
      : m_line(line), m_expandTabs(expandTabs), m_tabs(tabs), m_measure(measure) {}

  // An expanded tab makes no piece, only a jump in x. With 5 units a character and stops every 40,
  // "ab\tc" from 0 gives "ab" at 0 and "c" at 40, and returns 45. Without expansion a tab is
  // measured and stored like other characters.
  int Advance(size_t from, size_t to, int x, std::vector<TextPiece>* pieces = nullptr) const {
    size_t i = from;
    while (i < to) {
      size_t j = i;
      if (m_expandTabs)
        while (j < to && m_line[j] != '\t') ++j;
      else
        j = to;
      if (j > i) {
        if (pieces) pieces->push_back({x, std::string(m_line.substr(i, j - i))});
        x += m_measure.width(m_line.substr(i, j - i));
      }
      if (j < to) {  // a tab
        x = m_tabs.Next(x);
        ++j;
      }
      i = j;
    }
    return x;
  }

 private:
  // The walker owns nothing: the text, the tab stops and the measure must outlive it.
  std::string_view m_line;
  bool m_expandTabs;
  const TabStops& m_tabs;
  const TextMeasure& m_measure;
};

// Half-open: end is the index after the last character, and begin == end is an empty line.
struct LineRange {
  size_t begin;
  size_t end;
};

// Breaks one hard line (no CR or LF inside, unless single-line) into the lines that fit
// the width, word by word.
void wrapLine(std::string_view line, int limit, const LineWalker& walker, const TextMeasure& measure,
              std::vector<LineRange>& out, size_t base) {
  const size_t n = line.size();
  size_t pos = 0;
  for (;;) {
    const size_t lineStart = pos;
    // Each output line measures from 0 again, as the final walk in LayoutDrawText does, so tabs
    // land on the same stops in both.
    int x = 0;
    bool placedWord = false;
    size_t lastWordEnd = lineStart;
    size_t next = n;
    size_t lineEnd = n;
    size_t i = pos;
    bool broke = false;
    while (i < n) {
      size_t j = i;
      if (isBlank(line[i])) {
        while (j < n && isBlank(line[j])) ++j;
        // Blanks move x but never cause a break themselves; the next word decides.
        x = walker.Advance(i, j, x);
        i = j;
        continue;
      }
      while (j < n && !isBlank(line[j])) ++j;
      // A word holds no tab, since isBlank stops it there, so it can be measured without the
      // walker.
      const int wordEnd = x + measure.width(line.substr(i, j - i));
      if (wordEnd > limit) {
        // With a limit of 50 and 10 units a character, "abc def" has "def" ending at 70: the line
        // becomes 0 to 3, without the blank, and the next one starts at 4.
        if (placedWord) {
          lineEnd = lastWordEnd;
          next = i;
        } else {
          // The word alone is too wide: cut it where it stops fitting, keeping at least
          // one character so that the layout always moves on.
          size_t k = i;
          // Starts at x, not 0, because leading blanks already use up part of the width.
          int cx = x;
          while (k < j) {
            const int w = measure.width(line.substr(k, 1));
            if (cx + w > limit && k > i) break;
            cx += w;
            ++k;
          }
          lineEnd = k;
          next = k;
        }
        broke = true;
        break;
      }
      x = wordEnd;
      placedWord = true;
      lastWordEnd = j;
      i = j;
    }
    // Everything left fits, and ending at n keeps trailing blanks, unlike at a break.
    if (!broke) {
      out.push_back({base + lineStart, base + n});
      return;
    }
    out.push_back({base + lineStart, base + lineEnd});
    pos = next;
    while (pos < n && isBlank(line[pos])) ++pos;  // blanks at a break are not carried over
    if (pos >= n) return;
  }
}

}  // namespace

int TabStops::Next(int x) const {
  // Keeps the division below from dividing by zero.
  int width = defaultWidth > 0 ? defaultWidth : 1;
  if (positions && count == 1 && positions[0] != 0) {
    width = positions[0] < 0 ? -positions[0] : positions[0];
  } else if (positions && count > 1) {
    // Takes the first match in array order, so the positions have to ascend.
    for (int i = 0; i < count; ++i)
      if (origin + positions[i] > x) return origin + positions[i];
  }
  // The added one makes a tab that stands on a stop move on: with origin 0 and width 40, x = 39
  // gives 40 and x = 40 gives 80.
  return origin + (floorDiv(x - origin, width) + 1) * width;
}

int LayoutTabbedLine(std::string_view text, int startX, const TabStops& tabs, const TextMeasure& measure,
                     std::vector<TextPiece>* pieces) {
  LineWalker walker(text, true, tabs, measure);
  std::vector<TextPiece> absolute;
  const int end = walker.Advance(0, text.size(), startX, pieces ? &absolute : nullptr);
  if (pieces) {
    // The walk ran in absolute positions because the stops depend on startX. With startX 10 and a
    // stop at 40, the text after the tab is stored at 30.
    for (TextPiece& piece : absolute) {
      piece.x -= startX;
      pieces->push_back(std::move(piece));
    }
  }
  return end - startX;
}

DrawTextLayout LayoutDrawText(std::string_view text, UINT format, const RECT& rect, const TextMeasure& measure) {
  DrawTextLayout layout;

  // '&' underlines the character after it and "&&" stands for one '&'; a lone '&' at
  // the end has nothing to mark and is dropped.
  std::string clean;
  // Indices into clean, ascending because they are added as clean grows.
  std::vector<size_t> marked;
  clean.reserve(text.size());
  if (format & DT_NOPREFIX) {
    clean.assign(text);
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '&') {
        clean += text[i];
        continue;
      }
      if (i + 1 >= text.size()) break;
      if (text[i + 1] != '&') marked.push_back(clean.size());
      clean += text[++i];
    }
  }

  TabStops tabs;
  tabs.defaultWidth = measure.tabWidth;
  const bool expandTabs = (format & DT_EXPANDTABS) != 0;
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  const int width = rect.right - rect.left;
  LineWalker walker(clean, expandTabs, tabs, measure);

  std::vector<LineRange> ranges;
  if (singleLine) {
    if (!clean.empty()) ranges.push_back({0, clean.size()});
  } else {
    size_t pos = 0;
    // A break at the very end adds no empty line: "a\n" gives one line, "a\n\nb" three.
    while (pos < clean.size()) {
      size_t end = pos;
      while (end < clean.size() && clean[end] != '\r' && clean[end] != '\n') ++end;
      const std::string_view hard = std::string_view(clean).substr(pos, end - pos);
      if (format & DT_WORDBREAK) {
        LineWalker hardWalker(hard, expandTabs, tabs, measure);
        if (hard.empty())
          ranges.push_back({pos, end});
        else
          wrapLine(hard, width, hardWalker, measure, ranges, pos);
      } else {
        ranges.push_back({pos, end});
      }
      // Steps onto the LF so that CR LF counts as one break.
      if (end < clean.size() && clean[end] == '\r' && end + 1 < clean.size() && clean[end + 1] == '\n') ++end;
      pos = end + 1;
    }
  }

  const int lineHeight = measure.lineHeight;
  int top = rect.top;
  if (singleLine && !(format & DT_CALCRECT)) {
    if (format & DT_VCENTER)
      top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect.bottom - lineHeight;
  }

  int widest = 0;
  // Ranges and marks both ascend, so the marks are passed through once. Marks on characters
  // dropped at a break lie before the next range and are skipped.
  size_t nextMark = 0;
  for (size_t li = 0; li < ranges.size(); ++li) {
    const LineRange& r = ranges[li];
    TextLine line;
    line.width = walker.Advance(r.begin, r.end, 0, &line.pieces);
    while (nextMark < marked.size() && marked[nextMark] < r.begin) ++nextMark;
    for (size_t k = nextMark; k < marked.size() && marked[k] < r.end; ++k) {
      const size_t at = marked[k];
      if (expandTabs && clean[at] == '\t') continue;
      line.marks.push_back({walker.Advance(r.begin, at, 0), measure.width(std::string_view(clean).substr(at, 1))});
    }
    if (format & DT_CENTER)
      line.x = rect.left + (width - line.width) / 2;
    else if (format & DT_RIGHT)
      line.x = rect.right - line.width;
    else
      line.x = rect.left;
    line.y = top + static_cast<int>(li) * lineHeight;
    widest = std::max(widest, line.width);
    layout.lines.push_back(std::move(line));
  }

  const int textHeight = static_cast<int>(layout.lines.size()) * lineHeight;
  layout.bounds = {rect.left, rect.top, rect.left + widest, rect.top + textHeight};
  layout.height = textHeight;
  // An aligned line counts from the top of the rectangle: in a height of 100, a centred line of 20
  // starts at 40 and gives 60.
  if (singleLine && !(format & DT_CALCRECT) && (format & (DT_VCENTER | DT_BOTTOM)) && !layout.lines.empty())
    layout.height = top - rect.top + lineHeight;
  return layout;
}

}  // namespace platform::gdi
