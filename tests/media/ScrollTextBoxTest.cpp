// The scrolling text box: words, wrapping into lines, the page size and its pull-back,
// the bar and its thumb, and the press regions with the drags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/ScrollTextBox.h"
#include "support/GdiCanvas.h"

namespace {

using Lines = std::vector<std::string>;

int W(HDC hdc, const std::string& s) {
  SIZE size{0, 0};
  GetTextExtentPoint32(hdc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

int LineHeight(HDC hdc) {
  SIZE size{0, 0};
  GetTextExtentPoint32(hdc, "Wy", 2, &size);
  return size.cy;
}

struct Box {
  zvrtest::GdiCanvas canvas{400, 400};
  CScrollTextBox box;
  HDC dc() const { return canvas.dc(); }
  Lines Lay(const std::string& text, int width, int height = 300) {
    box.SetText(text);
    box.Layout(0, 0, 0, width, height);
    box.Draw(dc(), 0);
    return box.Lines();
  }
};

}  // namespace

TEST(ScrollTextBox, NormalisesAndSplitsIntoWords) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"one two", {"one ", "two"}},
      {"a   b", {"a ", "b"}},
      {"a\tb", {"a ", "b"}},
      {"a\r\nb", {"a ", "\nb"}},
      {"a\r\n   b", {"a ", "\nb"}},
      {"a\nb c ", {"a\nb ", "c "}},
      {"", {}},
  };
  for (const Case& c : cases) {
    CScrollTextBox box;
    box.SetText(c.text);
    EXPECT_EQ(box.Words(), c.words) << c.text;
  }
}

TEST(ScrollTextBox, WrapsWordsIntoLines) {
  Box b;
  const HDC dc = b.dc();
  const int one = W(dc, "alpha ");
  const int both = W(dc, "alpha beta");
  // Wide enough for both; for either alone but not both.
  EXPECT_EQ(b.Lay("alpha beta", 2 + both + 5), (Lines{"alpha beta"}));
  EXPECT_EQ(b.Lay("alpha beta", 2 + one + 2), (Lines{"alpha ", "beta"}));
  // CR LF breaks; at the end it leaves an empty line.
  EXPECT_EQ(b.Lay("ab\r\ncd\r\n", 200), (Lines{"ab ", "cd ", ""}));
  // A bare LF inside a word starts a line with that word and stays a character.
  EXPECT_EQ(b.Lay("xx a\nb", 200), (Lines{"xx ", "a\nb"}));
}

TEST(ScrollTextBox, CutsAWordWiderThanTheBoxIntoFittingPieces) {
  Box b;
  const HDC dc = b.dc();
  const std::string word(40, 'm');
  const int width = W(dc, "mmmmmmmmmm") + 1;  // ten characters fit, eleven do not
  const Lines lines = b.Lay(word + " next", width);
  ASSERT_GE(lines.size(), 5u);
  std::string joined;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_LE(W(dc, lines[i]), width) << i;
    joined += lines[i];
  }
  EXPECT_EQ(joined, word + " ");
  EXPECT_EQ(lines.back(), "next");
  EXPECT_EQ(lines[0].size(), 10u);
}

TEST(ScrollTextBox, AFirstCharacterTooWideAddsNoLine) {
  Box b;
  const int w = W(b.dc(), "W");
  EXPECT_EQ(b.Lay("WWW", w - 1), Lines{});
}

TEST(ScrollTextBox, AMegabyteWordWrapsInPieces) {
  Box b;
  const std::string word(1 << 20, 'i');
  const Lines lines = b.Lay(word, 200);
  size_t total = 0;
  for (const std::string& l : lines) total += l.size();
  EXPECT_EQ(total, word.size());
  EXPECT_GT(lines.size(), 1000u);
}

TEST(ScrollTextBox, LineXByAlignment) {
  CScrollTextBox box;
  box.SetOrigin(100, 0);
  box.SetWidth(200);
  struct Case {
    int align, expected;
  } cases[] = {{0, 102}, {1, 100 + 70 + 2}, {2, 100 + 200 - 60 - 2}, {3, 102}, {7, 102}};
  for (const Case& c : cases) {
    box.SetAlignment(c.align);
    EXPECT_EQ(box.LineX(60), c.expected) << c.align;
  }
}

TEST(ScrollTextBox, BarOnlyWhenLinesExceedThePage) {
  Box b;
  const int lh = LineHeight(b.dc());
  std::string three = "a\r\nb\r\nc";
  b.Lay(three, 100, 3 * lh);
  EXPECT_FALSE(b.box.HasScrollBar());
  EXPECT_EQ(b.canvas.At(100 + 7, 1), RGB(255, 255, 255));
  b.Lay(three, 100, 3 * lh - 1);
  EXPECT_TRUE(b.box.HasScrollBar());
  // The track between arrows and thumb is light grey.
  EXPECT_EQ(b.canvas.At(100 + 7, 3 * lh - 1 - 16), RGB(224, 224, 224));
}

TEST(ScrollTextBox, ThumbOfAHundredLinesInA230PixelBox) {
  Box b;
  const int lh = LineHeight(b.dc());
  std::string text;
  for (int i = 0; i < 100; ++i) text += "x\r\n";
  text += "x";
  b.box.SetText(text);
  // Ten lines a page, 200 pixels of track: two pixels a line.
  const int height = 230;
  b.box.Layout(0, 0, 0, 100, height);
  b.box.Draw(b.dc(), 0);
  ASSERT_EQ(b.box.Lines().size(), 101u);
  const int perPage = height / lh;
  const double step = 200.0 / 101;
  EXPECT_EQ(b.box.ThumbRect().top, 15);
  EXPECT_EQ(b.box.ThumbRect().bottom - b.box.ThumbRect().top, int(step * perPage) > 5 ? int(step * perPage) : 6);
  // Paging down moves a page and the thumb follows.
  b.box.PageDown();
  b.box.Draw(b.dc(), 0);
  EXPECT_EQ(b.box.FirstLine(), perPage);
  EXPECT_EQ(b.box.ThumbRect().top, int(step * perPage) + 15);
  EXPECT_EQ(b.box.GetPosition(), b.box.ThumbRect().top);
}

TEST(ScrollTextBox, FirstLinePulledBackAfterShrinking) {
  Box b;
  const int lh = LineHeight(b.dc());
  std::string text;
  for (int i = 0; i < 20; ++i) text += "x\r\n";
  b.box.SetText(text);  // 21 lines
  b.box.Layout(0, 0, 0, 100, 5 * lh);
  b.box.Draw(b.dc(), 0);
  b.box.SetFirstLine(1000);
  b.box.Draw(b.dc(), 0);
  EXPECT_EQ(b.box.FirstLine(), 21 - 5);
}

TEST(ScrollTextBox, PressRegionsAndDrags) {
  Box b;
  const int lh = LineHeight(b.dc());
  std::string text;
  for (int i = 0; i < 49; ++i) text += "x\r\n";
  b.box.SetText(text + "x");  // 50 lines
  const int height = 10 * lh + 40;
  b.box.Layout(0, 0, 0, 100, height);
  b.box.Draw(b.dc(), 0);
  const RECT thumb = b.box.ThumbRect();
  ASSERT_GT(thumb.bottom - thumb.top, 2);

  // The down arrow moves one line and holds; the timer's steps go on while it is held.
  EXPECT_FALSE(b.box.Press(105, height - 3));
  EXPECT_TRUE(b.box.IsArrowHeld());
  EXPECT_EQ(b.box.FirstLine(), 1);
  b.box.StepHeldArrow();
  b.box.StepHeldArrow();
  EXPECT_EQ(b.box.FirstLine(), 3);
  b.box.Press(-1, -1);
  EXPECT_FALSE(b.box.IsArrowHeld());
  b.box.StepHeldArrow();
  EXPECT_EQ(b.box.FirstLine(), 3);
  // The up arrow.
  b.box.Press(105, 14);
  EXPECT_EQ(b.box.FirstLine(), 2);
  b.box.Press(-1, -1);
  b.box.SetFirstLine(0);
  b.box.Draw(b.dc(), 0);

  // Below the thumb pages down; the held track is drawn darker.
  const int perPage = b.box.LinesPerPage();
  EXPECT_FALSE(b.box.Press(105, height - 20));
  EXPECT_TRUE(b.box.IsPageDownPressed());
  EXPECT_EQ(b.box.FirstLine(), perPage);
  b.box.Draw(b.dc(), 0);
  EXPECT_EQ(b.canvas.At(107, height - 16), RGB(198, 198, 198));
  // Above the thumb pages up.
  const RECT t2 = b.box.ThumbRect();
  b.box.Press(105, t2.top - 1);
  EXPECT_TRUE(b.box.IsPageUpPressed());
  EXPECT_EQ(b.box.FirstLine(), 0);
  b.box.Draw(b.dc(), 0);

  // Inside the thumb a drag begins; dragging to y puts the line under the thumb.
  const RECT t3 = b.box.ThumbRect();
  EXPECT_TRUE(b.box.Press(105, (t3.top + t3.bottom) / 2));
  EXPECT_TRUE(b.box.IsThumbPressed());
  const double step = double(height - 30) / 50;
  EXPECT_TRUE(b.box.Drag(15 + int(step * 10) + 1));
  EXPECT_EQ(b.box.FirstLine(), 10);
  EXPECT_FALSE(b.box.Drag(15 + int(step * 10) + 1));
  EXPECT_TRUE(b.box.Drag(-100));
  EXPECT_EQ(b.box.FirstLine(), 0);

  // A press in the text drags too.
  EXPECT_TRUE(b.box.Press(50, 50));
  EXPECT_FALSE(b.box.IsArrowHeld());
}

TEST(ScrollTextBox, ABoxOf30PixelsOrLessHasNoTrackToDrag) {
  CScrollTextBox box;
  box.SetHeight(30);
  box.SetFirstLine(4);
  EXPECT_EQ(box.LineFromThumbY(100), 4);
  EXPECT_FALSE(box.Drag(100));
}

TEST(ScrollTextBox, MoreLinesThanTrackPixelsStepInFractions) {
  Box b;
  std::string text;
  for (int i = 0; i < 999; ++i) text += "x\r\n";
  b.Lay(text + "x", 100, 130);  // 1000 lines on a 100-pixel track
  EXPECT_EQ(b.box.LineFromThumbY(25), 100);
  EXPECT_EQ(b.box.LineFromThumbY(15), 0);
}
