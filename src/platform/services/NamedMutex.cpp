#include "platform/services/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/services/RuntimeFolder.h"

namespace platform {

namespace {

std::optional<std::string> LockPath(const std::string& name, std::string* guardPath) {
  std::optional<std::string> folder = RuntimeFolder("mutex");
  if (!folder) return std::nullopt;
  if (guardPath != nullptr) *guardPath = *folder + "/guard";
  return *folder + "/m-" + EncodeFileName(name);
}

int OpenLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

int Flock(int fd, int op) {
  int r;
  do r = flock(fd, op);
  while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::Open(const std::string& name) {
  if (name.empty()) return nullptr;
  std::string guardPath;
  std::optional<std::string> path = LockPath(name, &guardPath);
  if (!path) return nullptr;
  // The test for an existing holder and the taking of the shared lock happen under
  // one guard, so that two players starting at once cannot both see the name free.
  int guard = OpenLockFile(guardPath);
  if (guard < 0) return nullptr;
  if (Flock(guard, LOCK_EX) != 0) {
    close(guard);
    return nullptr;
  }
  std::unique_ptr<NamedMutex> mutex;
  int fd = OpenLockFile(*path);
  if (fd >= 0) {
    // Nobody can take the exclusive lock while a holder keeps its shared one.
    const bool existed = Flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (Flock(fd, LOCK_SH) == 0) {
      mutex.reset(new NamedMutex(name, fd, existed));
    } else {
      close(fd);
    }
  }
  close(guard);
  return mutex;
}

bool NamedMutex::IsHeld(const std::string& name) {
  if (name.empty()) return false;
  std::string guardPath;
  std::optional<std::string> path = LockPath(name, &guardPath);
  if (!path) return false;
  int guard = OpenLockFile(guardPath);
  if (guard < 0) return false;
  bool held = false;
  if (Flock(guard, LOCK_EX) == 0) {
    int fd = open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      held = Flock(fd, LOCK_EX | LOCK_NB) != 0;
      close(fd);
    }
  }
  close(guard);
  return held;
}

NamedMutex::~NamedMutex() {
  if (m_fd >= 0) close(m_fd);
}

}  // namespace platform
