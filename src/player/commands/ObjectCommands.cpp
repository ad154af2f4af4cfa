// The commands on objects, pictures and texts.
#include "player/PlayerDlg.h"

std::optional<LineResult> CPlayerDlg::ObjectCommand(CScriptRun&, const CScriptLine&) { return std::nullopt; }
