// The commands that steer the running script: Break, Return and RunScript.
#include "document/PageObject.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"

// The innermost For loop under way takes the mark; the run ends before its next line.
LineResult CPlayerDlg::CmdBreak(CScriptRun&) {
  m_bBreak = 1;
  return LineResult::Next;
}

// Ends the whole run with FALSE (and every For loop around it), repainting what it changed.
LineResult CPlayerDlg::CmdReturn(CScriptRun& run) {
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &run.rcRedraw, TRUE);
  m_bScriptRunning = 0;
  return LineResult::EndFalse;
}

// Runs the target object's main script one event level deeper; its result is not used.
LineResult CPlayerDlg::CmdRunScript(CScriptRun& run) {
  if (run.pTarget != nullptr) RunEventScript(&run.pTarget->m_scripts[1]);
  return LineResult::Next;
}
