// The per-user profile: typed values by section and entry under a maker key and an
// application name, kept in a key file in the user's XDG config folder
// (<config>/<maker>/<application>.ini; <config> is $XDG_CONFIG_HOME, else ~/.config).
//
// Text is Windows-1252 here and UTF-8 in the file. Section and entry names compare
// without regard to case (the first spelling written is kept) and may hold any
// characters: what the key-file format cannot hold is percent-encoded. Strings are
// stored in double quotes, integers as bare decimal text. Every write goes to disk at
// once (a new file renamed over the old one, mode 0600).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <sys/types.h>

typedef struct _GKeyFile GKeyFile;

namespace platform {

class Profile {
 public:
  Profile() = default;
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  void SetRegistryKey(const std::string& maker);
  void SetApplicationName(const std::string& appName);
  // A config folder of its own instead of the XDG one (empty: the XDG one again).
  void SetConfigFolder(const std::string& unixFolder);
  // The file the profile lives in; empty while there is no application name or no
  // config folder can be found.
  std::string GetFilePath() const;

  // A missing entry gives the default. An integer entry reads as its decimal text.
  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue = {});
  // A missing entry, and a string entry, give the default.
  int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
  // Return false when the profile cannot be written.
  bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
  bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

 private:
  struct Value {
    bool found = false;
    bool isInt = false;
    int n = 0;
    std::string text;
  };
  Value read(const std::string& section, const std::string& entry);
  bool write(const std::string& section, const std::string& entry, const std::string& stored);
  std::string filePathLocked() const;
  void refreshLocked(const std::string& path);

  mutable std::mutex m_lock;
  std::string m_maker;
  std::string m_app;
  std::string m_configFolder;
  // The file as last read, and what identified it on disk then.
  GKeyFile* m_keys = nullptr;
  std::string m_loadedPath;
  bool m_loadedExists = false;
  bool m_bBroken = false;  // the file was there but no key file
  dev_t m_dev = 0;
  ino_t m_ino = 0;
  off_t m_size = 0;
  int64_t m_mtimeNs = 0;
};

// The process's profile, set up by the application object.
Profile& AppProfile();

// The same calls on the process's profile.
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = {});
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

}  // namespace platform
