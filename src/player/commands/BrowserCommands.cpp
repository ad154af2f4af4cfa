// The Browser command: a verb for the web-browser object's window, or an address or
// file path for it to load. A target that is no browser with a window, or an empty
// argument, does nothing.
#include <cctype>
#include <string>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "media/BrowserOb.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"

std::optional<LineResult> CPlayerDlg::BrowserCommand(CScriptRun& run, const CScriptLine& line) {
  if (line.m_nType != CMD_BROWSER) return std::nullopt;
  CPageObject* o = run.pTarget;
  if (o == nullptr || o->m_nKind != OBJ_BROWSER || line.m_strArgument.empty()) return LineResult::Next;
  auto* browser = dynamic_cast<CBrowserOb*>(o->m_pBrowser.get());
  if (browser == nullptr) return LineResult::Next;
  const std::string s = ResolveIndirectName(line.m_strArgument);
  std::string verb = s;
  for (char& c : verb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (verb == "back") {
    browser->GoBack();
  } else if (verb == "forward") {
    browser->GoForward();
  } else if (verb == "refresh") {
    browser->Refresh();
  } else if (verb == "stop") {
    browser->Stop();
  } else if (verb == "print") {
    browser->Print();
  } else if (verb == "openfile") {
    browser->OpenFile();
  } else {
    browser->Navigate(ExpandPathMacros(s));
  }
  return LineResult::Next;
}

void CPlayerDlg::SetLinkText(const std::string& link) { theApp.m_strLink = link; }
