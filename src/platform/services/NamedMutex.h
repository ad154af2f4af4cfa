// A named mutex shared by the user's processes, as a named kernel mutex is used for
// single-instance programs: the name exists while any process holds it open, and the
// process that opens it can tell whether it existed already. It stands on a lock file
// named after the mutex in the user's runtime folder: every holder keeps a shared
// lock on it for as long as it holds the mutex, and the lock goes with the process.
#pragma once

#include <memory>
#include <string>

namespace platform {

class NamedMutex {
 public:
  // Opens the mutex of that name (Windows-1252 text), creating it when no process
  // holds it. Null when there is no name or the lock file cannot be had: the caller
  // then runs as if it were alone.
  static std::unique_ptr<NamedMutex> Open(const std::string& name);
  // True when some process held the name before this one opened it.
  static bool IsHeld(const std::string& name);

  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // True when another process held the name when this one opened it.
  bool AlreadyExisted() const { return m_bExisted; }
  const std::string& Name() const { return m_strName; }

 private:
  NamedMutex(std::string name, int fd, bool existed) : m_strName(std::move(name)), m_fd(fd), m_bExisted(existed) {}
  std::string m_strName;
  int m_fd;
  bool m_bExisted;
};

}  // namespace platform
