// The pieces of the object, picture and text commands that their files share.
#pragma once

#include <optional>
#include <string>

#include "player/executor/ScriptRun.h"

class CPlayerDlg;
class CScriptLine;

namespace objcmd {

// A value's whole part, truncated toward zero and saturated to the int range (NaN is 0).
int WholeValue(double value);

// DisplayValue and LoadText (TextCommands.cpp).
std::optional<LineResult> TextCommand(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line);
// ReplaceImage and ViewImage (PictureCommands.cpp).
std::optional<LineResult> PictureFileCommand(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line);
// The picture commands of the common path, with the argument cut into nParts parts
// (run.args[1] on).
void PictureCommand(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line, int nParts);

}  // namespace objcmd
