// The commands on media and hosted controls.
#include "document/PageObject.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"

std::optional<LineResult> CPlayerDlg::MediaCommand(CScriptRun& run, const CScriptLine& line) {
  switch (line.m_nType) {
    case CMD_MCIOBJECT:
      // The verb goes to the object's own device: play, pause, stop or close.
      if (run.pTarget != nullptr && !line.m_strArgument.empty())
        run.pTarget->MciCommand(this, ResolveIndirectName(line.m_strArgument));
      return LineResult::Next;
    case CMD_MCICOMMAND:
      // The target text is the command string; its answer, read as a number, is MCIResult.
      if (!line.m_strTarget.empty())
        m_evaluator.SetNumericVar("MCIResult", SendMciCommand(ResolveIndirectName(line.m_strTarget), this));
      return LineResult::Next;
    default:
      return std::nullopt;
  }
}
