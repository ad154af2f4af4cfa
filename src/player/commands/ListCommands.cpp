// The commands on list boxes and song lists.
#include "player/PlayerDlg.h"

std::optional<LineResult> CPlayerDlg::ListCommand(CScriptRun&, const CScriptLine&) { return std::nullopt; }
