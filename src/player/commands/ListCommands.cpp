// The commands on list boxes and song lists.
#include <string>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/ListBoxItems.h"
#include "document/ObjectHelpers.h"
#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/win32/Crt.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/CodePage.h"
#include "player/FileServices.h"
#include "player/PlayerDlg.h"
#include "player/executor/ScriptRun.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace {

// The save dialog of SongListSave.
constexpr char kListSaveFilter[] = "DA3Vuve file (*.m3l)|*.m3l|All Files (*.*)|*.*||";
constexpr char kListDefaultExtension[] = "tch";

// A random position 0..n-1 from the run-time's 15-bit generator.
size_t RandomIndex(size_t n) {
  // The quotient can be exactly 1, which gives n itself; the last return brings that down to n -
  // 1. The caller must make sure that n is not 0, since n - 1 would then wrap around.
  const double r = static_cast<double>(platform::CrtRand()) / platform::kCrtRandMax * static_cast<double>(n);
  const int i = platform::SaturateToInt(r);
  if (i < 0) return 0;
  return static_cast<size_t>(i) >= n ? n - 1 : static_cast<size_t>(i);
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}
std::string TrimLeft(const std::string& s) {
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  return s.substr(b);
}

// A song-list entry's name in a list box: between its last "\" and its last "."; the
// whole entry without either, and what follows the "\" when the "." lies before it.
std::string EntryName(const std::string& entry) {
  // "C:\Music\a.b.mp3" gives "a.b", and "C:\Music.old\song" gives "song". "song.mp3" has no
  // backslash and stays whole, as does "C:\Music\.mp3", whose name would be empty.
  const size_t slash = entry.rfind('\\');
  const size_t dot = entry.rfind('.');
  if (slash == std::string::npos || dot == std::string::npos) return entry;
  std::string name = dot > slash ? entry.substr(slash + 1, dot - slash - 1) : entry.substr(slash + 1);
  return name.empty() ? entry : name;
}

// The value each row stands for, in row order (selected rows only with bSelectedOnly).
std::vector<std::string> RowValues(const CListBoxItems& items, bool bSelectedOnly) {
  std::vector<std::string> values;
  for (int r = 0; r < items.RowCount(); ++r) {
    if (bSelectedOnly && !items.IsRowSelected(r)) continue;
    const ListItem* item = items.RowItem(r);
    values.push_back(item->value.empty() ? item->text : item->value);
  }
  return values;
}

// The list of a list box object that is shown; null otherwise.
CListBoxItems* ListOf(CPageObject* object) {
  if (object == nullptr || object->m_nKind != OBJ_LIST_BOX || !object->m_pListBox) return nullptr;
  return object->m_pListBox->GetItemStore();
}

}  // namespace

// Handles the song list itself and passes list box commands on to ListBoxCommand once the target
// is known to have a list. Changes made here by reset, add and delete are followed by
// PublishSongListState.
std::optional<LineResult> CPlayerDlg::ListCommand(CScriptRun& run, const CScriptLine& line) {
  const std::string& target = line.m_strTarget;
  const std::string& argument = line.m_strArgument;
  CListBoxItems* items = nullptr;
  switch (line.m_nType) {
    case CMD_LISTBOXADDITEM:
    case CMD_LISTBOXDELETEITEM:
    case CMD_LISTBOXSELECTITEM:
    case CMD_LISTBOXDESELECTITEM:
    case CMD_LISTBOXMOVEITEM:
    case CMD_LISTBOXSORTITEMS:
    case CMD_LISTBOXGETITEMS:
    case CMD_LISTBOXGETSELECTEDITEMS:
    case CMD_LISTBOXPARAM:
      items = ListOf(run.pTarget);
      // ListBoxCommand uses the target object and its list box without further tests, so a wrong
      // kind of object or one without a list has to stop here.
      if (items == nullptr || argument.empty()) return LineResult::Next;
      ListBoxCommand(run, line, *items);
      return LineResult::Next;
    case CMD_SONGLISTRESET:
      m_songList.clear();
      m_nSongIndex = 0;
      PublishSongListState();
      return LineResult::Next;
    case CMD_SONGLISTADD: {
      if (target.empty()) return LineResult::Next;
      std::string name = ResolveIndirectName(target);
      // "<File>" is the file last chosen in a file dialog; other macros stay as written.
      if (name == "<File>") name = ExpandPathMacros(name);
      m_songList.push_back(std::move(name));
      PublishSongListState();
      return LineResult::Next;
    }
    case CMD_SONGLISTDEL: {
      // Scripts count from 1, the vector from 0. Widening to 64 bits before the subtraction keeps
      // the smallest int from overflowing; a position outside the list deletes nothing.
      const int64_t i = static_cast<int64_t>(platform::SaturateToInt(m_evaluator.Evaluate(target))) - 1;
      if (i >= 0 && i < static_cast<int64_t>(m_songList.size())) {
        m_songList.erase(m_songList.begin() + i);
        PublishSongListState();
      }
      return LineResult::Next;
    }
    case CMD_SONGLISTLOAD:
      if (!target.empty())
        LoadSongList(ExpandPathMacros(ResolveIndirectName(target)), ResolveIndirectName(argument));
      return LineResult::Next;
    case CMD_SONGLISTRND: {
      const size_t n = m_songList.size();
      // Shuffles by 2n random swaps, which neither lose nor double an entry. The test of n keeps
      // RandomIndex from being called on an empty list.
      for (size_t k = 0; n > 0 && k < 2 * n; ++k) {
        const size_t i = RandomIndex(n);
        const size_t j = RandomIndex(n);
        std::swap(m_songList[i], m_songList[j]);
      }
      return LineResult::Next;
    }
    case CMD_SONGLISTSAVE: {
      // An empty target means the song list, just like "<List>"; any other target must be a list
      // box object.
      const bool songList = target.empty() || target.rfind("<List>", 0) == 0;
      if (!songList && (run.pTarget == nullptr || run.pTarget->m_nKind != OBJ_LIST_BOX)) return LineResult::Next;
      std::string path = ExpandPathMacros(ResolveIndirectName(argument));
      if (path.empty()) {
        CFileDialog dialog(FALSE, kListDefaultExtension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           kListSaveFilter, this);
        if (dialog.DoModal() != IDOK) return LineResult::Next;
        path = dialog.GetPathName();
      }
      // A list box object without its list (hidden) saves the song list.
      if (CListBoxItems* list = songList ? nullptr : ListOf(run.pTarget)) {
        std::vector<std::string> values;
        // Rows without a value or text are left out, and macros are expanded, so the file holds
        // the resulting paths.
        for (const std::string& v : RowValues(*list, false))
          if (!v.empty()) values.push_back(ExpandPathMacros(v));
        SaveSongList(path, values);
      } else {
        SaveSongList(path, m_songList);
      }
      return LineResult::Next;
    }
    default:
      return std::nullopt;
  }
}

// Carries out one list box command on the item store and then brings the window up to date:
// LayoutColumns where the content or the shown columns changed, Repaint after it. The caller
// guarantees a target with a list box and a non-empty argument.
void CPlayerDlg::ListBoxCommand(CScriptRun& run, const CScriptLine& line, CListBoxItems& items) {
  CPageObject& object = *run.pTarget;
  IListBoxWindow& window = *object.m_pListBox;
  const std::string& argument = line.m_strArgument;
  auto position = [&] { return platform::SaturateToInt(m_evaluator.Evaluate(argument)); };
  auto selectionScript = [&] { ExecuteScript(&object.m_scripts[5]); };
  switch (line.m_nType) {
    case CMD_LISTBOXADDITEM: {
      const std::string a = ExpandPathMacros(argument);
      // Keywords are compared as case-sensitive beginnings, after macros have been expanded.
      if (StartsWith(a, "RESET")) {
        items.DeleteAll();
        window.Repaint();
        return;
      }
      if (StartsWith(a, "RANDOMIZE")) return;
      if (StartsWith(a, "<List>")) {
        const int n = platform::SaturateToInt(m_evaluator.Evaluate(a.substr(6)));
        size_t first = 0, end = m_songList.size();
        // Picks one entry or the whole list: "<List>3" gives first = 2 and end = 3, "<List>0"
        // leaves the full range. A number past the end puts first at or beyond end, so nothing is
        // added.
        if (n >= 1) {
          first = static_cast<size_t>(n - 1);
          end = std::min(end, first + 1);
        }
        for (size_t k = first; k < end; ++k) {
          items.AddItem(EntryName(m_songList[k]), m_songList[k], "unkn.");
          if (items.m_bShowProgress) window.Repaint();
        }
      } else if (EndsWith(a, "[]$") || EndsWith(a, "$[]")) {
        const std::string base = a.substr(0, a.size() - 3);
        // Walks a script array from element 1: "Names[]$" loses its last three characters and
        // becomes "Names$[1]", "Names$[2]" and so on. A name that comes back unresolved marks the
        // end of the array.
        for (int k = 1; k < INT32_MAX; ++k) {
          const std::string name = base + "$[" + std::to_string(k) + "]";
          const std::string v = ResolveIndirectName(name);
          if (v == name) break;
          items.AddText(v);
        }
      } else {
        // Leading commas are skipped only to find the first two parts; an argument of nothing but
        // commas adds nothing.
        size_t b = 0;
        while (b < a.size() && a[b] == ',') ++b;
        if (b == a.size()) return;
        const size_t comma = a.find(',', b);
        const std::string first = TrimRight(a.substr(b, comma == std::string::npos ? std::string::npos : comma - b));
        std::string second;
        if (comma != std::string::npos) {
          const size_t next = a.find(',', comma + 1);
          second = a.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        }
        // A first part ending in "$" with a second part after the comma is a text to be split, as
        // in "Titles$,;". Only the first character of the separator counts.
        if (EndsWith(first, "$") && comma != std::string::npos && !second.empty()) {
          const std::string separator = ResolveIndirectName(second);
          items.AddDelimited(ResolveIndirectName(first), separator.empty() ? '\0' : separator[0]);
        } else {
          // Otherwise the whole argument, commas included, is tried as a file first, so an
          // existing file wins over text of the same wording. "STRING:" is cut off and the
          // remainder resolved once more.
          const std::string path = ExpandPathMacros(ResolveIndirectName(a));
          if (FileExists(path)) items.LoadListFile(path);
          else if (StartsWith(path, "STRING:")) items.AddText(ResolveIndirectName(path.substr(7)));
          else items.AddText(path);
        }
      }
      window.LayoutColumns();
      window.Repaint();
      return;
    }
    case CMD_LISTBOXDELETEITEM:
    case CMD_LISTBOXSELECTITEM:
    case CMD_LISTBOXDESELECTITEM:
    case CMD_LISTBOXMOVEITEM: {
      const int n = position();
      // Positions count from 1, and -1 is the one negative number let through to the item store; 0
      // and anything below -1 end the command.
      if (n != -1 && n <= 0) return;
      if (line.m_nType == CMD_LISTBOXDELETEITEM) {
        items.RemoveItem(n);
        window.LayoutColumns();
      } else if (line.m_nType == CMD_LISTBOXMOVEITEM) {
        items.MoveItem(n);
      } else if (items.SelectItem(n, line.m_nType == CMD_LISTBOXDESELECTITEM, items.m_bMultiSelect)) {
        // Repainted before the script runs, so that the new selection is on screen while the
        // script is at work.
        window.Repaint();
        selectionScript();
      }
      window.Repaint();
      return;
    }
    case CMD_LISTBOXSORTITEMS: {
      const std::string s = ExpandPathMacros(argument);
      // An unknown keyword leaves both the order and the window untouched.
      if (StartsWith(s, "RANDOMIZE")) items.Shuffle();
      else if (StartsWith(s, "NAME")) items.Sort(1);
      else if (StartsWith(s, "TIME")) items.Sort(2);
      else if (StartsWith(s, "VALUE")) items.Sort(3);
      else if (StartsWith(s, "REVERSE")) items.Sort(0);
      else return;
      window.Repaint();
      return;
    }
    case CMD_LISTBOXGETITEMS:
    case CMD_LISTBOXGETSELECTEDITEMS: {
      const bool selectedOnly = line.m_nType == CMD_LISTBOXGETSELECTEDITEMS;
      const std::string s = ResolveIndirectName(argument);
      if (StartsWith(s, "<List>")) {
        // Taken one by one, so that a value holding the separator stays one entry.
        for (const std::string& v : RowValues(items, selectedOnly))
          if (!v.empty()) m_songList.push_back(ExpandPathMacros(v));
        PublishSongListState();
        return;
      }
      std::string parts[4];
      const int n = SplitArguments(*this, 4, s, parts);
      // The parts are, in order, the variable for the text, the one for the indexes, the separator
      // and the variable for the count. Only the first is required, and its name must end in "$".
      if (n < 1 || !EndsWith(parts[0], "$")) return;
      const char separator = parts[2].empty() ? '\0' : parts[2][0];
      std::string text, indexes;
      const int count = items.GetItems(&text, &indexes, separator, selectedOnly);
      m_evaluator.SetStringVar(parts[0], text);
      if (!parts[1].empty()) m_evaluator.SetStringVar(parts[1], indexes);
      if (!parts[3].empty()) m_evaluator.SetNumericVar(parts[3], count);
      return;
    }
    case CMD_LISTBOXPARAM: {
      const std::string s = ResolveIndirectName(argument);
      const size_t eq = s.find('=');
      std::string value = TrimLeft(ResolveIndirectName(eq == std::string::npos ? s : s.substr(eq + 1)));
      // The key is the whole text in lower case, value included, so the switches below can look at
      // its ending: "Drag&Drop=OFF" becomes "drag&drop=off". The value above keeps its case for
      // variable names.
      const std::string key = TrimRight(platform::Cp1252Lower(s));
      if (StartsWith(key, "drag&drop")) {
        // Drag and drop is on unless the text ends in "off", while numbers and times are hidden
        // unless it ends in "on"; an unclear ending therefore works in opposite directions.
        items.m_bAcceptDrops = !EndsWith(key, "off");
        window.UpdateDropAcceptance();
      } else if (StartsWith(key, "numbers")) {
        items.m_bHideNumbers = !EndsWith(key, "on");
        window.LayoutColumns();
        window.Repaint();
      } else if (StartsWith(key, "times")) {
        items.m_bHideTimes = !EndsWith(key, "on");
        window.LayoutColumns();
        window.Repaint();
      } else if (StartsWith(key, "idtags")) {
        // This flag makes the "<List>" form of the add command repaint after each entry instead of
        // only at the end.
        items.m_bShowProgress = EndsWith(key, "on");
      } else if (StartsWith(key, "mpegaccurate")) {
        items.m_bMpegAccurate = EndsWith(key, "on");
      } else if ((StartsWith(key, "background") || StartsWith(key, "text")) && eq != std::string::npos) {
        // The name of the colour picker's variable stands for its content, which is then split
        // like a colour written out.
        if (value == "CBK_SelColor") {
          std::string chosen;
          m_evaluator.GetStringVar("CBK_SelColor", chosen);
          value = chosen;
        }
        std::string rgb[3];
        if (SplitArguments(*this, 3, value, rgb) < 1) return;
        COLORREF color = 0;
        for (int k = 0; k < 3; ++k) {
          const int c = rgb[k].empty() ? 0 : platform::SaturateToInt(m_evaluator.Evaluate(rgb[k]));
          // Red goes into the low byte: "255,128,0" becomes 0x000080FF. A part left empty counts
          // as 0, and only the low eight bits are kept, so 256 gives 0 and -1 gives 255.
          color |= static_cast<COLORREF>(c & 0xFF) << (8 * k);
        }
        if (StartsWith(key, "background")) items.m_crBack = color;
        else items.m_crText = color;
        window.ApplyColors();
        window.Repaint();
      }
      return;
    }
    default:
      return;
  }
}
