// Layout of formatted text (DrawText) and of tabbed text, as pure functions over a
// measuring callback, so that the rules can be checked without pixels.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Gdi.h"


namespace platform::gdi {

// How text is measured: widths add up (no kerning), so any split of a text measures
// the same as the whole.
struct TextMeasure {
  std::function<int(std::string_view)> width;
  int lineHeight = 0;
  int tabWidth = 0;  // distance between the default tab stops (eight average characters)
};

// Tab stops of tabbed text: none given means every tabWidth; one value means every
// that many units; more are explicit positions, after which the default ones go on.
// Positions count from the origin.
struct TabStops {
  const INT* positions = nullptr;
  int count = 0;
  int origin = 0;
  int defaultWidth = 0;
  // The stop that a tab at x moves to: the first one beyond x.
  int Next(int x) const;
};

// A run of characters without tabs, at x from the line's left edge.
struct TextPiece {
  int x = 0;
  std::string text;
};

// A character underlined because an '&' preceded it.
struct TextMark {
  int x = 0;
  int width = 0;
};

struct TextLine {
  int x = 0;  // left edge and top of the line
  int y = 0;
  int width = 0;
  std::vector<TextPiece> pieces;
  std::vector<TextMark> marks;
};

struct DrawTextLayout {
  std::vector<TextLine> lines;
  RECT bounds{};   // what DT_CALCRECT gives back
  int height = 0;  // what DrawText returns
};

// Lays out text in a rectangle with the DrawText format flags DT_LEFT, DT_CENTER,
// DT_RIGHT, DT_TOP, DT_VCENTER, DT_BOTTOM, DT_SINGLELINE, DT_WORDBREAK, DT_EXPANDTABS,
// DT_NOPREFIX and DT_CALCRECT. Lines break at CR LF, CR or LF unless single-line;
// with DT_WORDBREAK also between words, and inside a word that is wider than the
// rectangle. Vertical centring and bottom alignment apply to single lines only.
DrawTextLayout LayoutDrawText(std::string_view text, UINT format, const RECT& rect, const TextMeasure& measure);

// Splits one line of tabbed text into pieces placed from x = 0, the tab stops taken
// relative to startX; gives the total width.
int LayoutTabbedLine(std::string_view text, int startX, const TabStops& tabs, const TextMeasure& measure,
                     std::vector<TextPiece>* pieces);

}  // namespace platform::gdi
