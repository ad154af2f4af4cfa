// The framework's application object: one per process, created before main runs the
// application. InitInstance sets the program up (a dialog program runs its dialog there
// and returns FALSE); Run is the message loop of a program that returns TRUE.
#pragma once

#include <string>

#include "platform/framework/Wnd.h"

class CWinApp {
 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  // Its result is the process's exit code.
  virtual int ExitInstance();
  // Takes, pre-translates and dispatches messages until WM_QUIT; then ExitInstance.
  virtual int Run();
  // Offers a message to the framework windows it is meant for, from the window up.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // The maker's key of the profile (the registry key of the Windows design).
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  // Renames the application; the framework's message boxes take the new name.
  void SetAppName(const std::string& name);

  // The wait cursor: 1 raises the count and shows the hourglass, -1 lowers it (never
  // below 0) and, at 0, puts back the cursor that was shown before.
  void DoWaitCursor(int nCode);
  void BeginWaitCursor() { DoWaitCursor(1); }
  void EndWaitCursor() { DoWaitCursor(-1); }
  int m_nWaitCursorCount = 0;

  // The application's name: the caption of the framework's message boxes and the
  // profile's name.
  LPCSTR m_pszAppName;
  // The maker's key given to SetRegistryKey, else null.
  LPCSTR m_pszRegistryKey = nullptr;
  LPCSTR m_pszProfileName;
  CWnd* m_pMainWnd = nullptr;
  // The command line without the program name (set when the application is run).
  LPCSTR m_lpCmdLine = "";
  HINSTANCE m_hInstance = nullptr;
  int m_nExitCode = 0;  // wParam of the WM_QUIT that ended Run

 private:
  std::string m_strAppName;
  std::string m_strRegistryKey;
  HCURSOR m_hcurWaitCursorRestore = nullptr;
};

// The application object, null before it is constructed.
CWinApp* AfxGetApp();
// The application's main window, null when there is none.
CWnd* AfxGetMainWnd();

namespace platform {

// What the process entry does with the application object: InitInstance, then Run when
// it returns TRUE, else ExitInstance. Returns the exit code.
int RunApplication(CWinApp& app);

}  // namespace platform
