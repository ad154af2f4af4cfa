// The player window's song list read from and written to list files.
#include <string>
#include <vector>

#include "platform/framework/Archive.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "document/ListFile.h"

void CPlayerDlg::LoadSongList(const std::string& path, const std::string& type) {
  m_songList.clear();
  const listfile::ListFormat format = listfile::ChooseListFormat(type, path);
  std::string text;
  const listfile::ReadStatus status = listfile::ReadListFile(path, &text);
  if (status == listfile::ReadStatus::TooBig) platform::AfxMessageBox(listfile::kListFileTooBig, MB_OK);
  if (status == listfile::ReadStatus::Ok)
    m_songList = listfile::ParseListText(text, format, listfile::ListFolder(path), true);
  // Published after a failure too, so that the count shows the emptied list.
  PublishSongListState();
}

BOOL CPlayerDlg::SaveSongList(const std::string& path, const std::vector<std::string>& entries) {
  const std::optional<std::string> unixPath = platform::ToUnixPathForCreate(path);
  CDiskFile file;
  if (!unixPath || !file.OpenForWriting(*unixPath, false)) return FALSE;
  const std::string text = listfile::ListText(entries, false);
  return file.Write(text.data(), text.size()) ? TRUE : FALSE;
}
