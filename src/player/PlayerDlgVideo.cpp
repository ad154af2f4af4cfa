// The player window's side of the video objects: expressions of their sizes, the count
// of full-screen videos, repainting at once and the choice of a file to play.
#include <algorithm>

#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"

double CPlayerDlg::EvaluateExpression(const std::string& text) { return m_evaluator.Evaluate(text); }

void CPlayerDlg::CountFullScreenVideo(int delta) { m_nFullScreenVideos = std::max(0, m_nFullScreenVideos + delta); }

void CPlayerDlg::UpdateNow() {
  if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
}

// The call point of the file-open dialog for "Open Video": the dialog titled "Open
// Video" with the filters "Video Files (*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v;
// *.asf; *.wmv)", "AVI Files (*.avi)", "Windows Media (*.asf; *.wmv)", "MPEG Files
// (*.mpg; *.mpeg; *.m1v)", "QuickTime Files (*.qt; *.mov)" and "All Files (*.*)", the
// file required to exist. Until the player has its file dialog, nothing is chosen.
std::string CPlayerDlg::ChooseVideoFile() { return std::string(); }
