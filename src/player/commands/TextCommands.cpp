// The commands that set texts: DisplayValue (a value or a string variable's text) and
// LoadText (a file, a literal, a song-list entry or a text, into an object or a string
// variable).
#include <string>

#include "document/PageObject.h"
#include "document/RectMath.h"
#include "platform/win32/Crt.h"
#include "player/FileServices.h"
#include "player/PlayerDlg.h"
#include "player/commands/ObjectCommands.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// An input box's variables from its text: the string variable, and for a number box
// the number the text begins with.
void SetInputBoxVariables(CPlayerDlg& dlg, const CPageObject& box, const std::string& text) {
  dlg.m_evaluator.SetStringVar(box.m_strActionParam[0], text);
  if (box.m_nOption3 == 1) dlg.m_evaluator.SetNumericVar(box.m_strActionParam[1], platform::CrtAtoi(text.c_str()));
  if (box.m_nOption3 == 2) dlg.m_evaluator.SetNumericVar(box.m_strActionParam[1], platform::CrtAtof(text.c_str()));
}

LineResult DisplayValue(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line) {
  CPageObject* const o = run.pTarget;
  if (o == nullptr) return LineResult::Next;
  const std::string resolved = dlg.ResolveIndirectName(line.m_strArgument);
  const std::string value = resolved != line.m_strArgument ? resolved
                                                           : CEvaluator::NumberToText(dlg.m_evaluator.Evaluate(line.m_strArgument));
  o->m_strText = value;
  if (o->m_pTextField) {
    // The field is made again from the new text when the box is next drawn.
    o->m_pTextField.reset();
    SetInputBoxVariables(dlg, *o, value);
  }
  // The new text may be longer: 200 pixels more to the right.
  RECT area = o->m_rect;
  area.right = docrect::Sat(int64_t(area.right) + 200);
  dlg.InvalidateRect(area, TRUE);
  return LineResult::Next;
}

// "a$[i]" and "a[i]$" name the variable a$[n], n the whole part of i (a numeric
// variable, or a number); other names stay.
std::string IndexedVariableName(CPlayerDlg& dlg, const std::string& name) {
  const size_t dollarOpen = name.find("$["), closeDollar = name.find("]$");
  if (dollarOpen == std::string::npos && closeDollar == std::string::npos) return name;
  const size_t open = name.find('['), close = name.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return name;
  const std::string indexText = name.substr(open + 1, close - open - 1);
  double index = 0;
  if (!dlg.m_evaluator.GetNumericVar(indexText, index)) index = platform::CrtAtof(indexText.c_str());
  const std::string base = dollarOpen != std::string::npos ? name.substr(0, dollarOpen) : name.substr(0, open);
  return base + "$[" + std::to_string(objcmd::WholeValue(index)) + "]";
}

LineResult LoadText(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line) {
  CPageObject* const o = run.pTarget;
  if (o == nullptr && line.m_strTarget.empty()) return LineResult::Next;
  if (line.m_strArgument.empty()) return LineResult::Next;
  std::string source = line.m_strArgument;
  bool file = false, literal = false;
  if (StartsWith(source, "FILE:")) {
    source.erase(0, 5);
    file = true;
  } else if (StartsWith(source, "STRING:")) {
    source.erase(0, 7);
    literal = true;
  }
  const std::string path = dlg.ExpandPathMacros(dlg.ResolveIndirectName(source));
  std::string text = dlg.ResolveIndirectName(path);
  const bool drivePath = path.size() >= 3 && path.compare(1, 2, ":\\") == 0;
  if ((file || drivePath) && !literal) {
    // A missing file leaves the path itself.
    if (FileExists(path)) text = dlg.LoadTextFile(path);
  } else if (StartsWith(path, "<List>") || StartsWith(path, "<List+>")) {
    const bool append = StartsWith(path, "<List+>");
    const int64_t i = int64_t(objcmd::WholeValue(dlg.m_evaluator.Evaluate(path.substr(append ? 7 : 6)))) - 1;
    if (i < 0 || i >= static_cast<int64_t>(dlg.m_songList.size())) {
      text.clear();
    } else {
      const std::string& entry = dlg.m_songList[static_cast<size_t>(i)];
      text = append ? (o != nullptr ? o->m_strText : std::string()) + "\r\n" + entry : entry;
    }
  }

  if (o != nullptr) {
    o->m_strText = text;
    if (o->m_nKind == OBJ_SCROLL_TEXT) o->m_pScrollText.reset();
    if (o->m_nKind == OBJ_INPUT_BOX) {
      o->m_pTextField.reset();
      SetInputBoxVariables(dlg, *o, text);
    }
    run.AddRedraw(o->m_rect);
    if (o->MeasureText()) run.AddRedraw(o->m_rect);
    return LineResult::Next;
  }
  dlg.m_evaluator.SetStringVar(IndexedVariableName(dlg, line.m_strTarget), text);
  return LineResult::Next;
}

}  // namespace

namespace objcmd {

std::optional<LineResult> TextCommand(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line) {
  switch (line.m_nType) {
    case CMD_DISPLAYVALUE: return DisplayValue(dlg, run, line);
    case CMD_LOADTEXT: return LoadText(dlg, run, line);
    default: return std::nullopt;
  }
}

}  // namespace objcmd
