// The running player's side of the hand-off: a later start of the presentation has
// given its command line, which arrives as the registered activation message with the
// atom of the text.
#include <cstring>
#include <optional>
#include <string>

#include "document/DocumentHost.h"
#include "document/Page.h"
#include "platform/framework/Archive.h"
#include "platform/win32/Atom.h"
#include "platform/win32/PathView.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"

namespace {

constexpr char kProductWord[] = "ZVRStudio";
constexpr int kHandOffBuffer = 1024;
constexpr UINT kSwitchPeriod = 100;

// The text of an atom, as much as the hand-off buffer holds; empty when there is none.
std::string AtomText(ATOM atom) {
  char buf[kHandOffBuffer] = {};
  GlobalGetAtomName(atom, buf, sizeof buf);
  return buf;
}

// True when the file begins with a signature that holds the product word.
bool IsDocument(const std::string& winPath) {
  std::optional<std::string> unixPath = platform::ResolveWindowsPath(winPath);
  CDiskFile file;
  if (!unixPath || !file.Open(*unixPath)) return false;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    std::string signature;
    ar >> signature;
    return signature.find(kProductWord) != std::string::npos;
  } catch (const CArchiveException&) {
    return false;
  } catch (const CFileException&) {
    return false;
  }
}

}  // namespace

BOOL CPlayerDlg::HandleHandOffMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == g_uActivateMessage && g_uActivateMessage != 0) {
    OnHandOff(static_cast<ATOM>(lParam & 0xFFFF));
    *pResult = 0;
    return TRUE;
  }
  if (message == WM_DELETE_ATOM) {
    GlobalDeleteAtom(static_cast<ATOM>(wParam & 0xFFFF));
    *pResult = 0;
    return TRUE;
  }
  return FALSE;
}

void CPlayerDlg::OnHandOff(ATOM atom) {
  SetForegroundWindow();
  g_atomHandOff = atom;
  m_params.Parse(AtomText(atom));
  PublishCommandLine();

  const char* first = m_params.Get(0);
  const std::string doc = first != nullptr ? first : "";
  // A bare name is a file of the current folder.
  const std::string openPath = !doc.empty() && doc.find('\\') == std::string::npos ? ".\\" + doc : doc;
  if (!doc.empty() && IsDocument(openPath)) {
    IPlayerWindow* player = m_pageManager.m_pPlayer;
    if (CPage* page = m_pageManager.GetCurrentPage(); page != nullptr && player != nullptr)
      player->ExecuteScript(&page->GetExitScript());
    m_strPendingDoc = doc;
    m_strPendingPage.clear();
    m_bScriptRunning = FALSE;
    SetTimer(IDT_SWITCH_DOCUMENT, kSwitchPeriod);
    return;
  }
  // No document switch follows: the atom has served.
  SendMessage(WM_DELETE_ATOM, atom, 0);
}

void CPlayerDlg::ContinueHandOff() {
  const std::string text = AtomText(g_atomHandOff);
  if (text.empty()) return;
  m_params.Parse(text);
  PublishCommandLine();
  SendMessage(WM_DELETE_ATOM, g_atomHandOff, 0);
}
