// The script executor: runs a script's lines, handles the statements (assignment, If,
// Else, End, For, Next) itself, resolves each line's target and dispatches the commands
// on their id. Runs nest (For bodies, RunScript, scripts started while a command pumps
// messages); each keeps its own position, If stack and redraw rectangle, and all share
// the player window's run marks.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "player/commands/ObjectCommands.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace {


constexpr const char* kRecursion = "Recursion in Script reached 50 levels.";

// White space as the C library knows it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A number's whole part, as a whole-number conversion gives it, saturated to 32 bits
// (NaN is 0).
int64_t WholePart(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int64_t>(v);
}

bool IsEndlessLimit(const std::string& limit) {
  return limit == "infinity" || limit == "INFINITY" || limit == "Infinity";
}

bool IsPictureCommand(int id) { return (id >= CMD_SETIMAGEORIGIN && id <= CMD_RESTOREIMAGE) || (id >= CMD_SCROLLIMAGEVIEW && id <= CMD_SETIMAGEBKGCOLOR); }

// Counts a run (and its nesting) for as long as it lasts.
class RunCount {
 public:
  RunCount(int& active, int& nesting) : m_active(active), m_nesting(nesting) { ++m_active, ++m_nesting; }
  ~RunCount() { --m_active, --m_nesting; }
  RunCount(const RunCount&) = delete;
  RunCount& operator=(const RunCount&) = delete;

 private:
  int& m_active;
  int& m_nesting;
};

}  // namespace

int SplitArguments(CPlayerDlg& player, int n, const std::string& text, std::string* out) {
  const std::string t = player.ResolveIndirectName(text);
  int written = 0;
  size_t start = 0;
  while (written < n && start <= t.size()) {
    size_t comma = t.find(',', start);
    if (comma == std::string::npos) comma = t.size();
    if (comma > start) out[written++] = t.substr(start, comma - start);
    start = comma + 1;
  }
  return written;
}

BOOL CPlayerDlg::ExecuteScript(CScript* script) {
  if (m_hWnd == nullptr || script == nullptr || m_bStopAll) return FALSE;
  m_pCurrentScript = script;
  if (script->GetCount() == 0) return FALSE;
  CScriptRun run;
  run.pScript = script;
  run.nEnd = script->GetCount();
  return RunLines(run);
}

BOOL CPlayerDlg::RunLines(CScriptRun& run) {
  if (m_nRunNesting >= kMaxRunNesting) {
    platform::AfxMessageBox(kRecursion);
    return FALSE;
  }
  RunCount count(m_nActiveScriptRuns, m_nRunNesting);
  m_pCurrentScript = run.pScript;
  m_bScriptRunning = 1;
  run.ifStack[0] = 1;
  run.bExecuting = TRUE;
  run.nIfDepth = 0;
  for (;;) {
    // The script may have been given other lines meanwhile; never read past its end.
    if (run.nPos >= run.nEnd || run.nPos >= run.pScript->GetCount()) {
      FinishRedraw(run);
      m_bScriptRunning = 0;
      // A Break on the last line that no For loop will take ends here too.
      if (m_nActiveForLoops == 0) m_bBreak = 0;
      return TRUE;
    }
    if (m_bStopAll) {
      m_bScriptRunning = 0;
      return FALSE;
    }
    if (m_bBreak) {
      // A Break that no For loop under way will take ends only this run, and with it
      // the marks it set, so that later runs and the document switch go on.
      if (m_nActiveForLoops == 0) {
        m_bBreak = 0;
        m_bScriptRunning = 0;
      }
      FinishRedraw(run);
      return TRUE;
    }
    // Cleared without the stop flag: nothing more can be fetched, so the run ends.
    if (m_pCurrentScript == nullptr) {
      m_bScriptRunning = 0;
      return FALSE;
    }
    const CScriptLine* line = run.pScript->GetLine(run.nPos++);
    if (line == nullptr) continue;
    if (!run.bExecuting) {
      const int depth = run.nIfDepth;
      switch (line->m_nType) {
        case STMT_IF:
          if (depth >= MAX_IF_DEPTH) {
            platform::AfxMessageBox("If .. Then reached 50 levels.");
          } else {
            run.nIfDepth = depth + 1;
            run.ifStack[run.nIfDepth] = 0;
          }
          break;
        case STMT_ELSE:
          if (depth > 0 && run.ifStack[depth - 1] == 1) {
            run.ifStack[depth] = 1;
            run.bExecuting = TRUE;
          }
          break;
        case STMT_END:
          if (depth > 0) {
            run.bExecuting = run.ifStack[depth - 1];
            run.nIfDepth = depth - 1;
          }
          break;
        default:
          break;
      }
      continue;
    }
    if (ExecuteLine(run, *line) == LineResult::EndFalse) return FALSE;
  }
}

void CPlayerDlg::FinishRedraw(const CScriptRun& run) {
  if (run.rcRedraw.right - run.rcRedraw.left <= 0 || m_hWnd == nullptr) return;
  const RECT r = docrect::Inflated(run.rcRedraw, 1);
  ::InvalidateRect(m_hWnd, &r, TRUE);
}

LineResult CPlayerDlg::ExecuteLine(CScriptRun& run, const CScriptLine& line) {
  run.pLine = &line;
  const std::string name = ResolveIndirectName(line.m_strTarget);
  const size_t sep = name.find("::");
  run.pTargetPage = sep != std::string::npos && sep > 0 ? m_pageManager.FindPage(name) : nullptr;
  const BOOL resolveIndex = line.m_nType == CMD_MATRIXSET || line.m_nType == CMD_MATRIXGET ? FALSE : TRUE;
  run.pTarget = FindObject(name, resolveIndex);
  for (std::string& a : run.args) a.clear();

  if (line.m_nType > CMD_RESTORE) {
    CommonPath(run, line);
    return LineResult::Next;
  }
  switch (line.m_nType) {
    case STMT_ASSIGN:
      if (!line.m_strArgument.empty()) {
        m_evaluator.Evaluate(line.m_strArgument);
        if (m_evaluator.HasError()) platform::AfxMessageBox(m_evaluator.GetErrorReport());
      }
      return LineResult::Next;
    case STMT_IF: {
      const int depth = run.nIfDepth;
      if (depth >= MAX_IF_DEPTH) {
        platform::AfxMessageBox("If .. Then reached 50 levels.");
        return LineResult::Next;
      }
      // An If without a condition opens a level that executes, so that its End closes
      // that level rather than the enclosing one.
      BOOL value = TRUE;
      if (!line.m_strArgument.empty()) {
        value = m_evaluator.EvaluateCondition(line.m_strArgument) != 0.0;
        if (m_evaluator.HasError()) platform::AfxMessageBox(m_evaluator.GetErrorReport());
      }
      run.nIfDepth = depth + 1;
      run.bExecuting = value;
      run.ifStack[run.nIfDepth] = value ? 1 : 0;
      return LineResult::Next;
    }
    case STMT_ELSE:
      run.bExecuting = FALSE;
      run.ifStack[run.nIfDepth] = 0;
      return LineResult::Next;
    case STMT_END:
      if (run.nIfDepth > 0) {
        run.bExecuting = run.ifStack[run.nIfDepth - 1];
        --run.nIfDepth;
      }
      return LineResult::Next;
    case STMT_FOR:
      return ExecuteFor(run, line);
    case STMT_NEXT:
      if (!line.m_strArgument.empty()) platform::AfxMessageBox("Script Error: Unused next\nnext " + line.m_strArgument);
      return LineResult::Next;
    case CMD_BREAK:
      return CmdBreak(run);
    case CMD_RETURN:
      return CmdReturn(run);
    case CMD_RUNSCRIPT:
      return CmdRunScript(run);
    default:
      if (std::optional<LineResult> result = DispatchCommand(run, line)) return *result;
      // The comments, the free ids, the commands without effect and those whose
      // families have no code here take the common path.
      CommonPath(run, line);
      return LineResult::Next;
  }
}

void CPlayerDlg::CommonPath(CScriptRun& run, const CScriptLine& line) {
  if (run.pTarget == nullptr) return;
  std::string text = ResolveIndirectName(line.m_strArgument);
  size_t b = 0;
  while (b < text.size() && IsSpace(text[b])) ++b;
  text.erase(0, b);
  if (text == "CBK_SelColor") {
    std::string color;
    if (m_evaluator.GetStringVar("CBK_SelColor", color)) text = color;
    else text.clear();
  }
  const int parts = SplitArguments(*this, 3, text, &run.args[1]);
  if (!IsPictureCommand(line.m_nType)) return;
  objcmd::PictureCommand(*this, run, line, parts);
}

LineResult CPlayerDlg::ExecuteFor(CScriptRun& run, const CScriptLine& line) {
  if (line.m_strArgument.empty() || line.m_strLimit.empty()) return LineResult::Next;
  int64_t counter = WholePart(m_evaluator.Evaluate(line.m_strArgument));
  const size_t eq = line.m_strArgument.find('=');
  const std::string var = eq != std::string::npos && eq > 0 ? Trimmed(line.m_strArgument.substr(0, eq)) : std::string();
  const bool endless = IsEndlessLimit(line.m_strLimit);
  int64_t limit = endless ? 0 : WholePart(m_evaluator.Evaluate(line.m_strLimit));

  // The body is the range of lines up to the Next that names the loop variable; it is
  // run where it stands.
  const size_t bodyBegin = run.nPos;
  size_t bodyEnd = bodyBegin;
  bool found = false;
  for (;;) {
    if (m_bStopAll) {
      m_bScriptRunning = 0;
      return LineResult::EndFalse;
    }
    if (run.nPos >= run.nEnd || run.nPos >= run.pScript->GetCount()) break;
    if (m_pCurrentScript == nullptr) {
      m_bScriptRunning = 0;
      return LineResult::EndFalse;
    }
    const CScriptLine* l = run.pScript->GetLine(run.nPos);
    ++run.nPos;
    if (l != nullptr && l->m_nType == STMT_NEXT && Trimmed(l->m_strArgument) == var) {
      bodyEnd = run.nPos - 1;
      found = true;
      break;
    }
  }
  if (!found) {
    if (platform::AfxMessageBox("Script Error: Cannot find 'next' for identifier '" + var + "'\nDo you want to continue?",
                                MB_YESNO) == IDNO)
      OnOK();
    return LineResult::Next;
  }

  ++m_nActiveForLoops;
  struct ForCount {
    int& n;
    ~ForCount() { --n; }
  } forCount{m_nActiveForLoops};
  CScript* const script = run.pScript;
  // One pass of the body; an empty body is a pass that succeeded.
  auto runBody = [&]() -> BOOL {
    if (bodyEnd == bodyBegin) return TRUE;
    CScriptRun body;
    body.pScript = script;
    body.nPos = bodyBegin;
    body.nEnd = bodyEnd;
    return RunLines(body);
  };
  auto leave = [&]() {
    m_bScriptRunning = 0;
    return LineResult::EndFalse;
  };

  if (!endless) {
    const bool down = limit < counter;
    for (;;) {
      m_evaluator.SetNumericVar(var, static_cast<double>(counter));
      if (m_bStopAll) return leave();
      if (!runBody()) return leave();
      if (m_bBreak) {
        m_bBreak = 0;
        counter = limit;
      }
      if (m_bStopAll) return leave();
      limit = WholePart(m_evaluator.Evaluate(line.m_strLimit));
      counter += down ? -1 : 1;
      if (down ? counter < limit : counter > limit) return LineResult::Next;
    }
  }
  if (m_bStopAll) return LineResult::Next;
  for (;;) {
    if (!runBody()) return leave();
    if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    if (!PumpMessages()) return leave();
    if (m_bStopAll) return leave();
    if (m_bBreak) {
      m_bBreak = 0;
      return LineResult::Next;
    }
  }
}

BOOL CPlayerDlg::RunEventScript(CScript* script) {
  if (m_nScriptDepth++ >= MAX_SCRIPT_DEPTH - 1) {
    platform::AfxMessageBox(kRecursion);
    --m_nScriptDepth;
    return FALSE;
  }
  const BOOL result = ExecuteScript(script);
  --m_nScriptDepth;
  return result;
}

void CPlayerDlg::PerformObjectAction(int nCode, CPageObject* pObject) {
  if (m_hWnd == nullptr || pObject == nullptr) return;
  switch (nCode) {
    case 2:
      if (CPage* page = m_pageManager.GetCurrentPage())
        page->ShowObject(m_pageManager.m_pPlayer, pObject, TRUE, FALSE, &m_pageManager);
      break;
    case 3:
      GotoPage(0, -1, -1, 3, std::string());
      break;
    case 5:
      ExecuteScript(&pObject->m_scripts[0]);
      break;
    case 6:
      ExecuteScript(&pObject->m_scripts[1]);
      break;
    case 7:
      ExecuteScript(&pObject->m_scripts[3]);
      break;
    case 8:
      ExecuteScript(&pObject->m_scripts[4]);
      if (pObject->m_pVideoWnd) pObject->m_pVideoWnd->StopWhenReady();
      break;
    default:
      break;
  }
}
