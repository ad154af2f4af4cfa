/*
 * Lists a folder's entries, telling folders and links apart, and creates single folders, both by
 * Windows paths.
 */
#include "platform/win32/FolderList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/win32/CodePage.h"
#include "platform/win32/PathView.h"

namespace platform {

bool ListFolder(const std::string& winFolder, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::string folder = winFolder;
  // Adds a closing separator if there is none: "C:" becomes "C:\". An empty path stays empty.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  const std::optional<std::string> unixPath = ResolveWindowsPath(folder);
  if (!unixPath) return false;
  DIR* dir = opendir(unixPath->c_str());
  if (dir == nullptr) return false;
  const int fd = dirfd(dir);
  while (dirent* e = readdir(dir)) {
    const char* n = e->d_name;
    // Skips just "." and ".."; other names that begin with a dot are listed.
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    FolderEntry entry;
    entry.name = Utf8ToCp1252(n);
    unsigned char type = e->d_type;
    // Some file systems do not report a type, so it is asked for here without following links. If
    // that fails too, the entry is still listed, as neither folder nor link.
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    if (type == DT_LNK) {
      entry.link = true;
      struct stat st;
      // This call follows the link, so a link to a folder counts as one; a dangling link is listed
      // with folder false.
      entry.folder = fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode);
    } else {
      entry.folder = type == DT_DIR;
    }
    entries->push_back(std::move(entry));
  }
  closedir(dir);
  return true;
}

}  // namespace platform

BOOL CreateDirectoryA(LPCSTR lpPathName, void*) {
  if (lpPathName == nullptr || *lpPathName == '\0') return FALSE;
  const std::optional<std::string> unixPath = platform::ToUnixPathForCreate(lpPathName);
  if (!unixPath) return FALSE;
  // A copy whose trailing slashes can be cut: "/a/b/" becomes "/a/b", while "/" stays.
  std::string path = *unixPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return mkdir(path.c_str(), 0777) == 0 ? TRUE : FALSE;
}
