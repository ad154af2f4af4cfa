// The commands on pages, timers, waits, messages and document switches.
#include "player/PlayerDlg.h"

std::optional<LineResult> CPlayerDlg::PageCommand(CScriptRun&, const CScriptLine&) { return std::nullopt; }
