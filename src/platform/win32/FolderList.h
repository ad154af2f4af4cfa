// Folders under the Windows path view: the entries of a folder, as the system's file
// finder gives them, and creating one folder.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace platform {

struct FolderEntry {
  std::string name;     // Windows-1252
  bool folder = false;  // a folder, or a link to one
  bool link = false;    // a symbolic link (to whatever it points at)
};

// The entries of the folder named by a Windows path, without "." and "..", in the
// order the system gives them. False (nothing listed) when it is no folder or cannot be
// read.
bool ListFolder(const std::string& winFolder, std::vector<FolderEntry>* entries);

}  // namespace platform

// Creates the folder named by a Windows path (its parent must exist; mode 0777 less the
// umask). FALSE when it exists already or cannot be made.
BOOL CreateDirectoryA(LPCSTR lpPathName, void* lpSecurityAttributes);
