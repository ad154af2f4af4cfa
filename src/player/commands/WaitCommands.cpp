// The commands that wait while the window stays alive: Pause, the animated move MoveTo
// and Refresh. Between their pumps they block until a message comes or their next
// millisecond is due, rather than spinning; a stop request, a quit or an interrupted
// wait (a page change, a document load) ends the whole run with FALSE.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "document/Page.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "platform/win32/Crt.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "script/Script.h"

namespace {

// Each step of a move lasts at least this long.
constexpr DWORD kMoveStepMs = 6;
constexpr double kQuarterTurn = 1.570796327;
// Waits end within this distance on the signed clock; longer ones wait in pieces.
constexpr DWORD kLongestWait = 0x7FFFFFFF;

std::string UpperTrimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string out = s.substr(b, e - b);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

enum class Easing { Linear, EaseTo, EaseFrom };

}  // namespace

bool CPlayerDlg::WaitGoesOn() {
  if (m_bStopAll || !PumpMessages()) {
    m_bScriptRunning = 0;
    return false;
  }
  return true;
}

LineResult CPlayerDlg::CmdPause(const CScriptLine& line) {
  if (line.m_strTarget.empty()) return LineResult::Next;
  // Compared unsigned: a negative duration waits until the run is stopped or interrupted.
  const auto n = static_cast<DWORD>(platform::SaturateToInt(m_evaluator.Evaluate(line.m_strTarget)));
  const DWORD t0 = GetTickCount();
  for (;;) {
    if (!WaitGoesOn()) return LineResult::EndFalse;
    DWORD elapsed = GetTickCount() - t0;
    if (elapsed <= n) {
      // Over when the time passed exceeds n; n = 0xFFFFFFFF never is.
      std::optional<DWORD> deadline;
      if (n != 0xFFFFFFFFu) {
        const DWORD left = n - elapsed + 1;
        deadline = GetTickCount() + (left < kLongestWait ? left : kLongestWait);
      }
      platform::WaitMessageUntil(deadline);
      elapsed = GetTickCount() - t0;
    }
    if (elapsed > n) return LineResult::Next;
  }
}

LineResult CPlayerDlg::CmdRefresh(CScriptRun& run) {
  run.rcRedraw = docrect::Inflated(run.rcRedraw, 1);
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &run.rcRedraw, TRUE);
  // The paint happens in the pump.
  if (!PumpMessages()) {
    m_bScriptRunning = 0;
    return LineResult::EndFalse;
  }
  return LineResult::Next;
}

LineResult CPlayerDlg::CmdMoveTo(CScriptRun& run, const CScriptLine& line) {
  CPageObject* object = run.pTarget;
  CPage* page = m_pageManager.GetCurrentPage();
  if (object == nullptr || page == nullptr || line.m_strArgument.empty()) return LineResult::Next;
  std::string parts[4];
  const int n = SplitArguments(*this, 4, ResolveIndirectName(line.m_strArgument), parts);
  if (n < 2) return LineResult::Next;
  const int x = platform::SaturateToInt(m_evaluator.Evaluate(parts[0]));
  const int y = platform::SaturateToInt(m_evaluator.Evaluate(parts[1]));
  int steps = 100;
  if (n > 2) {
    steps = platform::SaturateToInt(m_evaluator.Evaluate(parts[2]));
    if (steps == 0) steps = 100;
  }
  Easing easing = Easing::Linear;
  if (n > 3) {
    const std::string e = UpperTrimmed(parts[3]);
    if (e == "EASYTO") easing = Easing::EaseTo;
    else if (e == "EASYFROM") easing = Easing::EaseFrom;
  }
  const int x0 = object->m_rect.left;
  const int y0 = object->m_rect.top;
  const double dx = (static_cast<double>(x) - x0) / steps;
  const double dy = (static_cast<double>(y) - y0) / steps;
  const double a = kQuarterTurn / steps;

  auto addBounds = [&] { run.rcRedraw = docrect::Inflated(docrect::Union(run.rcRedraw, object->GetBounds()), 1); };
  auto invalidate = [&] {
    if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &run.rcRedraw, TRUE);
  };
  addBounds();
  for (int k = 1; k <= steps; ++k) {
    double s = k;
    if (easing == Easing::EaseTo) s = std::trunc(steps * std::sin(k * a));
    else if (easing == Easing::EaseFrom) s = std::trunc(steps - steps * std::cos(k * a));
    page->MoveObject(object, platform::SaturateToInt(s * dx + x0), platform::SaturateToInt(s * dy + y0), FALSE);
    addBounds();
    // At least the step's time, pumping whenever a message comes; the object is not
    // looked at again once the wait was cut short.
    const DWORD start = GetTickCount();
    for (;;) {
      if (!WaitGoesOn()) return LineResult::EndFalse;
      if (GetTickCount() - start >= kMoveStepMs) break;
      platform::WaitMessageUntil(start + kMoveStepMs);
    }
    if (!WaitGoesOn()) return LineResult::EndFalse;
    invalidate();
  }
  page->MoveObject(object, x, y, FALSE);
  addBounds();
  invalidate();
  return LineResult::Next;
}
