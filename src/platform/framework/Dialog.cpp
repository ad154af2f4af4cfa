/*
 * Builds one window from a template and runs it either in a modal loop or as a modeless window.
 * DoModal and Create share CreateFromTemplate, which makes the window hidden and sends
 * WM_INITDIALOG before the caller shows it. Enter, Escape and closing become WM_COMMAND messages;
 * OnCommand turns these into OnOK or OnCancel, and their base versions call EndDialog. What
 * EndDialog does depends on the flags that DoModal and Create set.
 */
#include "platform/framework/Dialog.h"

#include "platform/framework/WinApp.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageBox.h"

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

BOOL CDialog::CreateFromTemplate(HWND hWndOwner) {
  platform::RegisterFrameworkClasses();
  DWORD exStyle = m_template.exStyle;
  if (m_template.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // WS_VISIBLE is held back so that OnInitDialog works on a hidden window; the callers look at the
  // template's style again and show it afterwards.
  if (!CreateEx(exStyle, platform::kFrameworkDialogClass, m_template.caption.c_str(), m_template.style & ~WS_VISIBLE,
                m_template.x, m_template.y, m_template.cx, m_template.cy, hWndOwner, 0)) {
    return FALSE;
  }
  // OnInitDialog may destroy the window, so the handle is tested again here and for the return
  // value.
  if (SendMessage(WM_INITDIALOG, 0, 0) && ::IsWindow(m_hWnd) && ::GetFocus() == nullptr) ::SetFocus(m_hWnd);
  return ::IsWindow(m_hWnd);
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd != nullptr) return -1;
  HWND hWndOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
  if (hWndOwner == nullptr) {
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != nullptr && pMain != this) hWndOwner = pMain->m_hWnd;
  }
  bool ownerDisabled = false;
  // Only an owner that was enabled is disabled and later enabled again; one already disabled, say
  // by an outer modal dialog, stays so.
  if (hWndOwner != nullptr && ::IsWindowEnabled(hWndOwner)) {
    ::EnableWindow(hWndOwner, FALSE);
    ownerDisabled = true;
  }
  m_bModal = true;
  // Cleared before creation, because OnInitDialog can already call EndDialog in there.
  m_bEndEarly = false;
  INT_PTR result = -1;
  if (CreateFromTemplate(hWndOwner)) {
    if (m_bEndEarly) {
      result = m_nEarlyResult;
    } else {
      if (m_template.style & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
      m_bLoopRunning = true;
      result = platform::RunModalLoop(m_hWnd, [](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE; });
      m_bLoopRunning = false;
    }
    if (m_hWnd != nullptr) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE |
                                                                         SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The owner comes back before the dialog goes, so that it takes the activation.
  if (ownerDisabled && ::IsWindow(hWndOwner)) {
    ::EnableWindow(hWndOwner, TRUE);
    ::SetActiveWindow(hWndOwner);
  }
  if (m_hWnd != nullptr) DestroyWindow();
  m_bModal = false;
  return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (m_hWnd != nullptr) return FALSE;
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = pParentWnd;
  m_bModal = false;
  if (!CreateFromTemplate(pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr)) return FALSE;
  if (m_template.style & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  if (!m_bModal) {
    // A modeless dialog is only hidden; its owner destroys it.
    if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
    return;
  }
  // Modal without a running loop is the state during OnInitDialog: EndDialog(5) there stores 5,
  // and DoModal returns 5 without entering the loop.
  if (m_bLoopRunning) {
    platform::EndModalLoop(m_hWnd, nResult);
  } else {
    m_bEndEarly = true;
    m_nEarlyResult = nResult;
  }
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // The dialog's keys: Escape is the Cancel command and Enter the OK command (the
  // default button), for key presses in the dialog and its children.
  if (pMsg == nullptr || pMsg->message != WM_KEYDOWN) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  if (pMsg->wParam == VK_ESCAPE) {
    // Sent, not posted, so the command has run before this returns; no member is touched
    // afterwards.
    SendMessage(WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }
  if (pMsg->wParam == VK_RETURN) {
    SendMessage(WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

// CWnd::OnClose is not called, so default handling does not destroy the window; OnCancel decides.
void CDialog::OnClose() {
  // Closing a dialog is its Cancel command, posted as the dialog manager does.
  PostMessage(WM_COMMAND, IDCANCEL, 0);
}
