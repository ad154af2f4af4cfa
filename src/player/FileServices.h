// The player's file and folder services on paths in the Windows view: tests for files
// and folders, the parent of a path, creating a folder tree, and the folder browser.
// The services of the player window itself (the file dialogs, fonts, reading a text
// file, the file search) are members of CPlayerDlg, in FileServices.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/Types.h"

// Paths longer than this many characters count as missing, without asking the system.
inline constexpr size_t kMaxExistingPathLength = 250;
// A text file of this many bytes or more is not read.
inline constexpr uint64_t kMaxTextFileSize = 0x100000;

// TRUE when a file or folder of that name exists (FALSE for a path over 250 characters).
BOOL FileExists(const std::string& path);
// TRUE when the path names a folder.
BOOL DirectoryExists(const std::string& path);
// The text before the last backslash; without one, before the last colon; without
// either, the whole path.
std::string ParentFolder(const std::string& path);
// Creates the folder with its missing parents. TRUE for an empty path, a drive ("C:"),
// a folder that exists or a name without a parent; otherwise whether creating the last
// folder succeeded.
BOOL CreateDirectoryTree(const std::string& path);

// The folder browser: a title, the folder to start in (empty: the desktop) and the owner.
class CFolderPicker {
 public:
  CFolderPicker() = default;
  virtual ~CFolderPicker() = default;
  // TRUE with m_strPath set to the folder chosen; FALSE on cancel or when the root
  // cannot be shown.
  BOOL Browse();

  std::string m_strPath;
  std::string m_strRoot;
  std::string m_strTitle;
  int m_nImage = 0;
  HWND m_hwndOwner = nullptr;
};
