// The commands on variables, files, the window, programs, printing and speech.
#include "player/PlayerDlg.h"

std::optional<LineResult> CPlayerDlg::SystemCommand(CScriptRun&, const CScriptLine&) { return std::nullopt; }
