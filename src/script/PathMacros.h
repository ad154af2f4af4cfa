// Path macros: the names "<SrcDir>", "<SrcDrive>", "<CD>", "<File>", "<Embedded>",
// "<Windows>", "<System>" and "<Temp>" that documents and scripts write in file names,
// and their expander. The table lives for the whole process and works without a
// player window: the application object is only where its values come from.
#pragma once

#include <string>

// The entries of the table, in the order they are looked for.
enum PathMacro {
  MACRO_SRC_DIR = 0,   // the folder of the player's executable, without a trailing backslash
  MACRO_SRC_DRIVE,     // the executable's path up to its first backslash ("C:")
  MACRO_CD,            // the first CD-ROM drive ("X:"), empty when there is none
  MACRO_FILE,          // the file last chosen in a file dialog
  MACRO_EMBEDDED,      // the player's own temporary folder, where the embedded files are
  MACRO_WINDOWS,       // the Windows folder
  MACRO_SYSTEM,        // the system folder
  MACRO_TEMP,          // the temporary folder
  PATH_MACRO_COUNT
};

struct PathMacroEntry {
  const char* pszName;
  std::string strValue;
};

// Where the values come from (the application object). Not owned.
class IPathMacroSource {
 public:
  virtual ~IPathMacroSource() = default;
  // The running executable's whole path in the Windows view.
  virtual std::string GetModuleFileName() const = 0;
  // The value of MACRO_CD, MACRO_FILE and MACRO_EMBEDDED to MACRO_TEMP.
  virtual std::string GetPathMacroValue(PathMacro entry) const = 0;
};

// Installs the source; null removes it. Without one the executable's path is the
// process's own (platform::ModuleFileName) and the other values are empty.
void SetPathMacroSource(IPathMacroSource* source);
IPathMacroSource* GetPathMacroSource();

// Asks for the values to be taken again before the next expansion. Set when the
// process starts; start-up calls it once more, and nothing later does: the folders
// stay as the first expansion found them. The chosen file is taken at every expansion.
void RefreshPathMacros();

// The text with its macros replaced by their values:
//  - a text that holds "<File>" gives the chosen file alone, whatever else it holds;
//  - any other macro found is replaced at every occurrence by its value, followed by a
//    backslash unless its first occurrence is followed by one (so "<Temp>" alone gives
//    the folder and a backslash, and a macro with an empty value gives "\");
//  - every macro is looked for in the text as it was passed, not in what earlier
//    replacements made of it;
//  - blanks around the text are kept.
std::string ExpandPathMacros(const std::string& text);

// An entry of the table as the last expansion left it.
const PathMacroEntry& GetPathMacroEntry(PathMacro entry);
