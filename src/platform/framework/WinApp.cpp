/*
 * Keeps the process's application object and drives its life. RunApplication calls InitInstance
 * and then either Run, the message loop, or ExitInstance directly. The names set here also go to
 * the message box caption and to the shared profile.
 */
#include "platform/framework/WinApp.h"

#include "platform/framework/Profile.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp::CWinApp(LPCSTR lpszAppName) {
  g_pApp = this;
  m_strAppName = lpszAppName != nullptr ? lpszAppName : "";
  // The public pointers point into m_strAppName's buffer, so they must be set again whenever that
  // string changes.
  m_pszAppName = m_strAppName.c_str();
  m_pszProfileName = m_pszAppName;
  platform::SetMessageBoxCaption(m_strAppName);
}

CWinApp::~CWinApp() {
  // A later application object may have taken the place; only the registered one clears it.
  if (g_pApp == this) g_pApp = nullptr;
}

void CWinApp::SetAppName(const std::string& name) {
  m_strAppName = name;
  m_pszAppName = m_strAppName.c_str();
  m_pszProfileName = m_pszAppName;
  platform::SetMessageBoxCaption(m_strAppName);
  platform::AppProfile().SetApplicationName(m_strAppName);
}

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  m_strRegistryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : "";
  m_pszRegistryKey = m_strRegistryKey.empty() ? nullptr : m_strRegistryKey.c_str();
  m_pszProfileName = m_pszAppName;
  // The profile lives under the maker's key and the application's name.
  platform::AppProfile().SetRegistryKey(m_strRegistryKey);
  // The constructor does not pass the name to the profile, so it is done here as well as in
  // SetAppName.
  platform::AppProfile().SetApplicationName(m_strAppName);
}

void CWinApp::DoWaitCursor(int nCode) {
  if (nCode > 0) {
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // Only the outermost call saves the cursor; a nested one would save the hourglass. After two
    // begins and one end the count is 1 and the hourglass stays.
    if (m_nWaitCursorCount++ == 0) m_hcurWaitCursorRestore = previous;
  } else if (nCode < 0 && m_nWaitCursorCount > 0) {
    if (--m_nWaitCursorCount == 0) ::SetCursor(m_hcurWaitCursorRestore);
  }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_nExitCode; }

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) { return CWnd::WalkPreTranslateTree(nullptr, pMsg); }

int CWinApp::Run() {
  MSG msg;
  for (;;) {
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    // A message taken here is not translated either, so a key press yields no WM_CHAR.
    if (PreTranslateMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  m_nExitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  // A main window object whose window is not created yet, or already destroyed, counts as none.
  if (app == nullptr || app->m_pMainWnd == nullptr || app->m_pMainWnd->m_hWnd == nullptr) return nullptr;
  return app->m_pMainWnd;
}

namespace platform {

int RunApplication(CWinApp& app) {
  app.m_lpCmdLine = CommandLineArguments().c_str();
  if (!app.InitInstance()) {
    if (CWnd* pMain = AfxGetMainWnd()) pMain->DestroyWindow();
    return app.ExitInstance();
  }
  return app.Run();
}

}  // namespace platform
