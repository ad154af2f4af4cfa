// The player's own temporary folder: "ZVRPlayer" under the system temporary folder,
// private to the user (mode 0700, owned by the user, never a symbolic link).
#pragma once

#include <optional>
#include <string>

namespace platform {

class TempFolder {
 public:
  // The system temporary folder as a Unix path without a trailing slash: $TMPDIR when
  // it names an absolute folder, else /tmp.
  static std::string SystemTempUnix();

  // Makes or checks the private folder under the base folder (the system temporary
  // folder when empty). Fails only when no private folder can be had at all.
  static std::optional<TempFolder> Create(const std::string& baseUnix = {}, const std::string& name = "ZVRPlayer");

  // The folder as a Unix path, without a trailing slash.
  const std::string& UnixPath() const { return m_unixPath; }
  // Its Windows view without a trailing backslash ("Z:\tmp\ZVRPlayer").
  std::string WindowsFolder() const;
  // Its Windows view with a trailing backslash, as temporary paths are given on Windows.
  std::string WindowsPath() const;
  // True when the usual folder was refused and a fresh one was made beside it.
  bool IsFallback() const { return m_bFallback; }

 private:
  TempFolder(std::string unixPath, bool fallback) : m_unixPath(std::move(unixPath)), m_bFallback(fallback) {}
  std::string m_unixPath;
  bool m_bFallback = false;
};

}  // namespace platform
