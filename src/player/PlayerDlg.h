// The player window. This part holds the document settings that the document
// header sets and reads documents: from disk, or from the memory image that a
// stand-alone presentation carries.
#pragma once

#include <memory>
#include <string>

#include "document/PageManager.h"
#include "platform/win32/Types.h"

class CArchive;

// Ends the wait a script is in; set by page changes, document loads and stop requests.
extern BOOL g_bInterruptWait;

class CPlayerDlg {
 public:
  CPlayerDlg();
  virtual ~CPlayerDlg();
  CPlayerDlg(const CPlayerDlg&) = delete;
  CPlayerDlg& operator=(const CPlayerDlg&) = delete;

  // Reads a whole document (header, page manager, settings) when the archive is
  // loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);
  // Reads the document named by a Windows path; TRUE when it was read and its
  // header was valid.
  BOOL OpenDocumentFile(const std::string& path);
  // Reads the backdrop picture block into m_pBackdropPixels; TRUE when a picture was read.
  BOOL ReadDocumentImage(CArchive& ar);

  // Closing the presentation: the Exit command and a version-0 document (OnOK),
  // Escape and a failed document outside start-up (OnCancel).
  virtual void OnOK();
  virtual void OnCancel();

  // The document root.
  CPageManager m_pageManager;

  // Window and backdrop settings.
  BOOL m_bDragByBackground;
  int m_nBackdropPictureMode;
  BOOL m_bBackdrop;
  COLORREF m_crBackdrop;
  int m_nBackdropPictureWidth;
  int m_nBackdropPictureHeight;
  int m_nZOrderMode;
  BOOL m_bDesktopMode;
  BOOL m_bTaskbarNotTopmost;
  BOOL m_bLockTaskSwitch;
  // The backdrop picture of the last document read (24-bit, top-down rows of
  // m_nBackdropPictureWidth x m_nBackdropPictureHeight pixels), or none.
  std::unique_ptr<BYTE[]> m_pBackdropPixels;

  std::string m_strTitle;
  BOOL m_bCaption;
  BOOL m_bFrame;
  BOOL m_bShapedWindow;

  // Page size and the remaining display settings.
  int m_nPageWidth;
  int m_nPageHeight;
  int m_nPaletteFallbackMode;
  std::string m_strPaletteFallbackDoc;
  std::string m_strPaletteFallbackPage;
  BOOL m_bRememberPosition;
  std::string m_strProfileSection;
  BOOL m_bNoPalette;
  BOOL m_bNoBackgroundFill;
  BOOL m_bChangeDisplayMode;
  BOOL m_bForceDisplayMode;
  int m_nDisplayMode;
  int m_nPriority;
  BOOL m_bMinimizeBox;
  BOOL m_bSilentFlashInstall;
  // Read from the header and kept; nothing uses it.
  int m_nKeptSetting;

  // Start-up state: messages about a missing or foreign document are suppressed
  // while m_bQuietOpen is set; a failed document closes nothing while m_bStarting is.
  BYTE m_bStarting;
  BYTE m_bQuietOpen;
  // Set when the last document read had no valid header or was damaged.
  BOOL m_bLoadFailed;

 private:
  // Reads one document from the archive; `inEnvelope` when it is the inner
  // document of an envelope, which may not hold another envelope. `fileName` is
  // the name the messages show.
  void LoadDocument(CArchive& ar, const std::string& fileName, bool inEnvelope);
  // Reads the envelope that follows a set envelope flag, and the document in it.
  void ReadEnvelope(CArchive& ar, const std::string& fileName);
  // The header fields before and after the page manager's record.
  void ReadWindowSettings(CArchive& ar);
  void ReadDisplaySettings(CArchive& ar);
  // A document that could not be read: its message (when given), m_bLoadFailed,
  // and the presentation closes unless it is starting.
  void FailLoad(const std::string& message);
  // The message for a file that is no document, honouring m_bQuietOpen.
  void FailNotADocument(const std::string& fileName);
};
