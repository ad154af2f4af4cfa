/*
 * Runs queued script texts one per window message and turns the text answers of MCI devices into
 * numbers. The message handler takes a text from the queue, whose owner executes it; the MCI
 * functions share no state with that queue.
 */
#include "player/executor/ScriptQueue.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "document/DocumentHost.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Mci.h"
#include "player/PlayerDlg.h"
#include "script/PathMacros.h"
#include "script/Script.h"

BOOL CScriptQueue::RunNext() {
  if (m_list.empty()) return TRUE;
  // Taken off the queue before it runs, so a script that pumps messages and re-enters here gets
  // the next text, not this one again.
  const std::string text = std::move(m_list.front());
  m_list.pop_front();
  CScript script;
  script.Compile(text);
  return m_pOwner != nullptr ? m_pOwner->ExecuteScript(&script) : FALSE;
}

int DecodeMciAnswer(const std::string& answer) {
  const size_t colon = answer.find(':');
  if (colon != std::string::npos && colon >= 1) {
    const int minutes = platform::CrtAtoi(answer.substr(0, colon).c_str());
    const int seconds = platform::CrtAtoi(answer.substr(colon + 1, 2).c_str());
    // "03:25" gives 3 * 60 + 25 = 205; unsigned arithmetic lets a huge minute count wrap instead
    // of overflowing a signed int.
    return static_cast<int>(static_cast<uint32_t>(minutes) * 60u + static_cast<uint32_t>(seconds));
  }
  if (answer == "stopped") return -1;
  if (answer == "playing") return -2;
  return platform::CrtAtoi(answer.c_str());
}

int SendMciCommand(const std::string& command, IPlayerWindow* pWindow) {
  std::string text = pWindow != nullptr ? pWindow->ExpandPathMacros(command) : ExpandPathMacros(command);
  static constexpr std::string_view kThis = "<This>";
  // Searched after macro expansion, so the position fits the expanded text.
  const size_t at = text.find(kThis);
  if (at != std::string::npos) {
    const HWND hWnd = pWindow != nullptr ? pWindow->GetWindowHandle() : nullptr;
    text = text.substr(0, at) + std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(hWnd))) +
           text.substr(at + kThis.size());
  }
  char answer[255] = "";
  // The error code is not consulted: a failed command answers nothing, which reads as 0.
  mciSendString(text.c_str(), answer, sizeof answer, nullptr);
  answer[sizeof answer - 1] = '\0';
  return DecodeMciAnswer(answer);
}

void CPlayerDlg::OnRunQueuedScript() { m_scriptQueue.RunNext(); }
