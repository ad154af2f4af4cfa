// The commands on objects: showing, hiding and moving them, animated GIFs, grid cells;
// the texts and pictures have files of their own.
#include <cmath>
#include <limits>
#include <string>

#include "document/Page.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "document/TimerIds.h"
#include "media/ImagePopup.h"
#include "player/PlayerDlg.h"
#include "player/commands/ObjectCommands.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace {

// Runs the script commands that act on one object, each a case of a switch on the line's type. A
// case changes the run's target object and, where its look changes, adds the area to the run's
// redraw rectangle. A line without the object or argument it needs is skipped with Next, so the
// script goes on. Text and picture-file commands are passed to objcmd functions, and a type with
// no case gives nullopt. Expression results go through WholeValue before they serve as coordinates
// or cell indexes.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Adds an area to the run's redraw rectangle and inflates the whole by one pixel.
void AddAndInflate(CScriptRun& run, const RECT& area) {
  run.AddRedraw(area);
  // The whole gathered rectangle grows, so calls add up: a move calls this for the old and then
  // the new bounds, and the old ones end up with two pixels of margin, the new ones with one.
  run.rcRedraw = docrect::Inflated(run.rcRedraw, 1);
}

}  // namespace

namespace objcmd {

int WholeValue(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it as for
  // values beyond int. So 3e9 gives 2147483647 and -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace objcmd

// Defined where ImagePopup.h is included, because delete needs the complete type to run the
// destructor.
void CPlayerDlg::ImagePopupDeleter::operator()(CImagePopup* pPopup) const { delete pPopup; }

std::optional<LineResult> CPlayerDlg::ObjectCommand(CScriptRun& run, const CScriptLine& line) {
  CPageObject* const o = run.pTarget;
  // The page of a "page::object" target, else the current one.
  CPage* const page = run.pTargetPage != nullptr ? run.pTargetPage : m_pageManager.GetCurrentPage();
  switch (line.m_nType) {
    case CMD_HIDE:
    case CMD_SHOW:
    case CMD_INVERT: {
      if (o == nullptr) return LineResult::Next;
      // Read before ShowObject can change the flag: CMD_INVERT hides exactly what was shown, and
      // the caret step below needs the earlier state.
      const BOOL wasShown = !o->m_bHidden;
      const BOOL hide = line.m_nType == CMD_HIDE ? TRUE : line.m_nType == CMD_SHOW ? FALSE : wasShown;
      if (page != nullptr) page->ShowObject(this, o, hide, FALSE, &m_pageManager);
      run.AddRedraw(line.m_nType == CMD_SHOW ? o->m_rect : docrect::Inflated(o->m_rect, 2));
      // Showing an input box that is already shown puts the caret in it, all its text
      // selected, and the keys go to the window.
      if (line.m_nType == CMD_SHOW && page != nullptr && page == m_pageManager.GetCurrentPage() &&
          o->m_nKind == OBJ_INPUT_BOX && wasShown && o->m_pTextField) {
        o->m_pTextField->SetFocus();
        o->m_pTextField->SelectAll();
        TakeFocus();
      }
      return LineResult::Next;
    }
    case CMD_MOVEOBJECT: {
      if (o == nullptr || line.m_strArgument.empty()) return LineResult::Next;
      std::string parts[4];
      const int n = SplitArguments(*this, 4, ResolveIndirectName(line.m_strArgument), parts);
      if (n != 2 && n != 4) return LineResult::Next;
      const int x = objcmd::WholeValue(m_evaluator.Evaluate(parts[0]));
      const int y = objcmd::WholeValue(m_evaluator.Evaluate(parts[1]));
      int64_t w = int64_t(o->m_rect.right) - o->m_rect.left, h = int64_t(o->m_rect.bottom) - o->m_rect.top;
      BOOL resized = FALSE;
      if (n == 4) {
        const int nw = objcmd::WholeValue(m_evaluator.Evaluate(parts[2]));
        const int nh = objcmd::WholeValue(m_evaluator.Evaluate(parts[3]));
        // Asking for the present size is no resize: a 40 by 20 object given 10,10,40,20 only
        // moves.
        resized = nw != w || nh != h;
        w = nw, h = nh;
      }
      // Must come before m_rect changes, or the old place would not be added; the second call
      // below adds the new one.
      AddAndInflate(run, o->GetBounds());
      // A group keeps its rectangle: its members move with it.
      if (o->m_nKind != OBJ_GROUP)
        o->m_rect = RECT{docrect::Sat(x), docrect::Sat(y), docrect::Sat(int64_t(x) + w), docrect::Sat(int64_t(y) + h)};
      else
        resized = FALSE;
      if (page != nullptr) page->MoveObject(o, x, y, resized);
      if (o->m_nKind == OBJ_VIDEO && o->m_pVideoWnd) o->VideoCommand(17, this, nullptr);
      AddAndInflate(run, o->GetBounds());
      return LineResult::Next;
    }
    case CMD_AGIFPLAY:
      if (o != nullptr && o->m_pGif && o->GetGifFrameDelay(o->m_nParam2) >= 1 &&
          doctimers::IsGifTimerId(o->m_nTimerId))
        SetTimer(static_cast<UINT>(o->m_nTimerId), o->GetGifFramePeriod(o->m_nParam2));
      return LineResult::Next;
    case CMD_AGIFSTOP:
      if (o != nullptr) o->KillGifTimer(this);
      return LineResult::Next;
    case CMD_AGIFRESET:
      if (o != nullptr) {
        // Only the frame goes back to 0; the timer is left alone, so a GIF that is playing plays
        // on from there.
        o->m_nParam2 = 0;
        run.AddRedraw(o->m_rect);
      }
      return LineResult::Next;
    case CMD_MATRIXSET:
    case CMD_MATRIXGET: {
      if (o == nullptr || line.m_strArgument.empty()) return LineResult::Next;
      // grid[column,row]: the index after the last "[", cut at the last "]" in it; the
      // row after its last ",".
      const std::string name = ResolveIndirectName(line.m_strTarget);
      std::string columnText, rowText;
      // For grid[2, 3] the index is "2, 3", giving column 2 and row 3 once trimmed; grid[4] means
      // column 4, row 0, and a name without brackets means cell 0,0.
      if (const size_t open = name.rfind('['); open != std::string::npos) {
        std::string index = name.substr(open + 1);
        if (const size_t close = index.rfind(']'); close != std::string::npos) index.erase(close);
        if (const size_t comma = index.rfind(','); comma != std::string::npos) {
          rowText = index.substr(comma + 1);
          columnText = index.substr(0, comma);
        } else {
          columnText = index;
        }
      }
      columnText = Trimmed(columnText);
      rowText = Trimmed(rowText);
      const int column = columnText.empty() ? 0 : objcmd::WholeValue(m_evaluator.Evaluate(columnText));
      const int row = rowText.empty() ? 0 : objcmd::WholeValue(m_evaluator.Evaluate(rowText));
      if (line.m_nType == CMD_MATRIXSET) {
        o->SetGridCell(column, row, objcmd::WholeValue(m_evaluator.Evaluate(line.m_strArgument)));
        run.AddRedraw(o->m_rect);
      } else {
        // Here the argument is the name of the variable that receives the cell, not an expression,
        // and no redraw is added because no cell was set.
        m_evaluator.SetNumericVar(line.m_strArgument, o->GetGridCell(column, row));
      }
      return LineResult::Next;
    }
    case CMD_DISPLAYVALUE:
    case CMD_LOADTEXT:
      return objcmd::TextCommand(*this, run, line);
    case CMD_REPLACEIMAGE:
    case CMD_VIEWIMAGE:
      return objcmd::PictureFileCommand(*this, run, line);
    default:
      return std::nullopt;
  }
}
