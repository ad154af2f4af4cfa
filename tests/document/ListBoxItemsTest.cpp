// The list box's items and rows: column widths, adding, list files, removing and moving
// after a shuffle, selection, reading back and sorting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ListBoxItems.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Crt.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "support/TempDir.h"

using Texts = std::vector<std::string>;

namespace {

// The values of the rows in order, with "|" after each.
std::string Values(const CListBoxItems& list, bool selectedOnly = false) {
  // Values alone are wanted, so the index string is passed as null.
  std::string text;
  list.GetItems(&text, nullptr, '|', selectedOnly);
  return text;
}

// Reads through the rows, so it gives the order shown, which after a shuffle differs from the
// order of the store.
Texts RowTexts(const CListBoxItems& list) {
  Texts t;
  for (int r = 0; r < list.RowCount(); ++r) t.push_back(list.RowItem(r)->text);
  return t;
}

CListBoxItems WithItems(int count) {
  CListBoxItems list;
  // Names count from 1 while the store counts from 0, so "t2" is Item(1).
  for (int k = 1; k <= count; ++k) list.AddItem("t" + std::to_string(k), "v" + std::to_string(k), "1:00");
  return list;
}

TEST(ListBoxItems, ColumnWidths) {
  // As the cases show, the numbers take 10 plus 7 for each digit of the count: 17 for 9 items, 24
  // for 10, 31 for 100. The times take 50, or 70 when long. A hidden column, or the numbers of an
  // empty list, still takes 2.
  const CListBoxItems::Metrics m{10, 7, 40, 50, 70};
  const struct {
    const char* name;
    int items;
    bool hideNumbers, hideTimes, longTimes, barHidden;
    int width, rowsPerPage;
    CListBoxItems::Columns expected;
  } cases[] = {
      {"empty", 0, false, false, false, false, 200, 5, {2, 148, 50}},
      {"nine items", 9, false, false, false, false, 200, 5, {17, 133, 50}},
      {"ten items", 10, false, false, false, false, 200, 5, {24, 126, 50}},
      {"a hundred", 100, false, false, false, false, 200, 5, {31, 119, 50}},
      {"hidden columns", 100, true, true, false, false, 200, 5, {2, 196, 2}},
      {"long times", 9, false, false, true, false, 200, 5, {17, 113, 70}},
      // The hidden bar's width is taken off only while every row fits.
      {"bar hidden, rows fit", 9, false, false, false, true, 200, 9, {17, 115, 50}},
      {"bar hidden, rows scroll", 9, false, false, false, true, 200, 8, {17, 133, 50}},
      {"narrower than both", 9, false, false, false, false, 40, 5, {17, 0, 23}},
      {"narrower than the numbers", 9, false, false, false, false, 15, 5, {7, 1, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CListBoxItems list = WithItems(c.items);
    list.m_bHideNumbers = c.hideNumbers;
    list.m_bHideTimes = c.hideTimes;
    list.m_bLongTimes = c.longTimes;
    // The 18 is the scroll bar's width. With nine rows on a page of nine the text gets 200 - 17 -
    // 50 - 18 = 115; on a page of eight the rows scroll and it gets 133.
    const CListBoxItems::Columns got = list.LayoutColumns(m, c.width, c.barHidden, c.rowsPerPage, 18);
    EXPECT_EQ(got.number, c.expected.number);
    EXPECT_EQ(got.text, c.expected.text);
    EXPECT_EQ(got.time, c.expected.time);
  }
  // The unknown-time text's width is the least.
  CListBoxItems list = WithItems(1);
  // At 60 the unknown-time text is wider than the 50 of an ordinary time and sets the column; the
  // 40 used in the table could not show this.
  EXPECT_EQ(list.LayoutColumns({10, 7, 60, 50, 70}, 200, false, 5, 18).time, 60);
}

// A part becomes a row when its separator is reached, so the "c" of "a,b,c" is dropped and
// "a,b,c," keeps it. Empty parts give no row.
TEST(ListBoxItems, AddingTextsItemsAndDelimitedParts) {
  const struct {
    std::string text;
    char separator;
    Texts rows;
  } cases[] = {
      {"a,b,c", ',', {"a", "b"}},
      {"a,b,c,", ',', {"a", "b", "c"}},
      {",a,,b,", ',', {"a", "b"}},
      {"a;b;", ',', {}},
      {"a;b;", '\0', {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CListBoxItems list;
    // Text without the separator still reports success, though it adds nothing.
    EXPECT_TRUE(list.AddDelimited(c.text, c.separator));
    EXPECT_EQ(RowTexts(list), c.rows);
  }
  CListBoxItems list;
  EXPECT_FALSE(list.AddDelimited("", ','));
  // Empty text is a success for AddText and a failure for AddItem; the row count below shows that
  // neither adds a row.
  EXPECT_TRUE(list.AddText(""));
  EXPECT_FALSE(list.AddItem("", "v", "1:00"));
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_TRUE(list.AddText("plain"));
  EXPECT_TRUE(list.AddItem("song", "C:\\song.mp3", "1:02:03"));
  EXPECT_EQ(list.RowItem(0)->time, "unkn.");
  // Item data is the entry's index only when it has a value.
  EXPECT_EQ(list.RowData(0), -1);
  // Here row and entry are both 1, since nothing has been reordered yet.
  EXPECT_EQ(list.RowData(1), 1);
  // Two colons in "1:02:03" are what turned this on.
  EXPECT_TRUE(list.m_bLongTimes);
  EXPECT_EQ(list.RowNumberText(1), "2.");
  EXPECT_EQ(list.RowItem(2), nullptr);
  // A row without a value reads back as its text.
  EXPECT_EQ(Values(list), "plain|C:\\song.mp3|");
}

TEST(ListBoxItems, ListFilesGiveEveryNonEmptyLineUpToTheLimit) {
  testsupport::TempDir dir;
  // Mixes both line endings, a blank line and a last line with no ending. The lines starting with
  // "#" are kept as rows like the others.
  dir.WriteFile("x.m3u", "#EXTM3U\r\n#EXTINF:1,a\r\na.mp3\r\n\r\nb.mp3\nc.mp3");
  // The line ending counts towards the size: limit - 2 characters plus 2 make exactly the limit,
  // and the next file is one byte past it.
  dir.WriteFile("max.m3l", std::string(listfile::kMaxListFileSize - 2, 'm') + "\r\n");
  dir.WriteFile("big.m3l", std::string(listfile::kMaxListFileSize + 1, 'b'));
  CListBoxItems list;
  EXPECT_TRUE(list.LoadListFile(platform::UnixToWindows(dir / "x.m3u")));
  EXPECT_EQ(RowTexts(list), (Texts{"#EXTM3U", "#EXTINF:1,a", "a.mp3", "b.mp3", "c.mp3"}));
  // Rows from a list file have an empty time, unlike the "unkn." that AddText gives.
  EXPECT_EQ(list.RowItem(0)->time, "");
  EXPECT_EQ(list.RowData(0), -1);

  list.DeleteAll();
  EXPECT_TRUE(list.LoadListFile(platform::UnixToWindows(dir / "max.m3l")));
  EXPECT_EQ(list.RowCount(), 1);
  // The expected box must be set before the load that raises it.
  platform::headless::ExpectMessageBox(IDOK, listfile::kListFileTooBig);
  EXPECT_FALSE(list.LoadListFile(platform::UnixToWindows(dir / "big.m3l")));
  EXPECT_FALSE(list.LoadListFile(platform::UnixToWindows(dir / "missing.m3l")));
  EXPECT_FALSE(list.LoadListFile(platform::UnixToWindows(dir.path())));
  // The three failed loads left the earlier row in place.
  EXPECT_EQ(list.RowCount(), 1);
}

// The order the run-time's generator gives for five entries after srand(1), drawn by
// hand from its sequence 41, 18467, 6334, 26500, 19169.
TEST(ListBoxItems, ShuffleShowsADrawnOrderThatReadingBackFollows) {
  CListBoxItems list = WithItems(5);
  // Seeded straight before the shuffle, as a draw in between would shift the sequence.
  platform::CrtSrand(1);
  // The picks below fit draw * pool size / 32768, rounded down: 18467 * 4 / 32768 is 2.25, so
  // index 2 of the pool 1..4, which is entry 3.
  list.Shuffle();
  // Pool 0..4: 41 -> 0; pool 1..4: 18467 -> 2 (entry 3); pool 1,2,4: 6334 -> 0 (entry 1);
  // pool 2,4: 26500 -> 1 (entry 4); then entry 2.
  EXPECT_EQ(RowTexts(list), (Texts{"t1", "t4", "t2", "t5", "t3"}));
  std::string indexes;
  std::string values;
  // The indexes are row positions counted from 1, not entries of the store, so they run 1 to 5
  // even after a shuffle.
  EXPECT_EQ(list.GetItems(&values, &indexes, ';', false), 5);
  EXPECT_EQ(values, "v1;v4;v2;v5;v3;");
  EXPECT_EQ(indexes, "1;2;3;4;5;");
  // The store kept its order.
  EXPECT_EQ(list.Item(1).text, "t2");
  EXPECT_EQ(list.RowData(1), 3);
}

TEST(ListBoxItems, RemovingAndMovingAfterAShuffleKeepEachRowsEntry) {
  CListBoxItems list = WithItems(5);
  platform::CrtSrand(1);
  list.Shuffle();  // t1 t4 t2 t5 t3
  // The argument is a row position counted from 1: this removes the second row, "t4", and not the
  // entry "t2".
  list.RemoveItem(2);
  EXPECT_EQ(RowTexts(list), (Texts{"t1", "t2", "t5", "t3"}));
  EXPECT_EQ(Values(list), "v1|v2|v5|v3|");
  // With four entries left the highest index is 3, so the row of "t5", once entry 4, must have
  // been given a new index.
  EXPECT_EQ(list.ItemCount(), 4);
  // The item data still names each row's own entry.
  for (int r = 0; r < list.RowCount(); ++r) EXPECT_EQ(list.Item(list.RowData(r)).text, list.RowItem(r)->text);
  // The move needs a selected row, so the test stops here if there is none.
  ASSERT_TRUE(list.SelectItem(1, false, false));
  // The selected row trades places with the target row instead of pushing the others along: t1 t2
  // t5 t3 becomes t5 t2 t1 t3.
  EXPECT_TRUE(list.MoveItem(3));
  EXPECT_EQ(RowTexts(list), (Texts{"t5", "t2", "t1", "t3"}));
  EXPECT_EQ(Values(list, true), "v1|");
  // The current row follows the moved entry and counts from 0, so position 3 is 2 here.
  EXPECT_EQ(list.m_nCurrent, 2);
  // A later sort brings back no removed entry and loses none.
  list.Sort(1);
  EXPECT_EQ(RowTexts(list), (Texts{"t1", "t2", "t3", "t5"}));
  // Positions outside 1 to 4 change nothing, but -1, used below, clears the list.
  for (int n : {0, -2, 5}) {
    list.RemoveItem(n);
    EXPECT_EQ(list.RowCount(), 4);
  }
  list.RemoveItem(-1);
  EXPECT_EQ(list.RowCount(), 0);
}

TEST(ListBoxItems, MoveNeedsOneSelectedRowAndAPositionInRange) {
  const struct {
    const char* name;
    std::vector<int> selected;
    int to;
    Texts rows;
  } cases[] = {
      {"none selected", {}, 2, {"t1", "t2", "t3"}},
      {"two selected", {1, 3}, 2, {"t1", "t2", "t3"}},
      {"position 0", {1}, 0, {"t1", "t2", "t3"}},
      {"past the rows", {1}, 4, {"t1", "t2", "t3"}},
      {"onto itself", {2}, 2, {"t1", "t2", "t3"}},
      {"to the end", {1}, 3, {"t3", "t2", "t1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CListBoxItems list = WithItems(3);
    // The last argument allows several selected rows; without it the second selection would
    // replace the first.
    for (int n : c.selected) list.SelectItem(n, false, true);
    list.MoveItem(c.to);
    EXPECT_EQ(RowTexts(list), c.rows);
  }
}

TEST(ListBoxItems, SelectionRunsTheScriptForEachSingleChange) {
  CListBoxItems list = WithItems(3);
  // The result says whether the script is to run, not whether the row ended up selected.
  EXPECT_TRUE(list.SelectItem(2, false, false));
  EXPECT_FALSE(list.SelectItem(2, false, false));  // already selected
  EXPECT_TRUE(list.SelectItem(3, false, false));   // single selection moves
  EXPECT_EQ(Values(list, true), "v3|");
  EXPECT_TRUE(list.SelectItem(3, true, false));    // deselecting runs it too
  EXPECT_EQ(list.SelectedCount(), 0);
  EXPECT_FALSE(list.SelectItem(4, false, false));
  EXPECT_FALSE(list.SelectItem(0, false, false));
  // All at once: only with several allowed, or when deselecting; never a script.
  EXPECT_FALSE(list.SelectItem(-1, false, false));
  EXPECT_EQ(list.SelectedCount(), 0);
  // False here means no script; the rows do get selected, as the count shows, and no single row is
  // current afterwards.
  EXPECT_FALSE(list.SelectItem(-1, false, true));
  EXPECT_EQ(list.SelectedCount(), 3);
  EXPECT_EQ(list.m_nCurrent, -1);
  EXPECT_FALSE(list.SelectItem(-1, true, false));
  EXPECT_EQ(list.SelectedCount(), 0);
}

// A blank sorts before a digit, so in mode 2 " 10:00" comes before " 3:05", and "1:02:03", which
// gets no blank, goes last. In mode 3 "-1e1" counts as -10 and "x" falls where 0 would.
TEST(ListBoxItems, Sorting) {
  const struct {
    int mode;
    std::vector<ListItem> items;
    Texts rows;
  } cases[] = {
      {0, {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}}, {"c", "b", "a"}},
      {1, {{"beta", "", ""}, {"Alpha", "", ""}, {"alpha2", "", ""}, {"Gamma", "", ""}}, {"Alpha", "alpha2", "beta", "Gamma"}},
      // Times as characters, a blank before those with at most one ":".
      {2, {{"h", "1:02:03", ""}, {"m", "3:05", ""}, {"n", "9:59", ""}, {"t", "10:00", ""}}, {"t", "m", "n", "h"}},
      {3, {{"10", "", ""}, {"9.5", "", ""}, {"-1e1", "", ""}, {"x", "", ""}}, {"-1e1", "x", "9.5", "10"}},
      {4, {{"b", "", ""}, {"a", "", ""}}, {"b", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    CListBoxItems list;
    // The text doubles as the value, because a row without a value would give -1 as its data in
    // the check below.
    for (const ListItem& i : c.items) list.AddItem(i.text, i.text, i.time);
    list.Sort(c.mode);
    EXPECT_EQ(RowTexts(list), c.rows);
    // Sorting reorders the store itself, so row and entry agree again, whereas a shuffle changes
    // just the rows.
    for (int r = 0; r < list.RowCount(); ++r) EXPECT_EQ(list.RowData(r), r);
  }
}

}  // namespace
