// The input field's edit model: the filters, the keys, the caret and selection from the
// mouse resolved at the next drawing, the fixed width that cuts the text, and the
// growing field's limit.
#include <gtest/gtest.h>

#include <string>

#include "media/TextField.h"
#include "platform/win32/Keys.h"
#include "support/GdiCanvas.h"

namespace {

// The tests derive expected positions from the width of the text in the DC's own font, so they
// hold for whatever font the canvas has selected.
int W(HDC hdc, const std::string& s) {
  SIZE size{0, 0};
  GetTextExtentPoint32(hdc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// A field with its left edge at x 10 and its right edge at 10 + width, focused from the start
// because an unfocused field refuses characters and keys. Mouse positions in the tests are
// therefore offset by 10.
struct Field {
  zvrtest::GdiCanvas canvas{300, 60};
  CTextField field;
  explicit Field(const std::string& text = "", int width = 250) : field(text) {
    field.SetRect(RECT{10, 10, 10 + width, 30});
    field.SetFocus();
  }
  void Draw() { field.Draw(canvas.dc()); }
  void Type(const std::string& s) {
    // Going through unsigned char keeps bytes above 127 from arriving at OnChar as negative
    // numbers.
    for (unsigned char c : s) field.OnChar(c);
  }
};

}  // namespace

// The filters look at single characters, not at the number as a whole: kind 1 keeps digits and
// minus signs, kind 2 also the point and the small e. So "e.-.e" stays although it is no number,
// while the x, comma, E and plus of "-1.5e3x,E+" are dropped.
TEST(TextField, FiltersByInputKind) {
  struct Case {
    int kind;
    const char* typed;
    const char* kept;
  } cases[] = {
      {0, "a1.-e Z", "a1.-e Z"},
      {1, "1a2.3--4e", "123--4"},
      {2, "-1.5e3x,E+", "-1.5e3"},
      {2, "e.-.e", "e.-.e"},
  };
  for (const Case& c : cases) {
    Field f;
    f.field.SetInputKind(c.kind);
    f.Type(c.typed);
    EXPECT_EQ(f.field.GetText(), c.kept) << c.kind << " " << c.typed;
  }
}

TEST(TextField, ControlCharactersAndTheUnfocusedFieldInsertNothing) {
  Field f("ab");
  // With the caret behind "ab", a backspace wrongly handled as a character would show by deleting
  // the b.
  f.field.OnKeyDown(VK_END);
  // TRUE here means that the focused field took the character, not that the text changed.
  EXPECT_TRUE(f.field.Char('\b'));
  EXPECT_TRUE(f.field.Char(255));
  EXPECT_TRUE(f.field.Char(300));
  EXPECT_EQ(f.field.GetText(), "ab");
  f.field.KillFocus();
  EXPECT_FALSE(f.field.Char('c'));
  EXPECT_FALSE(f.field.KeyDown(VK_BACK));
  EXPECT_EQ(f.field.GetText(), "ab");
}

// Traced for "abcLLxR": two lefts move the caret from 3 to 1, x makes "axbc" with the caret at 2,
// and the right ends at 3. Backspace at the start and delete at the end change nothing.
TEST(TextField, EditingKeys) {
  struct Case {
    const char* keys;  // letters type; B backspace, D delete, H home, E end, L left, R right
    const char* text;
    int caret;
  } cases[] = {
      {"abcB", "ab", 2},       {"abcLLB", "bc", 0},     {"abcHB", "abc", 0},   {"abcHD", "bc", 0},
      {"abcED", "abc", 3},     {"abcLLxR", "axbc", 3},  {"abHcEd", "cabd", 4}, {"BBB", "", 0},
  };
  for (const Case& c : cases) {
    Field f;
    for (const char* k = c.keys; *k; ++k) {
      switch (*k) {
        case 'B': f.field.OnKeyDown(VK_BACK); break;
        case 'D': f.field.OnKeyDown(VK_DELETE); break;
        case 'H': f.field.OnKeyDown(VK_HOME); break;
        case 'E': f.field.OnKeyDown(VK_END); break;
        case 'L': f.field.OnKeyDown(VK_LEFT); break;
        case 'R': f.field.OnKeyDown(VK_RIGHT); break;
        default: f.field.OnChar(static_cast<unsigned char>(*k));
      }
    }
    EXPECT_EQ(f.field.GetText(), c.text) << c.keys;
    EXPECT_EQ(f.field.Caret(), c.caret) << c.keys;
  }
}

TEST(TextField, SelectAllThenTypingReplaces) {
  Field f("hello");
  f.field.SelectAll();
  f.Draw();
  EXPECT_EQ(f.field.Caret(), 0);
  // The selection runs from Caret() to SelectionEnd(), and both a typed character and a backspace
  // remove the whole of it.
  EXPECT_EQ(f.field.SelectionEnd(), 5);
  f.Type("x");
  EXPECT_EQ(f.field.GetText(), "x");
  f.field.SelectAll();
  f.Draw();
  f.field.OnKeyDown(VK_BACK);
  EXPECT_EQ(f.field.GetText(), "");
}

TEST(TextField, CaretFromAClick) {
  Field f("abcdef");
  f.Draw();
  const HDC dc = f.canvas.dc();
  const int t = W(dc, "abcdef");
  // Half the width of a "t" is the tolerance of a click. If "abc" were 20 wide and the half 2, x
  // 19 would land behind the c and x 18 still before it.
  const int halfT = W(dc, "t") / 2;
  struct Case {
    int x;  // relative to the left edge
    int caret;
  } cases[] = {
      {t - 1, 6},
      {t + 30, 6},
      {1, W(dc, "a") < 1 + halfT ? 1 : 0},
      {W(dc, "abc") - halfT + 1, 3},
      {W(dc, "abc") - halfT, 2},
  };
  for (const Case& c : cases) {
    f.field.OnLButtonDown(10 + c.x, 15);
    f.field.OnLButtonUp(10 + c.x, 15);
    // The click only takes effect on the caret in this drawing, which has a DC to measure the text
    // with.
    f.Draw();
    EXPECT_EQ(f.field.Caret(), c.caret) << c.x;
    EXPECT_EQ(f.field.SelectionEnd(), -1) << c.x;
  }
}

// The press falls just behind "abcd" and the drag goes back to just behind "a", so the caret is 1
// and the other end 4. Deleting takes out "bcd".
TEST(TextField, DragSelectsFromThePressAndASmallMoveSelectsNothing) {
  Field f("abcdef");
  f.Draw();
  const HDC dc = f.canvas.dc();
  const int x1 = 10 + W(dc, "a") + 1;
  const int x4 = 10 + W(dc, "abcd") + 1;
  f.field.OnLButtonDown(x4, 15);
  f.field.OnMouseMove(x1, 15);
  f.Draw();
  f.field.OnLButtonUp(x1, 15);
  EXPECT_EQ(f.field.Caret(), 1);
  EXPECT_EQ(f.field.SelectionEnd(), 4);
  f.field.OnKeyDown(VK_DELETE);
  EXPECT_EQ(f.field.GetText(), "aef");

  f.field.OnLButtonDown(x1, 15);
  f.field.OnMouseMove(x1 + 1, 15);
  f.Draw();
  f.field.OnLButtonUp(x1 + 1, 15);
  EXPECT_EQ(f.field.SelectionEnd(), -1);
  EXPECT_FALSE(f.field.IsSelecting());
}

TEST(TextField, AClickOutsideEndsTheEditing) {
  Field f("abc");
  f.field.OnLButtonDown(200 + 100, 15);
  EXPECT_FALSE(f.field.HasFocus());
  EXPECT_TRUE(f.field.HitTest(10, 10));
  // The right and bottom edges belong to the field, unlike with PtInRect: x 260 is inside and 261
  // is not.
  EXPECT_TRUE(f.field.HitTest(260, 30));
  EXPECT_FALSE(f.field.HitTest(261, 30));
}

TEST(TextField, AFixedWidthCutsTheTextForGood) {
  Field f("", 50);
  f.field.SetFlags(1, 0);
  f.Type("abcdefghijklmnopqrstuvwxyz");
  f.Draw();
  const std::string kept = f.field.GetText();
  EXPECT_LT(kept.size(), 26u);
  // The two bounds pin down the cut: what is kept fits in 50 pixels, and one more z would not.
  EXPECT_LE(W(f.canvas.dc(), kept), 50);
  EXPECT_GT(W(f.canvas.dc(), kept + "z"), 50);
  EXPECT_EQ(f.field.Caret(), static_cast<int>(kept.size()));
  // Widening the field brings nothing back, since the letters were removed from the text and not
  // just left undrawn.
  f.field.SetRect(RECT{10, 10, 250, 30});
  f.Draw();
  EXPECT_EQ(f.field.GetText(), kept);
}

TEST(TextField, AGrowingFieldIsTextAndMWideAndStopsAtTheWindowEdge) {
  Field f("abc");
  f.field.SetFlags(0, 0);
  f.Draw();
  const HDC dc = f.canvas.dc();
  EXPECT_EQ(f.field.GetWidth(), W(dc, "abc") + W(dc, "M"));
  SIZE m{0, 0};
  GetTextExtentPoint32(dc, "M", 1, &m);
  EXPECT_EQ(f.field.Rect().bottom - f.field.Rect().top, m.cy + 3);
  // This leaves 10 pixels of growth. The d is accepted, the drawing takes in its width, and only
  // then is the e refused with FALSE and the text left as it was.
  f.field.SetClientWidth(f.field.Rect().right + 10);
  f.field.OnKeyDown(VK_END);
  EXPECT_TRUE(f.field.Char('d'));
  f.Draw();
  EXPECT_FALSE(f.field.Char('e'));
  EXPECT_EQ(f.field.GetText(), "abcd");
}

TEST(TextField, CaretIsAnInvertedBarAndTheFillIsTheBackground) {
  Field f("", 100);
  f.field.SetFlags(1, 1);
  f.field.SetColors(RGB(0, 0, 0), RGB(0, 0, 255));
  f.Draw();
  // The caret at the left edge inverts blue to yellow.
  EXPECT_EQ(f.canvas.At(10, 12), RGB(255, 255, 0));
  EXPECT_EQ(f.canvas.At(11, 12), RGB(0, 0, 255));
  // The bar is drawn only while the field has the focus, so the same pixel now shows the fill.
  f.field.KillFocus();
  f.Draw();
  EXPECT_EQ(f.canvas.At(10, 12), RGB(0, 0, 255));
}
