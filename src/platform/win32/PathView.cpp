#include "platform/win32/PathView.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/win32/CodePage.h"

namespace platform {

namespace {

struct DriveTable {
  std::mutex lock;
  std::array<std::string, 26> roots;
  DriveTable() { reset(); }
  void reset() {
    for (auto& r : roots) r.clear();
    roots['Z' - 'A'] = "/";
  }
};

DriveTable& drives() {
  static DriveTable* t = new DriveTable;
  return *t;
}

int driveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

bool isSep(char c) { return c == '\\' || c == '/'; }

// Characters Windows refuses inside a name.
bool isBadNameChar(unsigned char c) {
  return c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' || c == ':';
}

// Splits the text into names, dropping empty ones. Windows drops trailing dots and
// blanks from every name except "." and "..". Returns false for a refused character.
bool splitNames(const std::string& text, std::vector<std::string>& names, bool& trailingSep) {
  names.clear();
  trailingSep = !text.empty() && isSep(text.back());
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSep(text[i])) ++i;
    size_t j = i;
    while (j < text.size() && !isSep(text[j])) ++j;
    if (j == i) break;
    std::string name = text.substr(i, j - i);
    i = j;
    for (unsigned char c : name)
      if (isBadNameChar(c)) return false;
    if (name != "." && name != "..") {
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
      if (name.empty()) continue;
    }
    names.push_back(std::move(name));
  }
  return true;
}

// "." is dropped; ".." removes the name before it. Returns how many ".." found no
// name to remove (they climb above the start).
size_t collapseDots(std::vector<std::string>& names) {
  std::vector<std::string> out;
  size_t above = 0;
  for (auto& n : names) {
    if (n == ".") continue;
    if (n == "..") {
      if (!out.empty()) out.pop_back();
      else ++above;
      continue;
    }
    out.push_back(std::move(n));
  }
  names = std::move(out);
  return above;
}

struct ParsedPath {
  std::string root;                // Unix folder the names start from
  std::vector<std::string> names;  // Windows-1252, already collapsed
  bool trailingSep = false;
};

std::optional<std::string> currentFolder() {
  std::vector<char> buf(4096);
  for (;;) {
    if (getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

// Drops the last name of an absolute Unix folder; the root stays the root.
void unixParent(std::string& folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0) folder = "/";
  else folder.resize(slash);
}

std::optional<ParsedPath> parse(const std::string& winPath) {
  if (winPath.empty()) return std::nullopt;
  ParsedPath p;
  std::string rest;
  bool relative = false;
  if (winPath.size() >= 2 && winPath[1] == ':' && driveIndex(winPath[0]) >= 0) {
    // "C:\x" and the drive-relative "C:x" both start at the drive's root: the player
    // keeps no current folder per drive.
    auto root = GetDriveRoot(winPath[0]);
    if (!root) return std::nullopt;
    p.root = *root;
    rest = winPath.substr(2);
  } else if (winPath.size() >= 2 && isSep(winPath[0]) && isSep(winPath[1])) {
    return std::nullopt;  // UNC and device paths
  } else if (isSep(winPath[0])) {
    // Rooted on the current drive, which is Z: since the current folder is a Unix folder.
    p.root = "/";
    rest = winPath;
  } else {
    auto cwd = currentFolder();
    if (!cwd) return std::nullopt;
    p.root = *cwd;
    rest = winPath;
    relative = true;
  }
  if (!splitNames(rest, p.names, p.trailingSep)) return std::nullopt;
  size_t above = collapseDots(p.names);
  // Windows makes a relative path whole with the current folder before it collapses
  // "..": climbing out of the relative part climbs the current folder.
  if (relative)
    while (above-- > 0) unixParent(p.root);
  return p;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// True when a directory entry's UTF-8 name stands for the Windows-1252 name without
// regard to case. Entries whose names Windows-1252 cannot spell never match.
bool entryMatches(const char* entry, const std::string& cpName) {
  std::string e(entry);
  std::string cp = Utf8ToCp1252(e);
  if (Cp1252ToUtf8(cp) != e) return false;
  return Cp1252EqualNoCase(cp, cpName);
}

// The on-disk name in the open folder for a Windows-1252 name: the exact name when an
// entry of that name exists, else the smallest matching name without regard to case.
std::optional<std::string> findEntryAt(int dirfd, const std::string& cpName) {
  const std::string exact = Cp1252ToUtf8(cpName);
  struct stat st;
  if (fstatat(dirfd, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
  int fd = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (dirent* e = readdir(d)) {
    if (std::string_view(e->d_name) == "." || std::string_view(e->d_name) == "..") continue;
    if (entryMatches(e->d_name, cpName) && (!best || *best > e->d_name)) best = std::string(e->d_name);
  }
  closedir(d);
  return best;
}

std::optional<std::string> findEntry(const std::string& folder, const std::string& cpName) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto r = findEntryAt(fd, cpName);
  close(fd);
  return r;
}

bool isDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks the folders of a parsed path; the last name is left to the caller.
std::optional<std::string> resolveFolders(const ParsedPath& p, size_t count) {
  std::string cur = p.root;
  if (!isDir(cur)) return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    auto entry = findEntry(cur, p.names[i]);
    if (!entry) return std::nullopt;
    cur = join(cur, *entry);
    if (!isDir(cur)) return std::nullopt;
  }
  return cur;
}

// Names that stay inside a folder: relative, no drive, no "..".
std::optional<std::vector<std::string>> insideNames(const std::string& name) {
  if (name.empty() || isSep(name[0])) return std::nullopt;
  std::vector<std::string> names;
  bool trailing;
  if (!splitNames(name, names, trailing)) return std::nullopt;  // ':' is refused here too
  std::vector<std::string> out;
  for (auto& n : names) {
    if (n == "..") return std::nullopt;
    if (n != ".") out.push_back(std::move(n));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Opens the folder that holds the last of the names, following no link on the way.
// Returns its descriptor and fills the Unix path of that folder.
int openInsideParent(const std::string& folderUnix, const std::vector<std::string>& names, std::string& path) {
  int dirfd = open(folderUnix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return -1;
  path = folderUnix;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    auto entry = findEntryAt(dirfd, names[i]);
    if (!entry) {
      close(dirfd);
      errno = ENOENT;
      return -1;
    }
    int next = openat(dirfd, entry->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int saved = errno;
    struct stat st;
    if (next < 0 && saved == ENOTDIR && fstatat(dirfd, entry->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
      saved = ELOOP;  // a link, refused as for the last name
    close(dirfd);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    dirfd = next;
    path = join(path, *entry);
  }
  return dirfd;
}

}  // namespace

bool SetDriveRoot(char letter, const std::string& unixFolder) {
  int i = driveIndex(letter);
  if (i < 0) return false;
  auto& t = drives();
  std::lock_guard<std::mutex> g(t.lock);
  t.roots[i] = unixFolder;
  return true;
}

std::optional<std::string> GetDriveRoot(char letter) {
  int i = driveIndex(letter);
  if (i < 0) return std::nullopt;
  auto& t = drives();
  std::lock_guard<std::mutex> g(t.lock);
  if (t.roots[i].empty()) return std::nullopt;
  return t.roots[i];
}

void ResetDriveTable() {
  auto& t = drives();
  std::lock_guard<std::mutex> g(t.lock);
  t.reset();
}

std::string UnixToWindows(const std::string& unixPath) {
  // Unix names that Windows-1252 cannot spell come out as '?', which no Windows name
  // holds: such a path cannot be opened again through the view.
  std::string w = Utf8ToCp1252(unixPath);
  std::string out;
  size_t i = 0;
  if (!w.empty() && w[0] == '/') out = "Z:";
  bool lastSep = false;
  for (; i < w.size(); ++i) {
    if (w[i] == '/') {
      if (!lastSep) out += '\\';
      lastSep = true;
    } else {
      out += w[i];
      lastSep = false;
    }
  }
  return out;
}

std::optional<std::string> WindowsToUnix(const std::string& winPath) {
  auto p = parse(winPath);
  if (!p) return std::nullopt;
  std::string out = p->root;
  for (const auto& n : p->names) out = join(out, Cp1252ToUtf8(n));
  if (p->trailingSep && !p->names.empty()) out += '/';
  return out;
}

std::optional<std::string> ResolveWindowsPath(const std::string& winPath) {
  auto p = parse(winPath);
  if (!p) return std::nullopt;
  if (p->names.empty()) {
    if (!isDir(p->root)) return std::nullopt;
    return p->root;
  }
  auto folder = resolveFolders(*p, p->names.size() - 1);
  if (!folder) return std::nullopt;
  auto entry = findEntry(*folder, p->names.back());
  if (!entry) return std::nullopt;
  std::string path = join(*folder, *entry);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;  // a dangling link names nothing
  if (p->trailingSep && !S_ISDIR(st.st_mode)) return std::nullopt;
  return path;
}

std::optional<std::string> ToUnixPathForCreate(const std::string& winPath) {
  auto p = parse(winPath);
  if (!p || p->names.empty() || p->trailingSep) return std::nullopt;
  auto folder = resolveFolders(*p, p->names.size() - 1);
  if (!folder) return std::nullopt;
  auto entry = findEntry(*folder, p->names.back());
  return join(*folder, entry ? *entry : Cp1252ToUtf8(p->names.back()));
}

bool WindowsPathExists(const std::string& winPath) { return ResolveWindowsPath(winPath).has_value(); }

bool WindowsFolderExists(const std::string& winPath) {
  auto path = ResolveWindowsPath(winPath);
  return path && isDir(*path);
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find_first_of("\\/:") != std::string::npos) return false;
  return name.find_first_not_of('.') != std::string::npos;
}

int OpenInside(const std::string& folderUnix, const std::string& name, int flags) {
  auto names = insideNames(name);
  if (!names) {
    errno = EINVAL;
    return -1;
  }
  std::string path;
  int dirfd = openInsideParent(folderUnix, *names, path);
  if (dirfd < 0) return -1;
  auto entry = findEntryAt(dirfd, names->back());
  if (!entry && !(flags & O_CREAT)) {
    close(dirfd);
    errno = ENOENT;
    return -1;
  }
  std::string onDisk = entry ? *entry : Cp1252ToUtf8(names->back());
  int fd = openat(dirfd, onDisk.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
  int saved = errno;
  close(dirfd);
  errno = saved;
  return fd;
}

std::optional<std::string> ResolveInside(const std::string& folderUnix, const std::string& name) {
  auto names = insideNames(name);
  if (!names) return std::nullopt;
  std::string path;
  int dirfd = openInsideParent(folderUnix, *names, path);
  if (dirfd < 0) return std::nullopt;
  auto entry = findEntryAt(dirfd, names->back());
  struct stat st;
  bool ok = entry && fstatat(dirfd, entry->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
  close(dirfd);
  if (!ok) return std::nullopt;
  return join(path, *entry);
}

CreateInsideResult CreateFileInside(const std::string& folderUnix, const std::string& plainName, const void* data,
                                    size_t size) {
  if (!IsPlainFileName(plainName)) return CreateInsideResult::BadName;
  auto names = insideNames(plainName);
  if (!names || names->size() != 1) return CreateInsideResult::BadName;
  // Non-blocking, so that a FIFO put in the file's place cannot stall the open.
  int fd = OpenInside(folderUnix, plainName, O_WRONLY | O_CREAT | O_NONBLOCK);
  if (fd < 0) return CreateInsideResult::OpenFailed;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
    close(fd);
    return CreateInsideResult::OpenFailed;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const auto* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  return ok ? CreateInsideResult::Written : CreateInsideResult::WriteFailed;
}

bool DeleteFileInside(const std::string& folderUnix, const std::string& plainName) {
  if (!IsPlainFileName(plainName)) return false;
  auto names = insideNames(plainName);
  if (!names || names->size() != 1) return false;
  int dirfd = open(folderUnix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return false;
  auto entry = findEntryAt(dirfd, names->front());
  bool ok = entry && unlinkat(dirfd, entry->c_str(), 0) == 0;
  close(dirfd);
  return ok;
}

}  // namespace platform
