// The framework's dialog: a window made from a template (here: style, size and caption,
// all dialogs of the program being empty ones), run modally with DoModal or made
// modeless with Create. OnInitDialog runs before the dialog shows; OK and Cancel commands
// (Enter, Escape, closing the window) reach OnOK and OnCancel, which end the dialog.
#pragma once

#include <string>

#include "platform/framework/Wnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);

  // Creates the dialog, disables its owner, runs the modal loop until EndDialog and
  // returns its result; -1 when the window cannot be made or the loop ended otherwise
  // (the window destroyed, a quit message: the quit is posted again).
  virtual INT_PTR DoModal();
  // A modeless dialog; shown when its template is visible.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // Ends the modal loop with the result once the message being handled is done; from
  // OnInitDialog, DoModal returns without running it.
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  BOOL PreTranslateMessage(MSG* pMsg) override;

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

  // What the template gives the window.
  struct Template {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 200;
    int cy = 100;
    std::string caption;
  };
  Template m_template;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnClose() override;

 private:
  BOOL CreateFromTemplate(HWND hWndOwner);

  bool m_bModal = false;
  bool m_bLoopRunning = false;
  bool m_bEndEarly = false;
  int m_nEarlyResult = 0;
};
