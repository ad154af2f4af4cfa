// The running player's side of the hand-off: a later start of the presentation has
// given its command line, which arrives as the registered activation message with the
// atom of the text.
#include <cstring>
#include <optional>
#include <string>

#include "document/DocumentHost.h"
#include "document/Page.h"
#include "platform/framework/Archive.h"
#include "platform/services/HandOff.h"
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

// A path that names its file from a folder: no drive and not rooted.
bool IsRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '\\' || path[0] == '/') return false;
  const auto c = static_cast<unsigned char>(path[0]);
  const bool drive = path.size() >= 2 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  return !drive;
}

// Where a handed-over document is opened. A relative name is taken from the folder of
// the start that handed it over; without that folder a bare name is a file of the
// current folder.
std::string OpenPathFor(const std::string& doc, const std::string& folder) {
  if (!folder.empty()) {
    if (!IsRelativePath(doc)) return doc;
    return folder + (folder.back() == '\\' ? "" : "\\") + doc;
  }
  return !doc.empty() && doc.find('\\') == std::string::npos ? ".\\" + doc : doc;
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
  // Taken first: the command-line script may run a loop in which another hand-off
  // comes.
  const std::string& from = platform::HandOffListener::SenderFolder();
  const std::string folder = from.empty() ? std::string() : platform::UnixToWindows(from);
  SetForegroundWindow();
  g_atomHandOff = atom;
  m_params.Parse(AtomText(atom));
  PublishCommandLine();

  const char* first = m_params.Get(0);
  const std::string doc = first != nullptr ? first : "";
  if (!doc.empty() && IsDocument(OpenPathFor(doc, folder))) {
    IPlayerWindow* player = m_pageManager.m_pPlayer;
    if (CPage* page = m_pageManager.GetCurrentPage(); page != nullptr && player != nullptr)
      player->ExecuteScript(&page->GetExitScript());
    StopScripts();
    m_strPendingDoc = doc;
    m_strPendingDocFolder = folder;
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

std::string CPlayerDlg::PendingDocumentPath() const {
  if (!m_strPendingDocFolder.empty()) return OpenPathFor(m_strPendingDoc, m_strPendingDocFolder);
  return m_strPendingDoc;
}
