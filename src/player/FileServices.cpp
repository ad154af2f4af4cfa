// The file, folder and font services of the player window: the file and folder dialogs
// with the variables they set, the test on the last chosen file, installed fonts,
// reading a text file whole and the recursive file search that fills the song list.
#include "player/FileServices.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/framework/Archive.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/FolderList.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Messages.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/Limits.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "player/executor/SystemVariables.h"

namespace {

constexpr char kFontRefused[] = "Error, Cannot create Font resource \n";
constexpr char kTooLarge[] = "The file is too large to open.";

// Tells every top-level window that the set of fonts changed.
void BroadcastFontChange() {
  for (HWND hWnd : platform::GetTopLevelZOrder()) ::SendMessage(hWnd, WM_FONTCHANGE, 0, 0);
}

}  // namespace

BOOL FileExists(const std::string& path) {
  if (path.size() > kMaxExistingPathLength || path.empty()) return FALSE;
  return platform::WindowsPathExists(path) ? TRUE : FALSE;
}

BOOL DirectoryExists(const std::string& path) {
  if (path.empty()) return FALSE;
  return platform::WindowsFolderExists(path) ? TRUE : FALSE;
}

std::string ParentFolder(const std::string& path) {
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) cut = path.rfind(':');
  return cut == std::string::npos ? path : path.substr(0, cut);
}

BOOL CreateDirectoryTree(const std::string& path) {
  // The missing folders from the path up, made from the top down. A loop, not a
  // recursion: a script's path may have any number of parts.
  if (path.size() > playerlimits::kMaxFolderPath) return FALSE;
  std::vector<std::string> missing;
  for (std::string folder = path; !folder.empty() && folder.size() > 2 && !DirectoryExists(folder);) {
    const std::string parent = ParentFolder(folder);
    if (parent == folder) break;
    missing.push_back(folder);
    folder = parent;
  }
  if (missing.empty()) return TRUE;
  BOOL made = FALSE;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) made = CreateDirectoryA(it->c_str(), nullptr);
  return made;
}

BOOL CFolderPicker::Browse() {
  std::optional<std::string> chosen = platform::BrowseForFolder(m_hwndOwner, m_strTitle, m_strRoot);
  if (!chosen) return FALSE;
  m_strPath = *chosen;
  m_nImage = 0;
  return TRUE;
}

void CPlayerDlg::FileDialogCommand(const std::string& first, const std::string& second, int mode) {
  std::string filePart, folderPart;
  bool waitCursor = false;
  if (mode == 0 || mode == 1) {
    DWORD flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    if (mode == 0) flags |= OFN_FILEMUSTEXIST;
    CFileDialog dialog(mode == 0 ? TRUE : FALSE, second.c_str(), second.c_str(), flags, first.c_str());
    if (dialog.DoModal() == IDOK) {
      theApp.BeginWaitCursor();
      waitCursor = true;
      const std::string path = dialog.GetPathName();
      const size_t slash = path.rfind('\\');
      if (slash != std::string::npos && slash > 0) {
        filePart = path.substr(slash + 1);
        folderPart = path.substr(0, slash + 1);
      }
      theApp.m_strChosenFile = path;
      m_evaluator.SetStringVar("OpenFile$", path);
      m_evaluator.SetStringVar("CBK_OpenFile", filePart);
      m_evaluator.SetStringVar("CBK_OpenDir", folderPart);
    }
  } else {
    CFolderPicker picker;
    picker.m_hwndOwner = m_hWnd;
    picker.m_strTitle = first;
    picker.m_strRoot = second;
    if (picker.Browse()) folderPart = picker.m_strPath;
    m_evaluator.SetStringVar("CBK_OpenDir", folderPart);
  }
  UpdateDisplayObject("CBK_OpenFile", filePart);
  UpdateDisplayObject("CBK_OpenDir", folderPart);
  // The wait cursor raised for the work after the choice ends with the step.
  if (waitCursor) theApp.EndWaitCursor();
}

void CPlayerDlg::FileStringCommand(const std::string& text, const std::string& variable) {
  const std::string& chosen = theApp.m_strChosenFile;
  double value = -1;
  if (!chosen.empty())
    value = platform::Cp1252Lower(chosen).find(platform::Cp1252Lower(text)) != std::string::npos ? 1 : 0;
  m_evaluator.SetNumericVar(variable, value);
}

BOOL CPlayerDlg::InstallFontFile(const std::string& path) {
  if (AddFontResourceA(path.c_str()) > 0) {
    BroadcastFontChange();
    m_installedFonts.push_back(path);
    return TRUE;
  }
  platform::AfxMessageBox(kFontRefused + path, MB_OK);
  return FALSE;
}

void CPlayerDlg::RemoveInstalledFonts() {
  if (m_installedFonts.empty()) return;
  for (const std::string& path : m_installedFonts) RemoveFontResourceA(path.c_str());
  BroadcastFontChange();
  // Forgotten once removed, so that a later removal does not act on them again.
  m_installedFonts.clear();
}

std::string CPlayerDlg::LoadTextFile(const std::string& path) {
  const std::optional<std::string> unixPath = platform::ResolveWindowsPath(path);
  CDiskFile file;
  if (!unixPath || !file.Open(*unixPath)) return {};
  CArchive ar(&file, CArchive::load, 4096);
  return SerializeText(ar);
}

std::string CPlayerDlg::SerializeText(CArchive& ar) {
  const uint64_t length = ar.GetFile()->GetLength();
  if (length >= kMaxTextFileSize) {
    ::MessageBox(m_hWnd, kTooLarge, "Warning", MB_OK | MB_ICONWARNING);
    return {};
  }
  try {
    return ReadText(ar, static_cast<size_t>(length));
  } catch (const CArchiveException&) {
    // The file became shorter while it was read.
    return {};
  }
}

std::string CPlayerDlg::ReadText(CArchive& ar, size_t length) {
  std::string text(length + 1, '\0');
  ar.ReadExact(text.data(), length);
  // The text ends at the first zero byte.
  text.resize(std::strlen(text.c_str()));
  return text;
}

void CPlayerDlg::SearchForFiles(const std::string& folder, const std::string& extensions) {
  const std::string base = !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(base, &entries)) return;
  const bool all = extensions == "*" || extensions == "*.*";
  for (const platform::FolderEntry& entry : entries) {
    if (entry.name.empty()) continue;
    if (entry.folder) {
      // A link to a folder is not followed: one to a folder above would never end.
      if (!entry.link) SearchForFiles(base + entry.name, extensions);
      continue;
    }
    std::string path = base + entry.name;
    bool take = all;
    if (!take) {
      const size_t dot = path.rfind('.');
      if (dot != std::string::npos && dot > 0)
        take = extensions.find(platform::Cp1252Lower(path.substr(dot + 1))) != std::string::npos;
    }
    if (!take) continue;
    m_songList.push_back(std::move(path));
    PublishSongListState();
    // The window stays responsive during a long search.
    platform::PumpPending([this](MSG& msg) { return PreTranslateMessage(&msg) != FALSE; });
  }
}

// The current index, the count, and the list's total length (unknown here: empty and 0).
void CPlayerDlg::PublishSongListState() {
  const int count = static_cast<int>(m_songList.size());
  m_evaluator.SetNumericVar(SongListVarNames[0], m_nSongIndex);
  m_evaluator.SetNumericVar(SongListVarNames[1], count);
  m_evaluator.SetStringVar(SongListVarNames[2], std::string());
  m_evaluator.SetNumericVar(SongListVarNames[3], 0);
  UpdateDisplayObject(SongListVarNames[0], std::to_string(m_nSongIndex));
  UpdateDisplayObject(SongListVarNames[1], std::to_string(count));
  UpdateDisplayObject(SongListVarNames[2], std::string());
  UpdateDisplayObject(SongListVarNames[3], std::string());
}
