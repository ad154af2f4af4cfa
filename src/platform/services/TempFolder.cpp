#include "platform/services/TempFolder.h"

#include <cstdlib>
#include <vector>

#include "platform/services/PrivateFolder.h"
#include "platform/win32/PathView.h"

namespace platform {

namespace {

std::string stripSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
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
  if (MakePrivateFolder(path)) return TempFolder(path, false);
  // The usual folder is missing and cannot be made, or someone else could reach it
  // (another user's folder, group or other access, a symbolic link): its files could
  // be read or replaced, so it is not used. A fresh private folder beside it takes
  // its place for this run.
  std::string templ = path + "-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return std::nullopt;
  std::string fresh(buf.data());
  if (!IsPrivateFolder(fresh)) return std::nullopt;
  return TempFolder(fresh, true);
}

std::string TempFolder::WindowsFolder() const { return UnixToWindows(m_unixPath); }

std::string TempFolder::WindowsPath() const {
  std::string w = WindowsFolder();
  if (w.empty() || w.back() != '\\') w += '\\';
  return w;
}

}  // namespace platform
