#include "script/PathMacros.h"

#include <array>

#include "platform/win32/Process.h"

namespace {

using MacroTable = std::array<PathMacroEntry, PATH_MACRO_COUNT>;

// Built with empty values at the first use; the values are filled by the expansions.
MacroTable& Table() {
  static MacroTable table = {{
      {"<SrcDir>", {}},
      {"<SrcDrive>", {}},
      {"<CD>", {}},
      {"<File>", {}},
      {"<Embedded>", {}},
      {"<Windows>", {}},
      {"<System>", {}},
      {"<Temp>", {}},
  }};
  return table;
}

IPathMacroSource* g_pSource = nullptr;
// The folders are to be taken again before the next expansion.
bool g_bRefreshPathMacros = true;

std::string SourceValue(PathMacro entry) { return g_pSource != nullptr ? g_pSource->GetPathMacroValue(entry) : ""; }

void FillFolders(MacroTable& table) {
  // The whole path, however long it is.
  const std::string module = g_pSource != nullptr ? g_pSource->GetModuleFileName() : platform::ModuleFileName();
  const size_t last = module.rfind('\\');
  table[MACRO_SRC_DIR].strValue = last == std::string::npos ? module : module.substr(0, last);
  const size_t first = module.find('\\');
  table[MACRO_SRC_DRIVE].strValue = first == std::string::npos ? module : module.substr(0, first);
  for (PathMacro entry : {MACRO_CD, MACRO_EMBEDDED, MACRO_WINDOWS, MACRO_SYSTEM, MACRO_TEMP})
    table[entry].strValue = SourceValue(entry);
}

// Every occurrence of `from` in `text`, left to right, without looking into what was
// put in.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

}  // namespace

void SetPathMacroSource(IPathMacroSource* source) { g_pSource = source; }
IPathMacroSource* GetPathMacroSource() { return g_pSource; }

void RefreshPathMacros() { g_bRefreshPathMacros = true; }

const PathMacroEntry& GetPathMacroEntry(PathMacro entry) { return Table()[entry]; }

std::string ExpandPathMacros(const std::string& text) {
  MacroTable& table = Table();
  if (g_bRefreshPathMacros) {
    FillFolders(table);
    g_bRefreshPathMacros = false;
  }
  table[MACRO_FILE].strValue = SourceValue(MACRO_FILE);

  // The macros are found in the text as it was passed (blanks at its ends can neither
  // belong to a name nor stand for the backslash after one), and replaced in the result.
  std::string result = text;
  for (int i = 0; i < PATH_MACRO_COUNT; ++i) {
    const PathMacroEntry& entry = table[i];
    const std::string name = entry.pszName;
    const size_t pos = text.find(name);
    if (pos == std::string::npos) continue;
    if (i == MACRO_FILE) return entry.strValue;
    const size_t after = pos + name.size();
    const bool backslashFollows = after < text.size() && text[after] == '\\';
    ReplaceAll(result, name, backslashFollows ? entry.strValue : entry.strValue + "\\");
  }
  return result;
}
