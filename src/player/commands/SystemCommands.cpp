// The commands on variables, the clipboard, the window, programs, printing and speech.
#include "player/PlayerDlg.h"

std::optional<LineResult> CPlayerDlg::SystemCommand(CScriptRun&, const CScriptLine&) { return std::nullopt; }
