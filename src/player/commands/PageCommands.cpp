// The commands on pages, timers, messages and document switches; the waits (Pause,
// MoveTo, Refresh) are in WaitCommands.cpp.
#include <cctype>
#include <string>

#include "document/ObjectKind.h"
#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/win32/Crt.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace {

// Runs the script commands that change the page, set timers, show a message or open another
// document, chosen by a switch on the line's type. A page change by name is carried out inside the
// command, between preparing and starting a transition. A document switch is only noted in pending
// members and left to a timer, and the running script ends. The timer commands work out a delay,
// kill the timer they are about to set, store in members what it is for, and start it.
constexpr const char* kChosenFileName = "<File>";
constexpr const char* kNewWindow = "NEW_WINDOW";
constexpr UINT kSwitchPeriod = 100;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "NEW_WINDOW" alone or followed by a comma (and a start page) opens a new player.
bool AsksForNewWindow(const std::string& a) {
  // The 10 is the length of kNewWindow and must change with it. "NEW_WINDOW,Intro" passes and
  // "NEW_WINDOWS" does not; a shorter text already fails the compare, so a[10] is not read past
  // the end.
  return a.compare(0, 10, kNewWindow) == 0 && (a.size() == 10 || a[10] == ',');
}

}  // namespace

std::optional<LineResult> CPlayerDlg::PageCommand(CScriptRun& run, const CScriptLine& line) {
  switch (line.m_nType) {
    case CMD_FIRSTPAGE: GotoPage(0, -1, -1, PAGE_FIRST, std::string()); return LineResult::Next;
    case CMD_LASTPAGE: GotoPage(0, -1, -1, PAGE_LAST, std::string()); return LineResult::Next;
    case CMD_NEXTPAGE: GotoPage(0, -1, -1, PAGE_NEXT, std::string()); return LineResult::Next;
    case CMD_PREVPAGE: GotoPage(0, -1, -1, PAGE_PREVIOUS, std::string()); return LineResult::Next;
    case CMD_PAGE: CmdPage(line); return LineResult::Next;
    case CMD_EXIT: OnOK(); return LineResult::Next;
    case CMD_PAGETIMER: CmdPageTimer(line, PAGE_TIMER_GOTO); return LineResult::Next;
    case CMD_EXITTIMER: CmdPageTimer(line, PAGE_TIMER_EXIT); return LineResult::Next;
    case CMD_SCRIPTTIMER: CmdScriptTimer(line); return LineResult::Next;
    case CMD_MESSAGE: CmdMessage(line); return LineResult::Next;
    case CMD_RUNZVD: return CmdRunZvd(line);
    case CMD_PAUSE: return CmdPause(line);
    case CMD_REFRESH: return CmdRefresh(run);
    case CMD_MOVETO: return CmdMoveTo(run, line);
    default: return std::nullopt;
  }
}

bool CPlayerDlg::FocusIsOnListBox() const {
  const HWND focus = ::GetFocus();
  if (focus == nullptr) return false;
  for (CPage* page : {m_pageManager.m_pMasterLayer.get(), m_pageManager.GetCurrentPage(),
                      m_pageManager.m_pMasterPage.get()}) {
    if (page == nullptr) continue;
    for (const auto& object : page->m_objects) {
      if (object->m_nKind != OBJ_LIST_BOX || !object->m_pListBox) continue;
      const HWND list = object->m_pListBox->GetListWindow();
      // The focus may sit on a child of the list's window, which counts as the list box too.
      if (list != nullptr && (list == focus || ::IsChild(list, focus))) return true;
    }
  }
  return false;
}

void CPlayerDlg::CmdPage(const CScriptLine& line) {
  if (line.m_strTarget.empty()) return;
  // A page change of its own: only the page timer and script timer 4 go, and a list box
  // keeps the keyboard focus.
  g_bInterruptWait = TRUE;
  if (!FocusIsOnListBox()) TakeFocus();
  if (m_hWnd != nullptr) {
    CWnd::KillTimer(IDT_PAGE_TIMER);
    CWnd::KillTimer(IDT_SCRIPT_TIMER);
  }
  m_nPageTimerMode = PAGE_TIMER_NONE;
  PrepareTransition();
  std::string name = ResolveIndirectName(line.m_strTarget);
  if (name == kChosenFileName) name = theApp.m_strChosenFile;
  const int changed = m_pageManager.GotoPageByName(name, TRUE);
  ActivatePage();
  // The window is invalidated here only when no transition starts. This step and ActivatePage run
  // even if the page did not change; the page script needs a change.
  if (StartTransition() == nullptr && m_hWnd != nullptr) Invalidate(FALSE);
  if (changed) StartPageScript(1);
}

void CPlayerDlg::CmdPageTimer(const CScriptLine& line, int mode) {
  const std::string& target = line.m_strTarget;
  if (target.empty() || m_hWnd == nullptr) return;
  // Plain digits are taken directly; a text such as "n*100" reads as 0 here and is evaluated
  // instead.
  int delay = platform::CrtAtoi(target.c_str());
  if (delay < 1) {
    // Not a number: an expression, whose value below 1 only cancels the pending timer.
    delay = platform::SaturateToInt(m_evaluator.Evaluate(target));
    CWnd::KillTimer(IDT_PAGE_TIMER);
    if (delay < 1) return;
  }
  CWnd::KillTimer(IDT_PAGE_TIMER);
  m_nPageTimerMode = mode;
  // The target is resolved as the timer is set; an exit timer has no target and leaves the stored
  // one as it was.
  if (mode == PAGE_TIMER_GOTO) m_strPageTimerTarget = ResolveIndirectName(line.m_strArgument);
  CWnd::SetTimer(IDT_PAGE_TIMER, static_cast<UINT>(delay));
}

void CPlayerDlg::CmdScriptTimer(const CScriptLine& line) {
  if (line.m_strTarget.empty() || line.m_strArgument.empty() || m_hWnd == nullptr) return;
  int delay = platform::CrtAtoi(line.m_strArgument.c_str());
  if (delay <= 0) {
    delay = platform::SaturateToInt(m_evaluator.Evaluate(line.m_strArgument));
    // Unlike the page timer, a value below 1 does not cancel: the timer is still set, with 0,
    // which Windows raises to its shortest period. A negative value would become a huge UINT in
    // the cast below.
    if (delay < 1) delay = 0;
  }
  std::string name = ResolveIndirectName(line.m_strTarget);
  UINT_PTR id = IDT_SCRIPT_TIMER;
  std::string* slot = &m_strScriptTimer;
  const size_t eq = name.find('=');
  // "TimerB=Blink" sets timer B with the name Blink, and "x=Blink" sets the plain timer with that
  // name. A text that begins with "=" has no prefix and is kept whole.
  if (eq != std::string::npos && eq >= 1) {
    // A prefix names timer A, B or C in any case; any other prefix is the plain timer,
    // and either way the name is what follows the "=".
    const std::string prefix = Lower(name.substr(0, eq));
    name.erase(0, eq + 1);
    if (prefix == "timera") {
      id = IDT_SCRIPT_TIMER_A, slot = &m_strScriptTimerA;
    } else if (prefix == "timerb") {
      id = IDT_SCRIPT_TIMER_B, slot = &m_strScriptTimerB;
    } else if (prefix == "timerc") {
      id = IDT_SCRIPT_TIMER_C, slot = &m_strScriptTimerC;
    }
  }
  // Each of the four timers has its own id and name slot, so setting one replaces only its own
  // pending run.
  CWnd::KillTimer(id);
  *slot = name;
  CWnd::SetTimer(id, static_cast<UINT>(delay));
}

void CPlayerDlg::CmdMessage(const CScriptLine& line) {
  std::string text = ResolveIndirectName(line.m_strTarget);
  const std::string& argument = line.m_strArgument;
  if (!argument.empty()) {
    const std::string named = ResolveIndirectName(argument);
    // A changed text means the argument stood for something else, and that is shown; an unchanged
    // one is evaluated, so "n+1" with n at 4 shows the expression followed by 5.
    if (named != argument) {
      text += "\n" + named;
    } else {
      // The expression and its value, which keeps a trailing blank.
      const double value = m_evaluator.Evaluate(argument);
      text += "\n" + argument + " : " + CEvaluator::NumberToText(value) + " ";
    }
  }
  ::MessageBox(m_hWnd, text.c_str(), m_strTitle.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

LineResult CPlayerDlg::CmdRunZvd(const CScriptLine& line) {
  if (!line.m_strTarget.empty()) {
    const std::string path = ExpandPathMacros(ResolveIndirectName(line.m_strTarget));
    const std::string argument = ResolveIndirectName(line.m_strArgument);
    if (AsksForNewWindow(argument)) {
      const int result = RunProgram(path, argument, 5);
      m_evaluator.SetNumericVar("CBK_ReturnVal", result);
      if (CPageObject* display = FindObject("CBK_ReturnVal", TRUE)) {
        display->m_strText = std::to_string(result);
        InvalidateRect(display->m_rect, TRUE);
      }
    } else {
      // The document opens from the switch timer, once no script runs any more.
      if (CPage* page = m_pageManager.GetCurrentPage()) ExecuteScript(&page->GetExitScript());
      // Path and argument were resolved before the exit script ran, so what that script changes
      // does not alter them. The pending members are set after it and replace a switch the script
      // itself may have noted.
      StopScripts();
      m_strPendingDoc = path;
      m_strPendingPage = argument;
      m_strPendingDocFolder.clear();
      if (m_hWnd != nullptr) CWnd::SetTimer(IDT_SWITCH_DOCUMENT, kSwitchPeriod);
    }
  }
  // Reached with an empty target and after a new window too: the script ends in every case.
  m_bScriptRunning = 0;
  return LineResult::EndFalse;
}
