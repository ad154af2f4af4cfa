/*
 * Runs the platform layer without a display, taking time, event waits and message box answers from
 * state that its user sets. Now and WaitForEvents follow m_bRealClock: in virtual mode a wait
 * jumps the clock to the deadline instead of blocking, and in real mode it blocks on m_wakeSignal
 * until Wake or the deadline. ShowMessageBox answers from the queue that ExpectMessageBox fills,
 * and whatever does not fit goes to ReportFailure. All of this lives in one shared instance, so
 * Reset is needed between independent uses.
 */
#include "platform/headless/HeadlessBackend.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/win32/CodePage.h"
#include "platform/win32/MessageBox.h"

namespace platform::headless {

namespace {

// The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONQUESTION (0x24) is judged
// as MB_YESNO (0x4). A type outside the list accepts IDOK alone.
bool IsButtonOf(UINT type, int answer) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
    default: return answer == IDOK;
  }
}

std::string Describe(const std::string& text, const std::string& caption, UINT type) {
  char typeText[16];
  std::snprintf(typeText, sizeof typeText, "0x%X", type);
  return "\"" + text + "\" (caption \"" + caption + "\", type " + typeText + ")";
}

DWORD SteadyMilliseconds() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the reading wraps about every 49.7 days; callers use only
  // differences, which unsigned arithmetic keeps right.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

HeadlessBackend& HeadlessBackend::Instance() {
  static HeadlessBackend instance;
  return instance;
}

DWORD HeadlessBackend::RealNow() const { return SteadyMilliseconds() - m_dwRealBase + kClockStart; }

DWORD HeadlessBackend::Now() { return m_bRealClock ? RealNow() : m_dwVirtualNow.load(); }

void HeadlessBackend::AdvanceClock(DWORD ms) { m_dwVirtualNow += ms; }

void HeadlessBackend::SetRealClock(bool real) {
  // The base is chosen so that time goes on without a jump: with the virtual clock 500 ms past
  // kClockStart and a steady reading of 9000, the base is 8500 and RealNow gives kClockStart +
  // 500.
  if (real && !m_bRealClock) m_dwRealBase = SteadyMilliseconds() - (m_dwVirtualNow - kClockStart);
  if (!real && m_bRealClock) m_dwVirtualNow = RealNow();
  // Set last, because both tests above compare with the old mode; asking for the mode already in
  // use changes nothing.
  m_bRealClock = real;
}

bool HeadlessBackend::WaitForEvents(std::optional<DWORD> deadline) {
  if (m_bRealClock) {
    std::unique_lock lock(m_wakeMutex);
    if (deadline) {
      // The distance is taken as signed so that a deadline just passed does not wait.
      auto wait = static_cast<int32_t>(*deadline - RealNow());
      // The predicate lets a Wake that came before the wait end it at once, and keeps a spurious
      // wakeup from ending it.
      if (wait > 0) m_wakeSignal.wait_for(lock, std::chrono::milliseconds(wait), [this] { return m_bWoken; });
    } else {
      m_wakeSignal.wait(lock, [this] { return m_bWoken; });
    }
    m_bWoken = false;
    return true;
  }
  {
    std::lock_guard lock(m_wakeMutex);
    // A pending wake is used up first, so neither the idle handler runs nor the clock moves while
    // there may be events to fetch.
    if (m_bWoken) {
      m_bWoken = false;
      return true;
    }
  }
  if (m_idleHandler) {
    // A copy, so that the handler may replace itself.
    IdleHandler handler = m_idleHandler;
    if (handler()) return true;
  }
  if (deadline) {
    // The signed distance survives the wrap of the clock: from 0xFFFFFFFB to a deadline of 5 is 10
    // ms. A deadline already past gives a negative value and the clock never goes back.
    auto ahead = static_cast<int32_t>(*deadline - m_dwVirtualNow.load());
    if (ahead > 0) m_dwVirtualNow += static_cast<DWORD>(ahead);
    return true;
  }
  ReportFailure("the message loop waits for ever: nothing is queued and the virtual clock has nothing due");
  return false;
}

void HeadlessBackend::Wake() {
  {
    std::lock_guard lock(m_wakeMutex);
    // Set under the mutex, or a waiter that had just tested the flag could miss the signal and
    // sleep on.
    m_bWoken = true;
  }
  m_wakeSignal.notify_all();
}

void HeadlessBackend::Sleep(DWORD ms) {
  if (m_bRealClock) {
    if (ms == 0) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return;
  }
  // At least a millisecond, so that a loop of Sleep(0) waiting for the clock ends.
  m_dwVirtualNow += ms == 0 ? 1 : ms;
}

std::string MessageBoxLine(const std::string& text, const std::string& caption) {
  std::string line = "message box: " + platform::Cp1252ToUtf8(caption) + ": ";
  const std::string body = platform::Cp1252ToUtf8(text);
  for (size_t i = 0; i < body.size(); ++i) {
    // A line break of any of the three kinds is one "\n".
    if (body[i] == '\r' || body[i] == '\n') {
      if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
      line += "\\n";
    } else {
      line += body[i];
    }
  }
  return line;
}

int HeadlessBackend::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                    UINT type) {
  int answer;
  if (m_bBoxesToStderr) {
    std::fprintf(stderr, "%s\n", MessageBoxLine(text, caption).c_str());
    std::fflush(stderr);
  }
  // With no answer queued the box counts as closed. That is a failure only when boxes do not go to
  // stderr, where they are expected to turn up unannounced.
  if (m_expectedBoxes.empty()) {
    answer = platform::MessageBoxCloseAnswer(type);
    m_shownBoxes.push_back({owner, text, caption, type, answer});
    if (!m_bBoxesToStderr) ReportFailure("unexpected message box " + Describe(text, caption, type));
    return answer;
  }
  ExpectedBox expected = m_expectedBoxes.front();
  m_expectedBoxes.pop_front();
  answer = expected.answer;
  // A wrong text is reported, but the queued answer is still used up and given.
  if (expected.text && *expected.text != text) {
    ReportFailure("message box " + Describe(text, caption, type) + " where \"" + *expected.text +
                  "\" was expected");
  }
  if (!IsButtonOf(type, answer)) {
    ReportFailure("message box " + Describe(text, caption, type) + " has no button for the answer " +
                  std::to_string(answer));
    answer = platform::MessageBoxCloseAnswer(type);
  }
  m_shownBoxes.push_back({owner, text, caption, type, answer});
  return answer;
}

void HeadlessBackend::ExpectMessageBox(int answer, std::optional<std::string> text) {
  m_expectedBoxes.push_back({answer, std::move(text)});
}

std::vector<std::string> HeadlessBackend::TakeUnusedMessageBoxAnswers() {
  // The queue is emptied as it is listed, so a second call returns nothing.
  std::vector<std::string> unused;
  for (const ExpectedBox& box : m_expectedBoxes) {
    std::string line = "the answer " + std::to_string(box.answer) + " was queued for a message box that never came";
    if (box.text) line += " (\"" + *box.text + "\")";
    unused.push_back(std::move(line));
  }
  m_expectedBoxes.clear();
  return unused;
}

void HeadlessBackend::ReportFailure(const std::string& text) {
  if (m_failureHandler) {
    FailureHandler handler = m_failureHandler;
    handler(text);
  } else {
    std::fprintf(stderr, "headless: %s\n", text.c_str());
  }
}

void HeadlessBackend::Reset() {
  // Must come before the clock is set: leaving real mode writes the real time into m_dwVirtualNow,
  // which the next line then overwrites.
  SetRealClock(false);
  m_dwVirtualNow = kClockStart;
  {
    std::lock_guard lock(m_wakeMutex);
    m_bWoken = false;
  }
  m_idleHandler = nullptr;
  m_expectedBoxes.clear();
  m_shownBoxes.clear();
  m_expectedDialogs.clear();
  m_shownDialogs.clear();
  m_bBoxesToStderr = false;
}

}  // namespace platform::headless
