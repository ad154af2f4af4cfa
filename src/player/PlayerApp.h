// The application object: the document version that every record reader consults, the
// folders the player works in, and the start-up that reads the stand-alone file, the
// command line and hands over to a running single-instance presentation.
#pragma once

#include <memory>
#include <string>

#include "document/DocumentHost.h"
#include "platform/framework/WinApp.h"
#include "platform/win32/Types.h"
#include "script/PathMacros.h"

class CPlayerDlg;

namespace platform {
class NamedMutex;
}

// The registered message "ZVRPlayerMsgActivate": a second start hands its command line
// over with it (wParam 0, lParam the atom of the text).
extern UINT g_uActivateMessage;
// The presentation's named mutex, held until the process ends (null when it could not
// be had), and the error code its creation left: 183 when another player had it first.
extern platform::NamedMutex* g_hInstanceMutex;
extern DWORD g_dwMutexError;
// The atom of the last command line handed over by a second start.
extern ATOM g_atomHandOff;

class CPlayerApp : public CWinApp, public IDocumentHost, public IPathMacroSource {
 public:
  // Sets the document version to the current format, finds the CD-ROM drive and the
  // folders, creating the player's own temporary folder, and installs itself as the
  // document host and the source of the path macros.
  CPlayerApp();
  ~CPlayerApp() override;
  CPlayerApp(const CPlayerApp&) = delete;
  CPlayerApp& operator=(const CPlayerApp&) = delete;

  // Reads the stand-alone file and the command line, hands over to a running player
  // when the presentation allows one instance only, and runs the player window.
  BOOL InitInstance() override;
  int ExitInstance() override;

  // Folder kinds of GetSpecialFolder.
  enum { kTempFolder = 0, kWindowsFolder = 1, kSystemFolder = 2, kPlayerTempFolder = 3 };
  // Puts a folder, in the Windows view, into `folder` and returns its length, or 0
  // when it cannot be had. Kind 0: the temporary folder without a trailing
  // backslash; 1: the Windows folder; 2: the system folder; 3: the player's own
  // folder "ZVRPlayer" under the temporary folder, created on the way and private to
  // the user.
  UINT GetSpecialFolder(std::string& folder, UINT kind);

  // IDocumentHost
  int GetDocVersion() const override { return m_nDocVersion; }
  std::string GetPlayerTempFolder() const override;
  // The executable start-up reads its trailer from, in the Windows view; "<SrcDir>" and
  // "<SrcDrive>" are taken from it too.
  std::string GetModuleFileName() const override;
  // Makes another file stand for the player's executable (a Unix path; empty: the
  // running executable again), so that tests can start from a stand-alone file they
  // built.
  void SetModuleFileName(const std::string& unixPath) { m_strModuleOverride = unixPath; }

  // IPathMacroSource: "<CD>", "<File>" and the folders.
  std::string GetPathMacroValue(PathMacro entry) const override;

  // How long a second start tries to hand its command line over, connecting and the
  // running players' answers included; after that it ends as when none answered.
  // Tests shorten it.
  DWORD m_dwHandOffTimeoutMs = 5000;

  // The version of the document being read; 27 until a header sets it.
  int m_nDocVersion;
  // The player window; set when the window initialises.
  CPlayerDlg* m_pPlayerDlg;
  // The first CD-ROM drive as "X:" ("<CD>"), empty when there is none.
  std::string m_strCDDrive;
  // The file last chosen in a file dialog ("<File>").
  std::string m_strChosenFile;
  // The temporary folder ("<Temp>") and the player's own folder in it ("<Embedded>"),
  // in the Windows view.
  std::string m_strTempDir;
  std::string m_strPlayerTempDir;
  // The system folder ("<System>") and the Windows folder ("<Windows>").
  std::string m_strSystemDir;
  std::string m_strWindowsDir;
  // The link a web-browser object hands to the player window.
  std::string m_strLink;
  // Set from one header field; nothing reads it.
  BYTE m_bDocFlag;
  // The level of the media layer (see ProbeDirectXVersion).
  int m_nDirectXVersion;

 private:
  std::string m_strModuleOverride;
};

// The one application object.
extern CPlayerApp theApp;
