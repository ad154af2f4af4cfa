// The commands on list boxes and song lists.
#include <string>
#include <utility>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/win32/Crt.h"
#include "platform/win32/MessageBox.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace {

// The save dialog of SongListSave.
constexpr char kListSaveFilter[] = "DA3Vuve file (*.m3l)|*.m3l|All Files (*.*)|*.*||";
constexpr char kListDefaultExtension[] = "tch";

// A random position 0..n-1 from the run-time's 15-bit generator.
size_t RandomIndex(size_t n) {
  const double r = static_cast<double>(platform::CrtRand()) / platform::kCrtRandMax * static_cast<double>(n);
  const int i = platform::SaturateToInt(r);
  if (i < 0) return 0;
  return static_cast<size_t>(i) >= n ? n - 1 : static_cast<size_t>(i);
}

}  // namespace

std::optional<LineResult> CPlayerDlg::ListCommand(CScriptRun& run, const CScriptLine& line) {
  const std::string& target = line.m_strTarget;
  const std::string& argument = line.m_strArgument;
  switch (line.m_nType) {
    case CMD_SONGLISTRESET:
      m_songList.clear();
      m_nSongIndex = 0;
      PublishSongListState();
      return LineResult::Next;
    case CMD_SONGLISTADD: {
      if (target.empty()) return LineResult::Next;
      std::string name = ResolveIndirectName(target);
      // "<File>" is the file last chosen in a file dialog; other macros stay as written.
      if (name == "<File>") name = ExpandPathMacros(name);
      m_songList.push_back(std::move(name));
      PublishSongListState();
      return LineResult::Next;
    }
    case CMD_SONGLISTDEL: {
      const int64_t i = static_cast<int64_t>(platform::SaturateToInt(m_evaluator.Evaluate(target))) - 1;
      if (i >= 0 && i < static_cast<int64_t>(m_songList.size())) {
        m_songList.erase(m_songList.begin() + i);
        PublishSongListState();
      }
      return LineResult::Next;
    }
    case CMD_SONGLISTLOAD:
      if (!target.empty())
        LoadSongList(ExpandPathMacros(ResolveIndirectName(target)), ResolveIndirectName(argument));
      return LineResult::Next;
    case CMD_SONGLISTRND: {
      const size_t n = m_songList.size();
      for (size_t k = 0; n > 0 && k < 2 * n; ++k) {
        const size_t i = RandomIndex(n);
        const size_t j = RandomIndex(n);
        std::swap(m_songList[i], m_songList[j]);
      }
      return LineResult::Next;
    }
    case CMD_SONGLISTSAVE: {
      const bool songList = target.empty() || target.rfind("<List>", 0) == 0;
      if (!songList && (run.pTarget == nullptr || run.pTarget->m_nKind != OBJ_LIST_BOX)) return LineResult::Next;
      std::string path = ExpandPathMacros(ResolveIndirectName(argument));
      if (path.empty()) {
        CFileDialog dialog(FALSE, kListDefaultExtension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           kListSaveFilter, this);
        if (dialog.DoModal() != IDOK) return LineResult::Next;
        path = dialog.GetPathName();
      }
      // A list box object without its list (hidden) saves the song list.
      SaveSongList(path, m_songList);
      return LineResult::Next;
    }
    default:
      return std::nullopt;
  }
}
