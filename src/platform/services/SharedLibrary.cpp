/*
 * Turns a Windows library name into a dlopen handle through a chain of checks, any of which ends
 * the load with false. Load maps the name to its .so form, resolves it and the allowed folder to
 * Unix paths, compares their real paths, checks ownership and the ELF header, and only then calls
 * dlopen. The real path kept in m_path is what Find later compares a symbol's file with, so handle
 * and path are set, moved and cleared together.
 */
#include "platform/services/SharedLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/win32/PathView.h"

namespace platform {

namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#else
constexpr uint16_t kMachine = EM_NONE;
#endif

std::optional<std::string> RealPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence the free deleter. It
  // fails when the path does not exist.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// Owned by the user or root, and writable by neither group nor others.
bool TrustedEntry(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (st.st_uid != getuid() && st.st_uid != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The real path of the file when it lies in the folder or below it, and it and the
// folders between are trusted.
std::optional<std::string> CheckedPath(const std::string& fileUnix, const std::string& folderUnix) {
  const auto file = RealPath(fileUnix);
  const auto folder = RealPath(folderUnix);
  if (!file || !folder) return std::nullopt;
  struct stat st {};
  if (stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // The root folder becomes empty so that the separator test below works for it too. That test
  // keeps out siblings sharing a prefix: for "/opt/p", the file "/opt/plug/x.so" has 'l' at index
  // 6, not '/'.
  const std::string root = *folder == "/" ? std::string() : *folder;
  if (file->size() <= root.size() + 1 || file->compare(0, root.size(), root) != 0 || (*file)[root.size()] != '/')
    return std::nullopt;
  if (!TrustedEntry(*file)) return std::nullopt;
  // Every folder from the file's own up to the allowed one.
  std::string dir = file->substr(0, file->rfind('/'));
  // For "/opt/p/a/x.so" under "/opt/p" this checks "/opt/p/a", then "/opt/p", and stops. The
  // allowed folder is checked before the break, and an empty dir stands for "/".
  for (;;) {
    if (!TrustedEntry(dir.empty() ? std::string("/") : dir)) return std::nullopt;
    if (dir.size() <= root.size()) break;
    dir.resize(dir.rfind('/'));
  }
  return file;
}

}  // namespace

SharedLibrary::~SharedLibrary() { Free(); }

// The source is left with a null handle, so its destructor does not close the library a second
// time.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Free();
    m_handle = std::exchange(other.m_handle, nullptr);
    m_path = std::move(other.m_path);
  }
  return *this;
}

void SharedLibrary::Free() {
  if (m_handle != nullptr) dlclose(m_handle);
  m_handle = nullptr;
  m_path.clear();
}

std::string SharedLibrary::SharedObjectName(const std::string& winPath) {
  const size_t sep = winPath.find_last_of("\\/");
  const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  const size_t dot = winPath.rfind('.');
  // A dot before the last separator belongs to a folder: "C:\v1.2\fade" becomes "C:\v1.2\fade.so".
  if (dot == std::string::npos || dot < nameStart) return winPath + ".so";
  std::string ext = winPath.substr(dot);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".dll") return winPath.substr(0, dot) + ".so";
  return winPath;
}

bool SharedLibrary::IsNativeSharedObject(const std::string& unixPath) {
  const int fd = open(unixPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The identification bytes plus the two 16-bit fields after them, type and machine, which lie at
  // the same offsets in 32-bit and 64-bit files.
  unsigned char header[EI_NIDENT + 4] = {};
  const ssize_t got = read(fd, header, sizeof header);
  close(fd);
  if (got != static_cast<ssize_t>(sizeof header)) return false;
  if (std::memcmp(header, ELFMAG, SELFMAG) != 0) return false;
  if (header[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) return false;
  if (header[EI_DATA] != ELFDATA2LSB) return false;
  uint16_t type = 0, machine = 0;
  std::memcpy(&type, header + EI_NIDENT, 2);
  std::memcpy(&machine, header + EI_NIDENT + 2, 2);
  return type == ET_DYN && machine == kMachine;
}

bool SharedLibrary::Load(const std::string& winPath, const std::string& allowedFolderWin) {
  Free();
  if (winPath.empty() || winPath.size() > PATH_MAX) return false;
  const auto fileUnix = ResolveWindowsPath(SharedObjectName(winPath));
  const auto folderUnix = ResolveWindowsPath(allowedFolderWin);
  if (!fileUnix || !folderUnix) return false;
  const auto checked = CheckedPath(*fileUnix, *folderUnix);
  if (!checked || !IsNativeSharedObject(*checked)) return false;
  // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL keeps
  // the exports out of symbol lookup for libraries loaded later.
  void* handle = dlopen(checked->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  m_handle = handle;
  m_path = *checked;
  return true;
}

void* SharedLibrary::Find(const char* name) const {
  if (m_handle == nullptr || name == nullptr) return nullptr;
  void* symbol = dlsym(m_handle, name);
  if (symbol == nullptr) return nullptr;
  // dlsym also searches the library's dependencies, so dladdr is asked which file holds the
  // address.
  Dl_info info{};
  if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  const auto owner = RealPath(info.dli_fname);
  return owner && *owner == m_path ? symbol : nullptr;
}

}  // namespace platform
