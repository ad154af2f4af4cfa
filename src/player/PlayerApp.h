// The application object: the document version that every record reader
// consults, and the folders the player works in.
#pragma once

#include <string>

#include "document/DocumentHost.h"
#include "platform/win32/Types.h"

class CPlayerDlg;

class CPlayerApp : public IDocumentHost {
 public:
  // Sets the document version to the current format and finds the temporary
  // folders, creating the player's own one; installs itself as the document host.
  CPlayerApp();
  ~CPlayerApp() override;
  CPlayerApp(const CPlayerApp&) = delete;
  CPlayerApp& operator=(const CPlayerApp&) = delete;

  // Folder kinds of GetSpecialFolder.
  enum { kTempFolder = 0, kPlayerTempFolder = 3 };
  // Puts a folder, in the Windows view, into `folder` and returns its length, or 0
  // when it cannot be had. Kind 0: the temporary folder without a trailing
  // backslash; kind 3: the player's own folder "ZVRPlayer" under it, created on
  // the way and private to the user.
  UINT GetSpecialFolder(std::string& folder, UINT kind);

  // IDocumentHost
  int GetDocVersion() const override { return m_nDocVersion; }
  std::string GetPlayerTempFolder() const override;
  std::string GetModuleFileName() const override;

  // The version of the document being read; 27 until a header sets it.
  int m_nDocVersion;
  // The player window; set when the window initialises.
  CPlayerDlg* m_pPlayerDlg;
  // The temporary folder ("<Temp>") and the player's own folder in it ("<Embedded>"),
  // in the Windows view.
  std::string m_strTempDir;
  std::string m_strPlayerTempDir;
  // Set from one header field; nothing reads it.
  BYTE m_bDocFlag;
};

// The one application object.
extern CPlayerApp theApp;
