// The commands on files, folders, fonts and the file dialogs: OpenFile, SaveFile,
// BrowseForFolder, ColorPicker, FileExist, FileString, InstallFont and SearchForFiles.
#include <cstdio>

#include "platform/framework/CommonDialogs.h"
#include "platform/win32/MessageBox.h"
#include "player/FileServices.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace {

// The extensions a search takes when the script names none.
constexpr char kDefaultSearchExtensions[] = "mpg,mp1,mp2,mp3,ogg,wma,asf";

// Text made of blanks alone comes back empty, which lets a blank folder or extension list fall
// back to its default in the search.
std::string Trimmed(const std::string& s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  size_t b = 0, e = s.size();
  while (b < e && space(s[b])) ++b;
  while (e > b && space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

// An id of another family gives nullopt, so that DispatchCommand goes on to the next one. The
// commands handled here return Next even when a needed name is empty and nothing was done.
std::optional<LineResult> CPlayerDlg::FileCommand(CScriptRun&, const CScriptLine& line) {
  const std::string& target = line.m_strTarget;
  const std::string& argument = line.m_strArgument;
  switch (line.m_nType) {
    case CMD_OPENFILE:
    case CMD_SAVEFILE:
    case CMD_BROWSEFORFOLDER: {
      const int mode = line.m_nType == CMD_OPENFILE ? 0 : line.m_nType == CMD_SAVEFILE ? 1 : 2;
      FileDialogCommand(ResolveIndirectName(target), ResolveIndirectName(argument), mode);
      return LineResult::Next;
    }
    case CMD_COLORPICKER: {
      CColorDialog dialog(0, 0, this);
      std::string value;
      if (dialog.DoModal() == IDOK) {
        const COLORREF c = dialog.GetColor();
        char text[40];
        // A COLORREF holds red in its low byte: 0x00FF8000 becomes "0,128,255".
        std::snprintf(text, sizeof text, "%d,%d,%d", static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
        value = text;
      }
      // Stored after a cancel too: the value is then empty and replaces the colour chosen before.
      // The list box parameters for colours read this variable.
      m_evaluator.SetStringVar("CBK_SelColor", value);
      UpdateDisplayObject("CBK_SelColor", value);
      return LineResult::Next;
    }
    case CMD_FILEEXIST:
      if (!target.empty() && !argument.empty())
        m_evaluator.SetNumericVar(argument, FileExists(ExpandPathMacros(ResolveIndirectName(target))) ? 1 : 0);
      return LineResult::Next;
    case CMD_FILESTRING:
      if (!argument.empty()) FileStringCommand(ResolveIndirectName(target), argument);
      return LineResult::Next;
    case CMD_INSTALLFONT:
      if (!target.empty()) InstallFontFile(ExpandPathMacros(ResolveIndirectName(target)));
      return LineResult::Next;
    case CMD_SEARCHFORFILES: {
      theApp.BeginWaitCursor();
      m_songList.clear();
      std::string folder = Trimmed(ResolveIndirectName(target));
      std::string extensions = Trimmed(ResolveIndirectName(argument));
      // The default is set before the expansion, because it is itself a macro that
      // ExpandPathMacros has to resolve.
      if (folder.empty()) folder = "<SrcDir>";
      folder = ExpandPathMacros(folder);
      if (extensions.empty()) extensions = kDefaultSearchExtensions;
      SearchForFiles(folder, extensions);
      // The index goes back to 1 before the state is published, so that what is passed on belongs
      // to the new search and not to the list cleared above.
      m_nSongIndex = 1;
      PublishSongListState();
      theApp.EndWaitCursor();
      return LineResult::Next;
    }
    default:
      return std::nullopt;
  }
}
