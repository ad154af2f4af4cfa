// The framework's common dialogs: the file-open and file-save dialog, the colour
// dialog, and the folder browser. The backend shows them (GTK) or answers them from a
// queue that tests fill (headless).
#pragma once

#include <optional>
#include <string>

#include "platform/framework/Wnd.h"
#include "platform/win32/Types.h"

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_EXPLORER 0x00080000u

class CFileDialog {
 public:
  // The longest name the dialog's buffer holds, its terminating zero included.
  static constexpr size_t kMaxFileName = 16385;

  // An open dialog (bOpenFileDialog) or a save dialog. lpszDefExt gives the extension
  // added to a name chosen without one, lpszFileName the name it starts with (cut to
  // the buffer), lpszFilter the "description|pattern" pairs. Without a parent the
  // application's main window owns it.
  CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  virtual ~CFileDialog() = default;

  // IDOK with the path chosen, or IDCANCEL.
  virtual INT_PTR DoModal();
  // The whole path chosen (Windows view).
  std::string GetPathName() const { return m_strPath; }

  BOOL m_bOpenFileDialog;
  DWORD m_dwFlags;
  std::string m_strDefExt;
  std::string m_strFileName;
  std::string m_strFilter;
  CWnd* m_pParentWnd;
  // The title; empty gives the dialog's own ("Open", "Save As").
  std::string m_strTitle;

 private:
  std::string m_strPath;
};

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  virtual ~CColorDialog() = default;
  // IDOK with the colour chosen, or IDCANCEL.
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_color; }

  COLORREF m_clrInit;
  DWORD m_dwFlags;
  CWnd* m_pParentWnd;

 private:
  COLORREF m_color = 0;
};

namespace platform {

// The folder browser: the folder chosen (Windows view), or nothing after a cancel or
// when the root (empty: the desktop) cannot be shown.
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title, const std::string& root);

}  // namespace platform
