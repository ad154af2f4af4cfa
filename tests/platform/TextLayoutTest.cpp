// The DrawText layout rules and tabbed text, measured with a made-up font: every
// character 10 units wide except 'i' (4) and ' ' (5), lines 20 high, tabs every 80.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/TextLayout.h"

using platform::gdi::DrawTextLayout;
using platform::gdi::LayoutDrawText;
using platform::gdi::LayoutTabbedLine;
using platform::gdi::TabStops;
using platform::gdi::TextMeasure;
using platform::gdi::TextPiece;

namespace {

TextMeasure FakeFont() {
  TextMeasure m;
  m.width = [](std::string_view s) {
    int w = 0;
    for (char c : s) w += c == 'i' ? 4 : c == ' ' ? 5 : 10;
    return w;
  };
  m.lineHeight = 20;
  m.tabWidth = 80;
  return m;
}

// A line as "x,y:text", pieces joined with '|' when a tab split them.
std::vector<std::string> Lines(const DrawTextLayout& layout) {
  std::vector<std::string> out;
  for (const auto& line : layout.lines) {
    std::string s = std::to_string(line.x) + "," + std::to_string(line.y) + ":";
    for (size_t i = 0; i < line.pieces.size(); ++i) s += (i ? "|" : "") + line.pieces[i].text;
    out.push_back(s);
  }
  return out;
}

}  // namespace

TEST(TextLayout, LinesAndPlacement) {
  const RECT box{0, 0, 100, 50};
  struct Case {
    const char* name;
    const char* text;
    UINT format;
    RECT rect;
    std::vector<std::string> lines;
    int height;
  } cases[] = {
      {"words wrap at the width", "aaa bbb ccc", DT_WORDBREAK, {0, 0, 75, 50}, {"0,0:aaa bbb", "0,20:ccc"}, 40},
      {"blanks at a break are dropped", "aaa     bbb", DT_WORDBREAK, {0, 0, 50, 50}, {"0,0:aaa", "0,20:bbb"}, 40},
      {"a word wider than the box is cut", "abcdefghij", DT_WORDBREAK, {0, 0, 35, 50},
       {"0,0:abc", "0,20:def", "0,40:ghij"}, 60},  // the narrow i lets the j fit
      {"a box too narrow for one character still moves on", "ab", DT_WORDBREAK, {0, 0, 3, 50},
       {"0,0:a", "0,20:b"}, 40},
      {"line ends CR LF, LF and CR", "A\r\nB\nC\rD", 0, box, {"0,0:A", "0,20:B", "0,40:C", "0,60:D"}, 80},
      {"an empty line between two breaks", "A\r\n\r\nB", DT_WORDBREAK, box, {"0,0:A", "0,20:", "0,40:B"}, 60},
      {"a break at the end adds no line", "A\r\n", 0, box, {"0,0:A"}, 20},
      {"without word breaks a line runs past the edge", "aaa bbb ccc", 0, {0, 0, 30, 50}, {"0,0:aaa bbb ccc"}, 20},
      {"single line keeps CR LF as characters", "A\r\nB", DT_SINGLELINE, box, {"0,0:A\r\nB"}, 20},
      {"single line ignores word breaks", "aaa bbb ccc", DT_SINGLELINE | DT_WORDBREAK, {0, 0, 30, 50},
       {"0,0:aaa bbb ccc"}, 20},
      {"centred both ways", "abc", DT_SINGLELINE | DT_CENTER | DT_VCENTER, box, {"35,15:abc"}, 35},
      {"right and bottom", "abc", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, box, {"70,30:abc"}, 50},
      {"vertical centring needs a single line", "abc", DT_VCENTER | DT_CENTER, box, {"35,0:abc"}, 20},
      {"centring each wrapped line", "aaa bb", DT_WORDBREAK | DT_CENTER, {10, 5, 50, 100},
       {"15,5:aaa", "20,25:bb"}, 40},
      {"a text wider than the box centres to the left", "abcdef", DT_SINGLELINE | DT_CENTER, {0, 0, 40, 20},
       {"-10,0:abcdef"}, 20},
      {"tabs expand to the stops", "a\tb\tc", DT_EXPANDTABS, box, {"0,0:a|b|c"}, 20},
      {"tabs stay characters unless expanded", "a\tb", 0, box, {"0,0:a\tb"}, 20},
      {"prefix marks vanish", "&File &&Save", DT_SINGLELINE, box, {"0,0:File &Save"}, 20},
      {"no prefix keeps the ampersands", "&File", DT_SINGLELINE | DT_NOPREFIX, box, {"0,0:&File"}, 20},
      {"a lone ampersand at the end is dropped", "Rock&", DT_SINGLELINE, box, {"0,0:Rock"}, 20},
      {"empty text has no lines", "", DT_SINGLELINE | DT_VCENTER, box, {}, 0},
  };
  for (const Case& c : cases) {
    const DrawTextLayout layout = LayoutDrawText(c.text, c.format, c.rect, FakeFont());
    EXPECT_EQ(Lines(layout), c.lines) << c.name;
    EXPECT_EQ(layout.height, c.height) << c.name;
  }
}

TEST(TextLayout, LineWidthsLeaveOutTheBlanksOfABreak) {
  const DrawTextLayout layout = LayoutDrawText("aa bb  cc", DT_WORDBREAK | DT_RIGHT, {0, 0, 60, 99}, FakeFont());
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].width, 45);  // "aa bb"
  EXPECT_EQ(layout.lines[0].x, 15);      // right-aligned on the words, not the blanks
  EXPECT_EQ(layout.lines[1].width, 20);
}

TEST(TextLayout, CalcRectBoundsTheText) {
  struct Case {
    const char* text;
    UINT format;
    RECT rect;
    RECT bounds;
    int height;
  } cases[] = {
      // Several lines: as wide as the widest, as high as all of them.
      {"aaa bbb ccc", DT_WORDBREAK, {5, 7, 80, 8}, {5, 7, 70, 47}, 40},
      // One line: the right side follows its end, whatever the box's width.
      {"abcdefgh", DT_SINGLELINE, {0, 0, 10, 10}, {0, 0, 80, 20}, 20},
      // Vertical centring does not move what is measured.
      {"ab", DT_SINGLELINE | DT_VCENTER, {0, 100, 50, 300}, {0, 100, 20, 120}, 20},
      // A word wider than the box is cut at the box's width.
      {"aaaaaaaaaa b", DT_WORDBREAK, {0, 0, 40, 0}, {0, 0, 40, 60}, 60},
  };
  for (const Case& c : cases) {
    const DrawTextLayout layout = LayoutDrawText(c.text, c.format | DT_CALCRECT, c.rect, FakeFont());
    EXPECT_EQ(layout.bounds.left, c.bounds.left) << c.text;
    EXPECT_EQ(layout.bounds.top, c.bounds.top) << c.text;
    EXPECT_EQ(layout.bounds.right, c.bounds.right) << c.text;
    EXPECT_EQ(layout.bounds.bottom, c.bounds.bottom) << c.text;
    EXPECT_EQ(layout.height, c.height) << c.text;
  }
}

TEST(TextLayout, TabsAndPrefixMarksArePlacedOnTheirLine) {
  const DrawTextLayout tabs = LayoutDrawText("ab\tc\t\td", DT_EXPANDTABS, {0, 0, 500, 50}, FakeFont());
  ASSERT_EQ(tabs.lines.size(), 1u);
  const auto& pieces = tabs.lines[0].pieces;
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].x, 0);
  EXPECT_EQ(pieces[1].x, 80);
  EXPECT_EQ(pieces[2].x, 240);  // two tabs: past 160 to 240
  EXPECT_EQ(tabs.lines[0].width, 250);

  // The underlined character after '&' is measured where it stands on its own line.
  const DrawTextLayout marks = LayoutDrawText("Open &File\r\nSave &As", 0, {0, 0, 500, 50}, FakeFont());
  ASSERT_EQ(marks.lines.size(), 2u);
  ASSERT_EQ(marks.lines[0].marks.size(), 1u);
  EXPECT_EQ(marks.lines[0].marks[0].x, 45);  // "Open " = 4 x 10 + 5
  EXPECT_EQ(marks.lines[0].marks[0].width, 10);
  ASSERT_EQ(marks.lines[1].marks.size(), 1u);
  EXPECT_EQ(marks.lines[1].marks[0].x, 45);
  // "&&" marks nothing, and a mark that a word break carries to the next line goes with it.
  EXPECT_TRUE(LayoutDrawText("a&&b", 0, {0, 0, 500, 50}, FakeFont()).lines[0].marks.empty());
  const DrawTextLayout wrapped = LayoutDrawText("aaa b&cd", DT_WORDBREAK, {0, 0, 40, 50}, FakeFont());
  ASSERT_EQ(wrapped.lines.size(), 2u);
  EXPECT_TRUE(wrapped.lines[0].marks.empty());
  ASSERT_EQ(wrapped.lines[1].marks.size(), 1u);
  EXPECT_EQ(wrapped.lines[1].marks[0].x, 10);
  // With a tab expanded before it, the mark follows the tab stop.
  const DrawTextLayout tabbed = LayoutDrawText("a\t&b", DT_EXPANDTABS, {0, 0, 500, 50}, FakeFont());
  ASSERT_EQ(tabbed.lines[0].marks.size(), 1u);
  EXPECT_EQ(tabbed.lines[0].marks[0].x, 80);
}

TEST(TextLayout, TabbedTextStops) {
  const TextMeasure font = FakeFont();
  struct Case {
    const char* name;
    std::vector<INT> stops;
    int origin;
    int startX;
    std::vector<int> pieceX;
    int width;
  } cases[] = {
      {"default stops", {}, 0, 0, {0, 80, 160}, 170},
      {"one value is the distance", {30}, 0, 0, {0, 30, 60}, 70},
      {"explicit stops, then the defaults", {15, 20}, 0, 0, {0, 15, 80}, 90},
      {"stops count from the origin", {30}, 100, 110, {0, 20, 50}, 60},
  };
  for (const Case& c : cases) {
    TabStops tabs;
    tabs.positions = c.stops.empty() ? nullptr : c.stops.data();
    tabs.count = static_cast<int>(c.stops.size());
    tabs.origin = c.origin;
    tabs.defaultWidth = font.tabWidth;
    std::vector<TextPiece> pieces;
    const int width = LayoutTabbedLine("a\tb\tc", c.startX, tabs, font, &pieces);
    std::vector<int> xs;
    for (const auto& p : pieces) xs.push_back(p.x);
    EXPECT_EQ(xs, c.pieceX) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
  }
}
