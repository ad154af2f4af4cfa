// The commands on files, folders, fonts and the file dialogs.
#include "player/PlayerDlg.h"

std::optional<LineResult> CPlayerDlg::FileCommand(CScriptRun&, const CScriptLine&) { return std::nullopt; }
