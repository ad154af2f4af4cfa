#include "player/PlayerApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win32/PathView.h"

CPlayerApp theApp;

namespace {

// Name of the player's own folder under the temporary folder.
constexpr const char* kPlayerFolderName = "ZVRPlayer";

// The Unix temporary folder: TMPDIR when it names an absolute path, else /tmp.
std::string UnixTempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = (env != nullptr && env[0] == '/') ? env : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Creates the folder, or accepts an existing one only when it is a real folder
// of this user: the temporary folder is shared, and extracted files must not be
// written into a folder someone else controls.
bool MakePrivateFolder(const std::string& unixPath) {
  if (mkdir(unixPath.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st;
  if (lstat(unixPath.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

}  // namespace

CPlayerApp::CPlayerApp() : m_nDocVersion(kCurrentDocVersion), m_pPlayerDlg(nullptr), m_bDocFlag(0) {
  if (GetSpecialFolder(m_strTempDir, kTempFolder) == 0) m_strTempDir = "C:";
  if (GetSpecialFolder(m_strPlayerTempDir, kPlayerTempFolder) == 0) m_strPlayerTempDir = "C:";
  SetDocumentHost(this);
}

CPlayerApp::~CPlayerApp() {
  if (GetDocumentHost() == this) SetDocumentHost(nullptr);
}

UINT CPlayerApp::GetSpecialFolder(std::string& folder, UINT kind) {
  folder.clear();
  std::string temp = platform::UnixToWindows(UnixTempFolder());
  while (temp.size() > 3 && temp.back() == '\\') temp.pop_back();
  switch (kind) {
    case kTempFolder:
      folder = temp;
      break;
    case kPlayerTempFolder: {
      std::string mine = temp;
      if (mine.empty() || mine.back() != '\\') mine += '\\';
      mine += kPlayerFolderName;
      std::optional<std::string> unixPath = platform::WindowsToUnix(mine);
      if (!unixPath || !MakePrivateFolder(*unixPath)) return 0;
      folder = mine;
      break;
    }
    default:
      return 0;
  }
  return static_cast<UINT>(folder.size());
}

std::string CPlayerApp::GetPlayerTempFolder() const {
  std::optional<std::string> unixPath = platform::WindowsToUnix(m_strPlayerTempDir);
  return unixPath ? *unixPath : std::string();
}

std::string CPlayerApp::GetModuleFileName() const {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return platform::UnixToWindows(std::string(buf, static_cast<size_t>(n)));
}
