/*
 * Turns the modal file, colour and folder dialogs into calls to the current backend and, for the
 * first two, its optional answer into IDOK or IDCANCEL. The public members are read when DoModal
 * runs, so a caller can still change them after construction. A result is stored only on IDOK;
 * after a cancel the getters return what an earlier run left.
 */
#include "platform/framework/CommonDialogs.h"

#include "platform/framework/WinApp.h"
#include "platform/win32/Backend.h"
#include "platform/win32/CommonDialogs.h"
#include "platform/win32/MessageBox.h"

namespace {

HWND OwnerOf(CWnd* parent) {
  // A given parent is final: its handle is used even when null, without falling back to the main
  // window.
  if (parent != nullptr) return parent->GetSafeHwnd();
  CWnd* main = AfxGetMainWnd();
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_dwFlags(dwFlags),
      m_strDefExt(lpszDefExt != nullptr ? lpszDefExt : ""),
      m_strFileName(lpszFileName != nullptr ? lpszFileName : ""),
      m_strFilter(lpszFilter != nullptr ? lpszFilter : ""),
      m_pParentWnd(pParentWnd) {
  // Leaves room for the terminating zero, so at most 16384 characters stay.
  if (m_strFileName.size() > kMaxFileName - 1) m_strFileName.resize(kMaxFileName - 1);
}

INT_PTR CFileDialog::DoModal() {
  platform::FileDialogRequest request;
  request.kind = m_bOpenFileDialog ? platform::FileDialogKind::Open : platform::FileDialogKind::Save;
  request.title = m_strTitle;
  request.filters = platform::ParseFileFilter(m_strFilter);
  request.initialName = m_strFileName;
  request.defaultExtension = platform::DefaultExtensionOf(m_strDefExt);
  // This is the only bit of m_dwFlags handed to the backend.
  request.mustExist = (m_dwFlags & OFN_FILEMUSTEXIST) != 0;
  std::optional<std::string> chosen = platform::CurrentBackend().ShowFileDialog(OwnerOf(m_pParentWnd), request);
  // An empty path counts as a cancel too.
  if (!chosen || chosen->empty()) return IDCANCEL;
  // A name typed without an extension gets the default one.
  m_strPath = m_bOpenFileDialog ? *chosen : platform::WithDefaultExtension(*chosen, request.defaultExtension);
  return IDOK;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : m_clrInit(clrInit), m_dwFlags(dwFlags), m_pParentWnd(pParentWnd) {}

INT_PTR CColorDialog::DoModal() {
  std::optional<COLORREF> chosen = platform::CurrentBackend().ShowColorDialog(OwnerOf(m_pParentWnd), m_clrInit);
  if (!chosen) return IDCANCEL;
  // Keeps the three colour bytes and clears the top one.
  m_color = *chosen & 0x00FFFFFFu;
  return IDOK;
}

namespace platform {

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title, const std::string& root) {
  FolderDialogRequest request;
  request.title = title;
  request.root = root;
  return CurrentBackend().ShowFolderDialog(owner, request);
}

}  // namespace platform
