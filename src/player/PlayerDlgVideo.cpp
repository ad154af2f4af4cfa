// The player window's side of the video objects: expressions of their sizes, the count
// of full-screen videos, repainting at once and the choice of a file to play.
#include <algorithm>

#include "platform/framework/CommonDialogs.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"

double CPlayerDlg::EvaluateExpression(const std::string& text) { return m_evaluator.Evaluate(text); }

void CPlayerDlg::CountFullScreenVideo(int delta) { m_nFullScreenVideos = std::max(0, m_nFullScreenVideos + delta); }

void CPlayerDlg::UpdateNow() {
  if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
}

// "Open Video": the file must exist; the first filter takes every video kind the
// others name one by one.
std::string CPlayerDlg::ChooseVideoFile() {
  static constexpr const char* kPatterns = "*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v; *.asf; *.wmv";
  static constexpr const char* kFilter =
      "Video Files (*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v; *.asf; *.wmv)|*.avi;*.qt;*.mov;*.mpg;*.mpeg;*.m1v;*.asf;*.wmv|"
      "AVI Files (*.avi)|*.avi|Windows Media (*.asf; *.wmv)|*.asf;*.wmv|MPEG Files (*.mpg; *.mpeg; *.m1v)|*.mpg;*.mpeg;*.m1v|"
      "QuickTime Files (*.qt; *.mov)|*.qt;*.mov|All Files (*.*)|*.*||";
  CFileDialog dialog(TRUE, kPatterns, kPatterns, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER, kFilter, this);
  dialog.m_strTitle = "Open Video";
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}
