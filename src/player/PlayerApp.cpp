/*
 * Brings the player up and takes it down. The one global object gathers the folders and the CD
 * drive while it is constructed, and registers itself as the place where documents and path macros
 * ask for them. Start-up then splits the command line, has the dialog open a document, and either
 * passes the line to a running player or shows the window until it closes. The one-instance test
 * has to follow the opening, which supplies the flag and the mutex name it uses.
 */
#include "player/PlayerApp.h"

#include "media/MediaFactory.h"
#include "platform/services/HandOff.h"
#include "platform/services/SystemFolders.h"
#include "platform/services/TempFolder.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Process.h"
#include "platform/win32/Threads.h"
#include "player/DirectXVersion.h"
#include "player/ParamList.h"
#include "player/PlayerDlg.h"
#include "player/SelfLaunch.h"

namespace {

constexpr char kAppName[] = "ZVR Player";
constexpr char kRegistryKey[] = "Velmorandix";
constexpr char kActivateMessage[] = "ZVRPlayerMsgActivate";

std::string WindowsView(const std::optional<std::string>& unixPath) {
  return unixPath ? platform::UnixToWindows(*unixPath) : std::string();
}

}  // namespace

// Defined ahead of theApp, so it is set before that constructor runs. The system gives the same
// number to every process that registers this text, which lets two players understand each other.
UINT g_uActivateMessage = RegisterWindowMessage(kActivateMessage);
ATOM g_atomHandOff = 0;

CPlayerApp theApp;

CPlayerApp::CPlayerApp()
    : m_nDocVersion(kCurrentDocVersion), m_pPlayerDlg(nullptr), m_bDocFlag(0), m_nDirectXVersion(0) {
  m_strCDDrive = platform::MapFirstCdRomDrive();
  if (GetSpecialFolder(m_strTempDir, kTempFolder) == 0) m_strTempDir = "C:";
  if (GetSpecialFolder(m_strPlayerTempDir, kPlayerTempFolder) == 0) m_strPlayerTempDir = "C:";
  GetSpecialFolder(m_strWindowsDir, kWindowsFolder);
  GetSpecialFolder(m_strSystemDir, kSystemFolder);
  m_nDirectXVersion = ProbeDirectXVersion();
  SetDocumentHost(this);
  SetPathMacroSource(this);
}

CPlayerApp::~CPlayerApp() {
  // Each registration is withdrawn only while it still names this object, so one installed later
  // by another stays in place.
  if (GetDocumentHost() == this) SetDocumentHost(nullptr);
  if (GetPathMacroSource() == this) SetPathMacroSource(nullptr);
}

UINT CPlayerApp::GetSpecialFolder(std::string& folder, UINT kind) {
  folder.clear();
  switch (kind) {
    case kTempFolder:
      folder = platform::UnixToWindows(platform::TempFolder::SystemTempUnix());
      break;
    case kWindowsFolder:
      folder = WindowsView(platform::WindowsFolderUnix());
      break;
    case kSystemFolder:
      folder = WindowsView(platform::SystemFolderUnix());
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
  // An empty folder gives 0, the same result as a failure; for the two temporary folders the
  // constructor then falls back to C: instead.
  return static_cast<UINT>(folder.size());
}

std::string CPlayerApp::GetPlayerTempFolder() const {
  std::optional<std::string> unixPath = platform::WindowsToUnix(m_strPlayerTempDir);
  return unixPath ? *unixPath : std::string();
}

std::string CPlayerApp::GetModuleFileName() const {
  if (!m_strModuleOverride.empty()) return platform::UnixToWindows(m_strModuleOverride);
  return platform::ModuleFileName();
}

std::string CPlayerApp::GetPathMacroValue(PathMacro entry) const {
  switch (entry) {
    case MACRO_CD: return m_strCDDrive;
    case MACRO_FILE: return m_strChosenFile;
    case MACRO_EMBEDDED: return m_strPlayerTempDir;
    case MACRO_WINDOWS: return m_strWindowsDir;
    case MACRO_SYSTEM: return m_strSystemDir;
    case MACRO_TEMP: return m_strTempDir;
    default: return std::string();
  }
}

BOOL CPlayerApp::InitInstance() {
  // Hosted controls and the 3-D look need no set-up here.
  SetAppName(kAppName);
  SetRegistryKey(kRegistryKey);
  // Objects make their media helpers from the first document on.
  InstallMediaFactory();

  CPlayerDlg dlg;
  m_pMainWnd = &dlg;
  // The macros take the folders again before the document is read.
  RefreshPathMacros();

  dlg.m_params.Parse(m_lpCmdLine);
  dlg.m_strDocPath.clear();
  // The path is copied because Clear, further down, frees the text Get points to, and the list is
  // then refilled from this copy.
  if (const char* doc = dlg.m_params.Get(0)) dlg.m_strDocPath = doc;

  const char* second = dlg.m_params.Get(1);
  if (std::optional<SelfLaunch> launch = ParseSelfLaunch(second != nullptr ? second : "")) {
    if (launch->bNewWindow) dlg.m_bNewWindow = TRUE;
    dlg.m_strStartPage = launch->strStartPage;
    // The parameters are the document path alone from here on.
    dlg.m_params.Clear();
    dlg.m_params.Add(dlg.m_strDocPath.c_str());
  }

  // While this is set, a failed load does not call OnCancel, as DoModal has not run the dialog
  // yet.
  dlg.m_bStarting = TRUE;
  dlg.m_bQuietOpen = TRUE;
  const BOOL bLoaded = dlg.OpenStandalone(dlg.m_strDocPath);

  // bLoaded is not consulted here, since a start that is to hand over reads no document. A start
  // that asked for a new window skips the hand-over even when the mutex already exists.
  if (!dlg.m_bNewWindow && dlg.m_bOneInstance && g_dwMutexError == ERROR_ALREADY_EXISTS) {
    // The line as it was typed goes with this process's working folder, against which
    // the running player takes a relative document path.
    platform::SendHandOff(dlg.m_szMutexName, m_lpCmdLine != nullptr ? m_lpCmdLine : "", m_dwHandOffTimeoutMs);
    PostQuitMessage(0);
    m_pMainWnd = nullptr;
    return FALSE;
  }

  dlg.m_bStarting = FALSE;
  if (!bLoaded) {
    PostQuitMessage(0);
    m_pMainWnd = nullptr;
    return TRUE;
  }

  // Later starts of the presentation reach this player while its window runs.
  platform::HandOffListener::Start(dlg.m_szMutexName, g_uActivateMessage);
  dlg.DoModal();
  platform::HandOffListener::Stop();
  // The dialog is a local of this function, so the pointer to it is cleared on each way out.
  m_pMainWnd = nullptr;
  return FALSE;
}

int CPlayerApp::ExitInstance() { return CWinApp::ExitInstance(); }
