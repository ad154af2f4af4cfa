#include "player/PlayerApp.h"

#include <unistd.h>

#include "platform/services/TempFolder.h"
#include "platform/win32/PathView.h"

CPlayerApp theApp;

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
  switch (kind) {
    case kTempFolder:
      folder = platform::UnixToWindows(platform::TempFolder::SystemTempUnix());
      break;
    case kPlayerTempFolder: {
      std::optional<platform::TempFolder> mine = platform::TempFolder::Create();
      if (!mine) return 0;
      folder = mine->WindowsFolder();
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
