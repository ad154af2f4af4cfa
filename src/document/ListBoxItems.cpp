/*
 * Keeps two vectors: the entries, and the rows, which each hold the index of one entry and a
 * selection flag. Adding appends to both, so every entry has exactly one row; removing, shuffling
 * and sorting keep that pairing, and rows index m_items without a further check because of it.
 * RemoveItem, SelectItem and MoveItem count rows from 1, while m_nCurrent and the row readers
 * count from 0. Shuffle and Sort rebuild the rows, which drops the selection and the current row.
 */
#include "document/ListBoxItems.h"

#include <algorithm>
#include <cstdio>

#include "platform/win32/CodePage.h"
#include "platform/win32/Crt.h"
#include "platform/win32/MessageBox.h"

CListBoxItems::Columns CListBoxItems::LayoutColumns(const Metrics& m, int clientWidth, bool bScrollBarHidden,
                                                    int rowsPerPage, int scrollBarWidth) const {
  int w = clientWidth;
  if (bScrollBarHidden && rowsPerPage >= RowCount()) w -= scrollBarWidth;
  Columns c;
  if (m_bHideNumbers || m_items.empty()) {
    c.number = 2;
  } else {
    c.number = m.numberBase;
    // Adds one digit width per decimal digit of the entry count: 120 entries take n through 120,
    // 12 and 1, so three are added.
    for (size_t n = m_items.size(); n > 0; n /= 10) c.number += m.digitWidth;
  }
  if (m_bHideTimes) c.time = 2;
  else c.time = std::max(m_bLongTimes ? m.longTimeWidth : m.shortTimeWidth, m.unknWidth);
  // In a narrow window the time column gives way first, then both side columns share the width.
  // With w 100, number 30 and time 80, time shrinks to 70 and text to 0; with w 25 time would be
  // -5, so both become 12 and text gets 1.
  if (w - c.time - c.number < 0) {
    c.time = w - c.number;
    if (c.time < 0) c.time = c.number = w / 2;
  }
  c.text = w - c.time - c.number;
  return c;
}

void CListBoxItems::ShowItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  m_rows.push_back(Row{index, false});
}

bool CListBoxItems::AddText(const std::string& text) {
  if (text.empty()) return true;
  m_items.push_back(ListItem{text, "unkn.", std::string()});
  ShowItem(ItemCount() - 1);
  return true;
}

bool CListBoxItems::AddItem(const std::string& text, const std::string& value, const std::string& time) {
  if (text.empty()) return false;
  // "59:59" still fits the short column, "1:00:00" does not; one long time widens the column for
  // all rows.
  if (time.size() > 5) m_bLongTimes = true;
  m_items.push_back(ListItem{text, time, value});
  ShowItem(ItemCount() - 1);
  return true;
}

bool CListBoxItems::AddDelimited(const std::string& text, char separator) {
  if (text.empty()) return false;
  // No separator character: nothing is followed by it.
  if (separator == '\0') return true;
  size_t start = 0;
  // "a;b;c" split at ';' adds a and b. Empty parts, as in "a;;b;", are dropped by AddText.
  for (size_t sep = text.find(separator); sep != std::string::npos; sep = text.find(separator, start)) {
    AddText(text.substr(start, sep - start));
    start = sep + 1;
  }
  return true;
}

bool CListBoxItems::LoadListFile(const std::string& path) {
  std::string text;
  const listfile::ReadStatus status = listfile::ReadListFile(path, &text);
  if (status == listfile::ReadStatus::TooBig) platform::AfxMessageBox(listfile::kListFileTooBig, MB_OK);
  if (status != listfile::ReadStatus::Ok) return false;
  for (std::string& line : listfile::SplitListLines(text)) {
    if (line.empty()) continue;
    // Stored directly because AddText would set the time to "unkn.". The vector of lines lives
    // until the loop ends, so each line can be moved out of it.
    m_items.push_back(ListItem{std::move(line), std::string(), std::string()});
    ShowItem(ItemCount() - 1);
  }
  return true;
}

void CListBoxItems::DeleteAll() {
  m_items.clear();
  m_rows.clear();
  m_nCurrent = -1;
}

void CListBoxItems::RemoveItem(int n) {
  if (n == -1) {
    DeleteAll();
    return;
  }
  if (n < 1 || n > RowCount()) return;
  // The row goes with the entry it shows; references past that entry move down.
  const int entry = m_rows[static_cast<size_t>(n - 1)].entry;
  m_rows.erase(m_rows.begin() + (n - 1));
  m_items.erase(m_items.begin() + entry);
  // Rows showing entries 2, 0, 1 become 2, 1 when row 2 is removed with entry 0; they must then
  // read 1, 0 to show the same entries as before.
  for (Row& r : m_rows)
    if (r.entry > entry) --r.entry;
  if (m_nCurrent >= RowCount()) m_nCurrent = -1;
}

bool CListBoxItems::SelectItem(int n, bool bDeselect, bool bMultiSelect) {
  // Addressing all rows clears the current row and returns false even when flags changed, so only
  // a change to a single row reports true.
  if (n == -1) {
    if (bMultiSelect || bDeselect)
      for (Row& r : m_rows) r.selected = !bDeselect;
    m_nCurrent = -1;
    return false;
  }
  if (n < 1 || n > RowCount()) return false;
  Row& row = m_rows[static_cast<size_t>(n - 1)];
  // The row is already in the state asked for, so the call changes neither the selection nor the
  // current row.
  if (row.selected != bDeselect) return false;
  // A list of single selection has one selected row at most.
  if (!bDeselect && !bMultiSelect)
    for (Row& r : m_rows) r.selected = false;
  row.selected = !bDeselect;
  m_nCurrent = n - 1;
  return true;
}

// Exchanges, does not insert: rows A, B, C with A selected become C, B, A after MoveItem(3). The
// entries' contents are swapped in the store while the rows keep their indexes, so this also works
// in a shuffled order. Naming the selected row itself swaps nothing but still makes it current and
// returns true.
bool CListBoxItems::MoveItem(int n) {
  if (SelectedCount() != 1 || n < 1 || n > RowCount()) return false;
  const auto it = std::find_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.selected; });
  const size_t i = static_cast<size_t>(it - m_rows.begin());
  const size_t j = static_cast<size_t>(n - 1);
  if (i != j) {
    std::swap(m_items[static_cast<size_t>(m_rows[i].entry)], m_items[static_cast<size_t>(m_rows[j].entry)]);
    m_rows[i].selected = false;
    m_rows[j].selected = true;
  }
  m_nCurrent = static_cast<int>(j);
  return true;
}

// Takes an entry's text when its value is empty. Both outputs are appended to, not cleared, and
// either may be null; rows 3 and 5 with ';' add "3;5;" to indexes.
int CListBoxItems::GetItems(std::string* text, std::string* indexes, char separator, bool bSelectedOnly) const {
  int taken = 0;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    if (bSelectedOnly && !m_rows[r].selected) continue;
    const ListItem& item = m_items[static_cast<size_t>(m_rows[r].entry)];
    if (text != nullptr) {
      *text += item.value.empty() ? item.text : item.value;
      if (separator != '\0') *text += separator;
    }
    if (indexes != nullptr) {
      *indexes += std::to_string(r + 1);
      if (separator != '\0') *indexes += separator;
    }
    ++taken;
  }
  return taken;
}

// Draws indexes from a pool without putting them back, so each entry is shown once.
void CListBoxItems::Shuffle() {
  std::vector<int> pool(m_items.size());
  for (size_t k = 0; k < pool.size(); ++k) pool[k] = static_cast<int>(k);
  m_rows.clear();
  m_nCurrent = -1;
  while (!pool.empty()) {
    const size_t left = pool.size();
    size_t pos = static_cast<size_t>(
        std::max(0, platform::SaturateToInt(static_cast<double>(platform::CrtRand()) / platform::kCrtRandMax *
                                            static_cast<double>(left))));
    // A draw equal to kCrtRandMax scales to left itself, one past the last index of the pool.
    if (pos >= left) pos = left - 1;
    ShowItem(pool[pos]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pos));
  }
}

namespace {

// The leading space sorts below the digits, so " 59:59" comes before "1:00:00".
std::string TimeKey(const std::string& time) {
  const std::string lower = platform::Cp1252Lower(time);
  // Minutes and seconds sort before hours, minutes and seconds.
  return std::count(time.begin(), time.end(), ':') <= 1 ? " " + lower : lower;
}

// Compares bytes as unsigned, since a signed char would put accented letters before the ASCII
// ones.
bool Before(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

void CListBoxItems::Sort(int mode) {
  if (mode < 0 || mode > 3) return;
  if (mode == 0) {
    std::reverse(m_items.begin(), m_items.end());
  } else {
    std::vector<std::pair<std::string, ListItem>> keyed;
    keyed.reserve(m_items.size());
    // Keys are built once per entry rather than at every comparison. std::move is only a cast
    // here, so the key is computed from the item before the pair's construction empties it.
    for (ListItem& item : m_items)
      keyed.emplace_back(mode == 1 ? platform::Cp1252Lower(item.text) : mode == 2 ? TimeKey(item.time) : std::string(),
                         std::move(item));
    if (mode == 3) {
      // Mode 3 reads the number from the text field and leaves the keys empty. Stable sorting
      // keeps entries that compare equal in their store order.
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return platform::CrtAtof(a.second.text.c_str()) < platform::CrtAtof(b.second.text.c_str());
      });
    } else {
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
    }
    for (size_t k = 0; k < keyed.size(); ++k) m_items[k] = std::move(keyed[k].second);
  }
  m_rows.clear();
  m_nCurrent = -1;
  for (int k = 0; k < ItemCount(); ++k) ShowItem(k);
}

std::string CListBoxItems::RowNumberText(int row) const {
  if (row < 0 || row >= RowCount()) return std::string();
  return std::to_string(row + 1) + ".";
}

const ListItem* CListBoxItems::RowItem(int row) const {
  if (row < 0 || row >= RowCount()) return nullptr;
  return &m_items[static_cast<size_t>(m_rows[static_cast<size_t>(row)].entry)];
}

// The result is the index in the store, which differs from the row number once the rows are
// shuffled.
int CListBoxItems::RowData(int row) const {
  const ListItem* item = RowItem(row);
  if (item == nullptr || item->value.empty()) return -1;
  return m_rows[static_cast<size_t>(row)].entry;
}

bool CListBoxItems::IsRowSelected(int row) const {
  return row >= 0 && row < RowCount() && m_rows[static_cast<size_t>(row)].selected;
}

int CListBoxItems::SelectedCount() const {
  return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.selected; }));
}
