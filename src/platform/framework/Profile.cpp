#include "platform/framework/Profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win32/CodePage.h"

namespace platform {

namespace {

const char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// A section or entry name as the key file holds it. The format cannot hold brackets,
// '=', control characters, a leading '#', blanks at either end or an empty name; '%'
// is the escape itself. The empty name is "%00", which no other name encodes to.
std::string encodeName(const std::string& name) {
  if (name.empty()) return "%00";
  std::string out;
  const size_t n = name.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool esc = c == '%' || c == '[' || c == ']' || c == '=' || c == '#' || c < 0x20 || c == 0x7F ||
               (c == ' ' && (i == 0 || i == n - 1));
    if (esc) appendEscaped(out, c);
    else out += static_cast<char>(c);
  }
  return Cp1252ToUtf8(out);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string decodeName(const char* stored) {
  std::string in = Utf8ToCp1252(stored);
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
      char c = static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
      if (c != '\0') out += c;
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

// A maker or application name as one file name: no '/', no leading dot.
std::string fileNamePart(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '%' || c < 0x20 || (i == 0 && c == '.')) appendEscaped(out, c);
    else out += static_cast<char>(c);
  }
  return Cp1252ToUtf8(out);
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  std::vector<char> buf(16384);
  passwd pw;
  passwd* res = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir &&
      res->pw_dir[0] == '/')
    return res->pw_dir;
  return {};
}

// The stored group or key that stands for a name: the exact encoding when present,
// else one whose decoded name matches without regard to case.
std::string findStored(char** list, const std::string& name) {
  const std::string enc = encodeName(name);
  if (!list) return {};
  for (char** p = list; *p; ++p)
    if (enc == *p) return enc;
  for (char** p = list; *p; ++p)
    if (Cp1252EqualNoCase(decodeName(*p), name)) return *p;
  return {};
}

std::string findGroup(GKeyFile* keys, const std::string& section) {
  gchar** groups = g_key_file_get_groups(keys, nullptr);
  std::string r = findStored(groups, section);
  g_strfreev(groups);
  return r;
}

std::string findKey(GKeyFile* keys, const std::string& group, const std::string& entry) {
  gchar** list = g_key_file_get_keys(keys, group.c_str(), nullptr, nullptr);
  std::string r = findStored(list, entry);
  g_strfreev(list);
  return r;
}

bool parseInt(const std::string& s, int& out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (neg) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

Profile::~Profile() {
  if (m_keys) g_key_file_unref(m_keys);
}

void Profile::SetRegistryKey(const std::string& maker) {
  std::lock_guard<std::mutex> g(m_lock);
  m_maker = maker;
}

void Profile::SetApplicationName(const std::string& appName) {
  std::lock_guard<std::mutex> g(m_lock);
  m_app = appName;
}

void Profile::SetConfigFolder(const std::string& unixFolder) {
  std::lock_guard<std::mutex> g(m_lock);
  m_configFolder = unixFolder;
}

std::string Profile::GetFilePath() const {
  std::lock_guard<std::mutex> g(m_lock);
  return filePathLocked();
}

std::string Profile::filePathLocked() const {
  if (m_app.empty()) return {};
  std::string config = m_configFolder;
  if (config.empty()) {
    // Read at every use, so that a changed environment (tests) takes effect.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
      config = xdg;
    } else {
      std::string home = homeFolder();
      if (home.empty()) return {};
      config = home + "/.config";
    }
  }
  std::string path = config;
  if (!m_maker.empty()) path += "/" + fileNamePart(m_maker);
  return path + "/" + fileNamePart(m_app) + ".ini";
}

// Reads the file again when it is not the one read last (another path, or the file
// was replaced or changed on disk, by this or another process).
void Profile::refreshLocked(const std::string& path) {
  struct stat st;
  bool exists = !path.empty() && stat(path.c_str(), &st) == 0;
  int64_t mtime = exists ? static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
  if (m_keys && path == m_loadedPath && exists == m_loadedExists &&
      (!exists || (st.st_dev == m_dev && st.st_ino == m_ino && st.st_size == m_size && mtime == m_mtimeNs)))
    return;
  if (m_keys) g_key_file_unref(m_keys);
  m_keys = g_key_file_new();
  m_bBroken = false;
  if (exists) {
    GError* err = nullptr;
    if (!g_key_file_load_from_file(m_keys, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, &err)) {
      // A file that cannot be read as a key file reads as empty.
      g_error_free(err);
      g_key_file_unref(m_keys);
      m_keys = g_key_file_new();
      m_bBroken = true;
    }
  }
  m_loadedPath = path;
  m_loadedExists = exists;
  m_dev = exists ? st.st_dev : 0;
  m_ino = exists ? st.st_ino : 0;
  m_size = exists ? st.st_size : 0;
  m_mtimeNs = mtime;
}

Profile::Value Profile::read(const std::string& section, const std::string& entry) {
  std::lock_guard<std::mutex> g(m_lock);
  Value v;
  const std::string path = filePathLocked();
  if (path.empty()) return v;
  refreshLocked(path);
  const std::string group = findGroup(m_keys, section);
  if (group.empty()) return v;
  const std::string key = findKey(m_keys, group, entry);
  if (key.empty()) return v;
  gchar* raw = g_key_file_get_string(m_keys, group.c_str(), key.c_str(), nullptr);
  if (!raw) return v;
  std::string s(raw);
  g_free(raw);
  v.found = true;
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    v.text = Utf8ToCp1252(s.substr(1, s.size() - 2));
  } else if (parseInt(s, v.n)) {
    v.isInt = true;
    v.text = std::to_string(v.n);
  } else {
    // Not written by the player (edited by hand): a string.
    v.text = Utf8ToCp1252(s);
  }
  return v;
}

bool Profile::write(const std::string& section, const std::string& entry, const std::string& stored) {
  std::lock_guard<std::mutex> g(m_lock);
  const std::string path = filePathLocked();
  if (path.empty()) return false;
  const std::string folder = path.substr(0, path.rfind('/'));
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return false;
  // Players running at the same time take turns, so that none loses another's value.
  int dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return false;
  while (flock(dirfd, LOCK_EX) != 0 && errno == EINTR) {
  }
  m_loadedPath.clear();  // read it anew under the lock
  refreshLocked(path);
  if (m_bBroken) {
    // Keep what could not be read beside the new file rather than lose it.
    std::string bad = path + ".bad";
    std::rename(path.c_str(), bad.c_str());
  }
  std::string group = findGroup(m_keys, section);
  if (group.empty()) group = encodeName(section);
  std::string key = findKey(m_keys, group, entry);
  if (key.empty()) key = encodeName(entry);
  g_key_file_set_string(m_keys, group.c_str(), key.c_str(), stored.c_str());
  gsize len = 0;
  gchar* data = g_key_file_to_data(m_keys, &len, nullptr);
  GError* err = nullptr;
  bool ok = data && g_file_set_contents_full(path.c_str(), data, static_cast<gssize>(len),
                                             G_FILE_SET_CONTENTS_CONSISTENT, 0600, &err);
  if (err) g_error_free(err);
  g_free(data);
  m_loadedPath.clear();  // the next read takes the file as it now is
  flock(dirfd, LOCK_UN);
  close(dirfd);
  return ok;
}

std::string Profile::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue) {
  Value v = read(section, entry);
  return v.found ? v.text : defaultValue;
}

int Profile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
  Value v = read(section, entry);
  return v.found && v.isInt ? v.n : defaultValue;
}

bool Profile::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  return write(section, entry, "\"" + Cp1252ToUtf8(value) + "\"");
}

bool Profile::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return write(section, entry, std::to_string(value));
}

Profile& AppProfile() {
  static Profile* p = new Profile;  // used until the very end of the process
  return *p;
}

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue) {
  return AppProfile().GetProfileString(section, entry, defaultValue);
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
  return AppProfile().GetProfileInt(section, entry, defaultValue);
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  return AppProfile().WriteProfileString(section, entry, value);
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return AppProfile().WriteProfileInt(section, entry, value);
}

}  // namespace platform
