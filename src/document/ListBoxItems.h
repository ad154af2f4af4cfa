// The items of a list box object and the rows that show them: the store of entries
// (text, time text, value), the rows in their shown order each referring to the entry
// it shows, their selection, and the column widths. The window draws what this holds.
#pragma once

#include <string>
#include <vector>

#include "document/ListFile.h"
#include "platform/win32/Types.h"

struct ListItem {
  std::string text;
  std::string time;
  std::string value;
};

class CListBoxItems {
 public:
  // Widths measured in the list's font.
  struct Metrics {
    int numberBase = 0;      // "." + 8
    int digitWidth = 0;      // the widest digit
    int unknWidth = 0;       // "unkn." + 16
    int shortTimeWidth = 0;  // ":" + 4 digits + 12
    int longTimeWidth = 0;   // 6 digits + 2 ":" + 8
  };
  struct Columns {
    int number = 0;
    int text = 0;
    int time = 0;
  };

  // The three columns for a client width. With bScrollBarHidden (the window is wider
  // than its object by the bar) the bar's width is taken off while no bar is needed.
  Columns LayoutColumns(const Metrics& m, int clientWidth, bool bScrollBarHidden, int rowsPerPage,
                        int scrollBarWidth) const;

  // Appends {text, "unkn.", no value}; an empty text adds nothing.
  bool AddText(const std::string& text);
  // Appends {text, time, value}; false for an empty text, which adds nothing.
  bool AddItem(const std::string& text, const std::string& value, const std::string& time);
  // Each part followed by the separator through AddText; the rest after the last
  // separator is not added. False only without text.
  bool AddDelimited(const std::string& text, char separator);
  // Every non-empty line of a list file as an item {line, "", ""}; "The list file is
  // too big" above the limit. True when the file was read.
  bool LoadListFile(const std::string& path);

  // n = -1: everything; 1..rows: row n-1 and its entry; other n nothing.
  void RemoveItem(int n);
  void DeleteAll();

  // Selects or deselects row n (1-based) or, with -1, every row (only when several may
  // be selected or when deselecting). True when a single row changed, which runs the
  // selection script.
  bool SelectItem(int n, bool bDeselect, bool bMultiSelect);
  // Exchanges the single selected row's entry with row n's, the selection following;
  // false (nothing done) unless exactly one row is selected and 1 <= n <= rows.
  bool MoveItem(int n);
  // The values of the rows in order (selected ones only with bSelectedOnly), each
  // followed by the separator, and the rows' 1-based numbers likewise. A separator of 0
  // appends nothing. Returns the number of rows taken.
  int GetItems(std::string* text, std::string* indexes, char separator, bool bSelectedOnly) const;

  // Shows the entries in a random order (the run-time's rand()); the store keeps its order.
  void Shuffle();
  // 0 reverse, 1 by text without case, 2 by time text, 3 by value as a number; the
  // store is reordered and the rows show it in order. Other modes nothing.
  void Sort(int mode);

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  int ItemCount() const { return static_cast<int>(m_items.size()); }
  // A row's "%d." number, entry, item data (its entry's index when the entry has a
  // value, else -1) and states. Rows out of range give empty texts, -1 and false.
  std::string RowNumberText(int row) const;
  const ListItem* RowItem(int row) const;
  int RowData(int row) const;
  bool IsRowSelected(int row) const;
  int SelectedCount() const;
  const ListItem& Item(int index) const { return m_items[static_cast<size_t>(index)]; }

  // Some entry's time text is longer than 5 characters.
  bool m_bLongTimes = false;
  bool m_bHideNumbers = false;
  bool m_bHideTimes = false;
  // The current row, -1 for none.
  int m_nCurrent = -1;
  // Files dropped from the shell are taken; the list repaints after each song-list entry
  // added; accurate MPEG timing (kept, nothing reads it).
  bool m_bAcceptDrops = false;
  bool m_bShowProgress = false;
  bool m_bMpegAccurate = false;
  // Several rows may be selected.
  bool m_bMultiSelect = false;
  COLORREF m_crBack = 0xFFFFFF;
  COLORREF m_crText = 0;

 private:
  struct Row {
    int entry = 0;
    bool selected = false;
  };
  void ShowItem(int index);
  std::vector<ListItem> m_items;
  std::vector<Row> m_rows;
};
