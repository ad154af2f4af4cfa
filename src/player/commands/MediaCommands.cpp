// The commands on media and hosted controls.
#include "player/PlayerDlg.h"

std::optional<LineResult> CPlayerDlg::MediaCommand(CScriptRun&, const CScriptLine&) { return std::nullopt; }
