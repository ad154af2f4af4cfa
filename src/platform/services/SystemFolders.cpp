/*
 * Finds and makes the folders standing in for the Windows ones, and gives a mounted CD-ROM a drive
 * letter. Each folder function first asks for its parent and adds one private folder, so a failure
 * anywhere up the chain comes out as nullopt. Nothing is cached: the environment and the folders
 * are looked at again on each call.
 */
#include "platform/services/SystemFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/services/PrivateFolder.h"
#include "platform/win32/PathView.h"

namespace platform {

namespace {

// A relative or missing HOME is passed over for the password entry of the effective user, which
// must be absolute too.
std::optional<std::string> HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home);
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
    return std::string(pw->pw_dir);
  return std::nullopt;
}

// Makes each missing folder of an absolute path; the last one private to the user.
bool MakeFolders(const std::string& path) {
  // The search starts at 1 to skip the root slash. For /a/b the loop makes /a and leaves /a/b to
  // MakePrivateFolder.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string part = path.substr(0, pos);
    // A parent that exists already is fine and keeps its mode.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return MakePrivateFolder(path);
}

std::optional<std::string> PlayerDataFolder() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored, as if the variable were unset.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    std::optional<std::string> home = HomeFolder();
    if (!home) return std::nullopt;
    base = *home + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string folder = base + "/ZVRPlayer";
  if (!MakeFolders(folder)) return std::nullopt;
  return folder;
}

// The mount table writes blanks, tabs, newlines and backslashes as \ and three octal digits.
std::string DecodeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte; a backslash without three such
    // digits is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      // For \040 this gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> WindowsFolderUnix() {
  std::optional<std::string> data = PlayerDataFolder();
  if (!data) return std::nullopt;
  const std::string folder = *data + "/windows";
  if (!MakePrivateFolder(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> SystemFolderUnix() {
  std::optional<std::string> windows = WindowsFolderUnix();
  if (!windows) return std::nullopt;
  const std::string folder = *windows + "/system";
  if (!MakePrivateFolder(folder)) return std::nullopt;
  return folder;
}

std::vector<std::string> CdRomMountPoints(const std::string& mountTable) {
  std::vector<std::string> points;
  std::istringstream lines(mountTable);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    // Splitting at blanks is sound because blanks inside a path are escaped; lines with fewer than
    // three fields are skipped.
    if (!(fields >> device >> point >> type)) continue;
    if (type == "iso9660" || type == "udf") points.push_back(DecodeMountField(point));
  }
  return points;
}

std::string MapFirstCdRomDrive(const std::string& mountTable) {
  std::string table = mountTable;
  if (table.empty()) {
    std::ifstream in("/proc/mounts");
    std::ostringstream all;
    // Reads to the end of the stream without asking for a size, which /proc files report as zero.
    // If it cannot be opened the table stays empty and no drive is found.
    all << in.rdbuf();
    table = all.str();
  }
  const std::vector<std::string> points = CdRomMountPoints(table);
  if (points.empty()) return std::string();
  const std::string& point = points.front();
  // Existing mappings are searched first, so a disc already on E: keeps that letter even when D:
  // is free, and repeated calls agree.
  for (char letter = 'D'; letter <= 'Y'; ++letter) {
    if (GetDriveRoot(letter) == point) return std::string(1, letter) + ":";
  }
  for (char letter = 'D'; letter <= 'Y'; ++letter) {
    // A letter that SetDriveRoot refuses is passed over for the next one.
    if (!GetDriveRoot(letter) && SetDriveRoot(letter, point)) return std::string(1, letter) + ":";
  }
  return std::string();
}

}  // namespace platform
