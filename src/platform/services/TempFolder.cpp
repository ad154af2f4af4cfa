#include "platform/services/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win32/PathView.h"

namespace platform {

namespace {

std::string stripSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A folder that only this user can reach: a real folder (not a link), owned by the
// user, with no access for group or others.
bool isPrivateFolder(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string TempFolder::SystemTempUnix() {
  const char* env = std::getenv("TMPDIR");
  if (env && env[0] == '/') return stripSlashes(env);
  return "/tmp";
}

std::optional<TempFolder> TempFolder::Create(const std::string& baseUnix, const std::string& name) {
  const std::string base = baseUnix.empty() ? SystemTempUnix() : stripSlashes(baseUnix);
  const std::string path = base == "/" ? "/" + name : base + "/" + name;
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
    if (isPrivateFolder(path)) return TempFolder(path, false);
  }
  // The usual folder is missing and cannot be made, or someone else could reach it
  // (another user's folder, group or other access, a symbolic link): its files could
  // be read or replaced, so it is not used. A fresh private folder beside it takes
  // its place for this run.
  std::string templ = path + "-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return std::nullopt;
  std::string fresh(buf.data());
  if (!isPrivateFolder(fresh)) return std::nullopt;
  return TempFolder(fresh, true);
}

std::string TempFolder::WindowsFolder() const { return UnixToWindows(m_unixPath); }

std::string TempFolder::WindowsPath() const {
  std::string w = WindowsFolder();
  if (w.empty() || w.back() != '\\') w += '\\';
  return w;
}

}  // namespace platform
