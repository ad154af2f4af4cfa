/*
 * Takes the user-interface thread's messages out of the shared WindowSystem state and runs them.
 * PeekMessage lets the backend poll, then tries posted messages with the quit request, input,
 * paints and due timers in turn; the waiting loops are built on it and sleep in the backend's
 * WaitForEvents. PostMessage, PostQuitMessage and PostInputMessage store under m_lock and then
 * call Wake, so that a sleeping loop looks again. Two key tables are kept: m_asyncKeyState moves
 * when input is queued, m_keyState when it is taken. The platform loops post a WM_QUIT again when
 * they meet one, so nested loops end from the inside out.
 */
#include "platform/win32/MessageLoop.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/win32/Backend.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"

using platform::InputEvent;
using platform::TimerData;
using platform::WindowSystem;

namespace {

WindowSystem& Sys() { return WindowSystem::Instance(); }

// As a filter this takes only what has no window: thread messages, thread timers and the quit
// request. Null takes those and every window's messages as well.
const HWND kThreadMessages = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

// 0 and 0 mean no range at all; otherwise both ends belong to the range.
bool InRange(UINT message, UINT min, UINT max) { return (min == 0 && max == 0) || (message >= min && message <= max); }

// The windows a filter takes, worked out before the queue is locked (finding a
// window's children takes the table's lock itself).
struct Filter {
  HWND hwnd;
  UINT min;
  UINT max;
  std::vector<HWND> family;  // the window and its descendants

  // The family stays empty for the two special values, because TakesWindow answers those without
  // it. For a window it is a snapshot, so PeekMessage and QueueWait build a new filter on each
  // call.
  Filter(HWND filter, UINT lo, UINT hi) : hwnd(filter), min(lo), max(hi) {
    if (hwnd == nullptr || hwnd == kThreadMessages) return;
    family.push_back(hwnd);
    for (auto& w : Sys().All()) {
      if (IsChild(hwnd, w->hwnd)) family.push_back(w->hwnd);
    }
  }
  bool TakesWindow(HWND h) const {
    if (hwnd == nullptr) return true;
    if (hwnd == kThreadMessages) return h == nullptr;
    return h != nullptr && std::find(family.begin(), family.end(), h) != family.end();
  }
  bool Takes(HWND h, UINT message) const { return InRange(message, min, max) && TakesWindow(h); }
};

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
// The mouse messages of a window's frame (its scroll-bar strips).
bool IsNonClientMouseMessage(UINT m) { return m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK; }
bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

// Signed distance, so that comparisons survive the tick count wrapping.
int32_t Ahead(DWORD a, DWORD b) { return static_cast<int32_t>(a - b); }

// Bit 0x80 means down and bit 0x01 flips at each fresh press. From 0x00 a press gives 0x81,
// auto-repeat leaves it at 0x81, the release gives 0x01 and the next press 0x80. The test for 0x80
// is what keeps auto-repeat from flipping the toggle.
void ApplyKeyState(BYTE* state, const MSG& msg) {
  auto press = [state](int vk) {
    if (!(state[vk] & 0x80)) state[vk] ^= 0x01;
    state[vk] |= 0x80;
  };
  auto release = [state](int vk) { state[vk] &= static_cast<BYTE>(~0x80); };
  int vk = -1;
  bool down = false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: vk = static_cast<int>(msg.wParam & 0xFF); down = true; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: vk = static_cast<int>(msg.wParam & 0xFF); break;
    case WM_LBUTTONDOWN:
    // A double-click message comes in place of the second button-down, so it has to press the
    // button too.
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: vk = VK_LBUTTON; down = true; break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: vk = VK_LBUTTON; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK: vk = VK_RBUTTON; down = true; break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: vk = VK_RBUTTON; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK: vk = VK_MBUTTON; down = true; break;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP: vk = VK_MBUTTON; break;
    default: return;
  }
  // A left or right modifier also moves the plain one.
  int plain = -1;
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) plain = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) plain = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) plain = VK_MENU;
  for (int key : {vk, plain}) {
    // plain is still -1 when the key is no sided modifier, and must not index the table.
    if (key < 0) continue;
    if (down) {
      press(key);
    } else {
      release(key);
    }
  }
}

// The character a key makes without a keyboard layout of its own.
char DefaultCharacter(WPARAM vk, const BYTE* state) {
  bool shift = (state[VK_SHIFT] & 0x80) != 0;
  bool caps = (state[VK_CAPITAL] & 0x01) != 0;
  bool control = (state[VK_CONTROL] & 0x80) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Control with a letter gives a control code: Ctrl+C is 'C' - 'A' + 1 = 3.
    if (control) return static_cast<char>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other out: 'B' gives "B" with just one of them and "b" with
    // both or neither.
    return static_cast<char>((shift != caps) ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    // 0 means the key makes no character, and TranslateMessage then posts nothing.
    default: return 0;
  }
}

// Stamps a message with the clock and cursor of this moment; paints and ticks are generated when
// taken, so they have no earlier time to carry.
MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, message, wParam, lParam, GetTickCount(), {}};
  GetCursorPos(&m.pt);
  return m;
}

// Takes the first match from the front and leaves earlier messages that the filter refuses in
// their place and order.
bool TakePosted(LPMSG out, const Filter& filter, bool remove) {
  auto& sys = Sys();
  std::lock_guard lock(sys.m_lock);
  for (auto it = sys.m_posted.begin(); it != sys.m_posted.end(); ++it) {
    if (filter.Takes(it->hwnd, it->message)) {
      *out = *it;
      if (remove) sys.m_posted.erase(it);
      return true;
    }
  }
  // The quit request is a flag, not a queue entry, so it shows up only once no posted message
  // matches. After PostQuitMessage(3) and then PostMessage, the posted message comes first and
  // WM_QUIT with wParam 3 follows.
  if (sys.m_bQuit && (filter.hwnd == nullptr || filter.hwnd == kThreadMessages) &&
      InRange(WM_QUIT, filter.min, filter.max)) {
    *out = {nullptr, WM_QUIT, static_cast<WPARAM>(sys.m_nQuitCode), 0, 0, {}};
    if (remove) sys.m_bQuit = false;
    return true;
  }
  return false;
}

bool TakeInput(LPMSG out, const Filter& filter, bool remove) {
  auto& sys = Sys();
  InputEvent event;
  {
    // The lock covers only the queue access. The WM_SETCURSOR below runs a window procedure, which
    // may post messages and so need m_lock itself.
    std::lock_guard lock(sys.m_lock);
    auto it = std::find_if(sys.m_input.begin(), sys.m_input.end(), [&](const InputEvent& e) {
      return filter.Takes(e.msg.hwnd, e.msg.message);
    });
    if (it == sys.m_input.end()) return false;
    event = *it;
    if (remove) sys.m_input.erase(it);
  }
  *out = event.msg;
  // Looking without removing must have no side effects, or the same key press would be applied
  // again when it is really taken.
  if (!remove) return true;
  // Moved here rather than on arrival, so that GetKeyState matches the message being handled even
  // when later input is already queued.
  ApplyKeyState(sys.m_keyState, event.msg);
  if (event.msg.message == WM_KEYDOWN || event.msg.message == WM_SYSKEYDOWN) {
    // MSG has no room for the character the backend supplied, so it is kept aside for the
    // TranslateMessage call that follows.
    sys.m_hLastKeyWindow = event.msg.hwnd;
    sys.m_lastKey = event.msg.wParam;
    sys.m_lastKeyChar = event.character;
  }
  const UINT m = event.msg.message;
  // The window gets to set its cursor before the caller sees the mouse message. With the mouse
  // captured no WM_SETCURSOR is sent, and the wheel is left out because it goes to the focus
  // window, not the one under the pointer.
  if (sys.m_hCapture == nullptr && ((IsMouseMessage(m) && m != WM_MOUSEWHEEL) || IsNonClientMouseMessage(m))) {
    const WORD hit = IsNonClientMouseMessage(m) ? static_cast<WORD>(event.msg.wParam) : HTCLIENT;
    // WM_SETCURSOR carries the client form of the mouse message: WM_NCLBUTTONDOWN 0x00A1 plus
    // 0x0160 is WM_LBUTTONDOWN 0x0201.
    const WORD mouse = static_cast<WORD>(IsNonClientMouseMessage(m) ? m - (WM_NCMOUSEMOVE - WM_MOUSEMOVE) : m);
    SendMessage(event.msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(event.msg.hwnd), MAKELPARAM(hit, mouse));
  }
  return true;
}

// There is no remove flag, because nothing is queued: the message is generated again for as long
// as the window keeps an invalid area.
bool TakePaint(LPMSG out, const Filter& filter) {
  if (!InRange(WM_PAINT, filter.min, filter.max)) return false;
  for (auto& w : Sys().All()) {
    if (!w->hasUpdate || !filter.TakesWindow(w->hwnd)) continue;
    RECT update;
    // GetUpdateRect stays false for a window that cannot be painted now.
    if (!GetUpdateRect(w->hwnd, &update, FALSE) || !IsWindowVisible(w->hwnd) || IsIconic(w->hwnd)) continue;
    *out = Make(w->hwnd, WM_PAINT, 0, 0);
    return true;
  }
  return false;
}

// Picks the timer that has been due longest; on a tie the one earlier in the list wins. Without
// remove the due time stays, so the same tick can be taken later.
bool TakeTimer(LPMSG out, const Filter& filter, bool remove) {
  if (!InRange(WM_TIMER, filter.min, filter.max)) return false;
  auto& timers = Sys().m_timers;
  DWORD now = GetTickCount();
  TimerData* best = nullptr;
  for (TimerData& t : timers) {
    if (Ahead(now, t.due) < 0 || !filter.TakesWindow(t.hwnd)) continue;
    if (best == nullptr || Ahead(t.due, best->due) < 0) best = &t;
  }
  if (best == nullptr) return false;
  *out = Make(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
  if (remove) {
    // Ticks missed while waiting are merged into this one; the next keeps to the period.
    DWORD late = now - best->due;
    // With due 1000, period 100 and now 1250, late is 250 and 250 / 100 + 1 = 3 periods are added,
    // so the next tick is at 1300. SetTimer's lower clamp keeps the period from being 0 in this
    // division.
    best->due += (late / best->period + 1) * best->period;
  }
  return true;
}

// Empty when no timer passes the filter, which leaves the wait without a time limit. A due time
// already in the past is returned as it is.
std::optional<DWORD> NextTimerDue(const Filter& filter) {
  if (!InRange(WM_TIMER, filter.min, filter.max)) return std::nullopt;
  std::optional<DWORD> next;
  for (const TimerData& t : Sys().m_timers) {
    if (!filter.TakesWindow(t.hwnd)) continue;
    if (!next || Ahead(t.due, *next) < 0) next = t.due;
  }
  return next;
}

// False means the backend found that nothing can ever arrive. Timers the filter refuses are left
// out, since waking for them would yield no message.
bool QueueWait(HWND filter, UINT min, UINT max) {
  return platform::CurrentBackend().WaitForEvents(NextTimerDue(Filter(filter, min, max)));
}

// Lives on the stack of its RunModalLoop call; EndModalLoop reaches it through the pointer in
// ModalFrames and only marks it, and the loop notices at its next test.
struct ModalFrame {
  HWND hwnd;
  bool ended = false;
  int result = 0;
};

std::vector<ModalFrame*>& ModalFrames() {
  static std::vector<ModalFrame*> frames;
  return frames;
}

}  // namespace

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto& sys = Sys();
  if (hWnd != nullptr && !IsWindow(hWnd)) return FALSE;
  MSG m{hWnd, Msg, wParam, lParam, GetTickCount(), {}};
  {
    std::lock_guard lock(sys.m_lock);
    // The cursor is read under the lock because messages may be posted from other threads.
    m.pt = sys.m_ptCursor;
    sys.m_posted.push_back(m);
  }
  platform::CurrentBackend().Wake();
  return TRUE;
}

// The thread id is ignored: there is one queue, and the message goes there without a window.
BOOL PostThreadMessage(DWORD, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostMessage(nullptr, Msg, wParam, lParam);
}

void PostQuitMessage(int nExitCode) {
  auto& sys = Sys();
  {
    std::lock_guard lock(sys.m_lock);
    // A second request before the first is taken only replaces the exit code; one WM_QUIT comes
    // out, not two.
    sys.m_bQuit = true;
    sys.m_nQuitCode = nExitCode;
  }
  platform::CurrentBackend().Wake();
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (lpMsg == nullptr) return FALSE;
  // Polled first, so that events the backend is holding are queued before the queues are searched.
  platform::CurrentBackend().PollEvents();
  bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  Filter filter(hWnd, wMsgFilterMin, wMsgFilterMax);
  if (TakePosted(lpMsg, filter, remove)) return TRUE;
  if (TakeInput(lpMsg, filter, remove)) return TRUE;
  if (TakePaint(lpMsg, filter)) return TRUE;
  if (TakeTimer(lpMsg, filter, remove)) return TRUE;
  return FALSE;
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (lpMsg == nullptr) return -1;
  for (;;) {
    if (PeekMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) return lpMsg->message != WM_QUIT;
    if (!QueueWait(hWnd, wMsgFilterMin, wMsgFilterMax)) {
      // Nothing can ever arrive: end the loop rather than hang.
      *lpMsg = Make(nullptr, WM_QUIT, 0, 0);
      return FALSE;
    }
  }
}

// Leaves the message in place for the caller to take. When nothing can ever arrive it returns
// FALSE without making a WM_QUIT, unlike GetMessage.
BOOL WaitMessage() {
  MSG msg;
  for (;;) {
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    if (!QueueWait(nullptr, 0, 0)) return FALSE;
  }
}

LRESULT DispatchMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    // Only the callback of a live timer is called: lParam is never trusted as code.
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    const auto& timers = Sys().m_timers;
    // Window, id and callback must all match, so a tick taken before its timer was killed or given
    // another callback does nothing.
    bool live = std::any_of(timers.begin(), timers.end(), [lpMsg, proc](const TimerData& t) {
      return t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam && t.proc == proc;
    });
    // Called after the search: the callback may set or kill timers.
    if (live) proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  // Thread messages have no window procedure to go to; a loop that wants them must look at them
  // before dispatching.
  if (lpMsg->hwnd == nullptr) return 0;
  return SendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return FALSE;
  if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN) return FALSE;
  auto& sys = Sys();
  char c = 0;
  if (sys.m_hLastKeyWindow == lpMsg->hwnd && sys.m_lastKey == lpMsg->wParam) c = sys.m_lastKeyChar;
  // Cleared whether or not it matched, so a saved character serves at most one translation.
  sys.m_hLastKeyWindow = nullptr;
  if (c == 0) c = DefaultCharacter(lpMsg->wParam, sys.m_keyState);
  if (c == 0) return FALSE;
  UINT charMessage = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // The BYTE cast stops sign extension where char is signed: 0xE9 must arrive as 0xE9, not as a
  // huge value. As posted messages are taken before input, the character comes ahead of the next
  // key in the input queue.
  PostMessage(lpMsg->hwnd, charMessage, static_cast<BYTE>(c), lpMsg->lParam);
  return TRUE;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  auto& sys = Sys();
  if (hWnd != nullptr && !IsWindow(hWnd)) return 0;
  DWORD period = std::clamp<DWORD>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  auto& timers = sys.m_timers;
  UINT_PTR id = nIDEvent;
  // A thread timer keeps the caller's id only if that id names a running thread timer; otherwise a
  // new one is chosen and the caller must use the returned id.
  if (hWnd == nullptr) {
    bool exists = id != 0 && std::any_of(timers.begin(), timers.end(),
                                         [id](const TimerData& t) { return t.hwnd == nullptr && t.id == id; });
    if (!exists) {
      do {
        // Skips 0, which would read as failure, and ids still in use, which the counter can meet
        // again after wrapping.
        id = sys.m_nextThreadTimer++;
      } while (id == 0 || std::any_of(timers.begin(), timers.end(),
                                      [id](const TimerData& t) { return t.hwnd == nullptr && t.id == id; }));
    }
  }
  // Setting it again starts it over: the tick it had pending is gone.
  std::erase_if(timers, [hWnd, id](const TimerData& t) { return t.hwnd == hWnd && t.id == id; });
  // The sum may wrap past 2^32; due times are compared through Ahead, which allows for that.
  timers.push_back({hWnd, id, period, GetTickCount() + period, lpTimerFunc});
  // A wait already under way was given the old next due time, and has to be worked out again with
  // this timer in it.
  platform::CurrentBackend().Wake();
  if (hWnd != nullptr && id == 0) return 1;  // Windows reports success as nonzero
  return id;
}

// Ticks are generated from this list, so erasing the entry also removes a tick that is due. A
// window timer set with id 0 is stored under 0, although SetTimer returned 1, and is killed with
// 0.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  auto n = std::erase_if(Sys().m_timers, [hWnd, uIDEvent](const TimerData& t) {
    return t.hwnd == hWnd && t.id == uIDEvent;
  });
  return n > 0 ? TRUE : FALSE;
}

DWORD GetTickCount() { return platform::CurrentBackend().Now(); }

DWORD timeGetTime() { return platform::CurrentBackend().Now(); }

void Sleep(DWORD dwMilliseconds) { platform::CurrentBackend().Sleep(dwMilliseconds); }

UINT RegisterWindowMessage(LPCSTR lpString) {
  static std::map<std::string, UINT> registered;
  static UINT next = 0xC000;
  if (lpString == nullptr || *lpString == '\0') return 0;
  auto it = registered.find(lpString);
  if (it != registered.end()) return it->second;
  // Ids run from 0xC000 to 0xFFFF, which is room for 16384 names; after that new names get 0 while
  // known ones still resolve.
  if (next > 0xFFFF) return 0;
  registered.emplace(lpString, next);
  return next++;
}

SHORT GetKeyState(int nVirtKey) {
  BYTE b = Sys().m_keyState[nVirtKey & 0xFF];
  // The down bit lands in the sign bit, so callers can test for a negative value: state 0x81
  // becomes 0x8001, which is -32767.
  return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

// Reads the table that moves as input is queued, so it can be ahead of GetKeyState. Only the down
// bit is reported, not the toggle.
SHORT GetAsyncKeyState(int vKey) {
  BYTE b = Sys().m_asyncKeyState[vKey & 0xFF];
  return static_cast<SHORT>((b & 0x80) ? 0x8000 : 0);
}

namespace platform {

// Works out who gets the input, then queues it. Client mouse messages arrive with a point relative
// to hWnd and may go to the capture window or the one under the pointer; keys go to the focus
// window; other messages stay with hWnd. The character of a key travels beside the message until
// TranslateMessage.
void PostInputMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, char character) {
  auto& sys = Sys();
  HWND target = hWnd;
  if (IsMouseMessage(message)) {
    if (!IsWindow(hWnd)) return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hWnd, &pt);
    // Done before Make, which stamps the message with the cursor position.
    SetCursorPos(pt.x, pt.y);
    if (message == WM_MOUSEWHEEL) {
      // The wheel goes to the focus window, with the point on the screen.
      if (sys.m_hFocus != nullptr) target = sys.m_hFocus;
      lParam = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
    } else {
      LRESULT hit = HTCLIENT;
      // With the mouse captured, hit stays HTCLIENT, so the capture window gets client messages
      // even over a scroll bar.
      target = sys.m_hCapture != nullptr ? sys.m_hCapture : platform::MouseTargetAt(hWnd, pt, &hit);
      if (hit == HTHSCROLL || hit == HTVSCROLL) {
        // A scroll bar's strip: the bar's own messages, with the point on the screen.
        message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;
        // The hit code takes the place of the mouse key flags; TakeInput reads it back for
        // WM_SETCURSOR.
        wParam = static_cast<WPARAM>(hit);
        lParam = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
      } else {
        if (target != hWnd) {
          ScreenToClient(target, &pt);
          // The point may be negative when the mouse is captured outside the window: -5 is stored
          // as 0xFFFB and GET_X_LPARAM reads it back as -5.
          lParam = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
        }
        if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK) {
          auto w = sys.Find(target);
          // A window whose class lacks CS_DBLCLKS gets a second button-down instead: 0x0203 - 2 =
          // 0x0201, and the same step of 2 fits the right and middle buttons.
          if (w && !(w->classStyle & CS_DBLCLKS)) message -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        }
      }
    }
  } else if (IsKeyMessage(message)) {
    // Keys go to the focus window, else to the window given, else to the active one; with none of
    // these the key is dropped.
    if (sys.m_hFocus != nullptr) {
      target = sys.m_hFocus;
    } else if (!IsWindow(target)) {
      target = sys.m_hActive;
    }
    if (target == nullptr) return;
  } else if (hWnd != nullptr && !IsWindow(hWnd)) {
    return;
  }
  MSG m = Make(target, message, wParam, lParam);
  ApplyKeyState(sys.m_asyncKeyState, m);
  {
    std::lock_guard lock(sys.m_lock);
    auto& input = sys.m_input;
    if ((message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) && !input.empty() && input.back().msg.message == message &&
        input.back().msg.hwnd == target) {
      // Successive moves over one window collapse into the latest. Only the last entry is looked
      // at, so a move never jumps over a click: move, press, move stay three messages.
      input.back().msg = m;
    } else {
      input.push_back({m, character});
    }
  }
  CurrentBackend().Wake();
}

PumpResult PumpPending(const PreTranslate& preTranslate, const std::function<bool()>& stop) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Posted again, so that every loop outside this one ends too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return PumpResult::Quit;
    }
    if (!(preTranslate && preTranslate(msg))) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    // Tested after eaten messages too, but never before the first one, so at least one message is
    // handled if there is any.
    if (stop && stop()) return PumpResult::Stopped;
  }
  return PumpResult::Empty;
}

void DispatchPaintOnly(const std::function<bool(const MSG&)>& keep) {
  auto& sys = Sys();
  CurrentBackend().PollEvents();
  std::deque<InputEvent> input;
  {
    std::lock_guard lock(sys.m_lock);
    // Without a keep function every posted message is dropped. The quit request survives because
    // it is a flag outside this queue.
    std::erase_if(sys.m_posted, [&keep](const MSG& m) { return !(keep && keep(m)); });
    input.swap(sys.m_input);
  }
  // Dropped input still moves the keys it pressed or released.
  for (const InputEvent& e : input) ApplyKeyState(sys.m_keyState, e.msg);
  const Filter all(nullptr, 0, 0);
  MSG msg;
  // Taking a tick moves its timer's due time past the present, so this ends once no timer is due.
  while (TakeTimer(&msg, all, true)) {
  }
  // Each window is painted once: a handler that leaves its area invalid is not called again.
  std::vector<HWND> painted;
  while (TakePaint(&msg, all) && std::find(painted.begin(), painted.end(), msg.hwnd) == painted.end()) {
    painted.push_back(msg.hwnd);
    DispatchMessage(&msg);
  }
}

LoopEnd RunLoopUntil(const std::function<bool()>& done, const PreTranslate& preTranslate) {
  MSG msg;
  for (;;) {
    if (done()) return LoopEnd::Done;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Taking nothing polled the backend, whose handlers may have made `done` true;
      // only a loop that is still not done waits, and it tests again after the wait,
      // whatever woke it. Waiting inside GetMessage instead would hold on until a
      // message came, which may be never.
      if (done()) return LoopEnd::Done;
      if (!QueueWait(nullptr, 0, 0)) {
        // Nothing can ever arrive: end as a quit would rather than hang.
        PostQuitMessage(0);
        return LoopEnd::Quit;
      }
      continue;
    }
    if (msg.message == WM_QUIT) {
      // Posted again, so that every loop outside this one ends too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return LoopEnd::Quit;
    }
    if (preTranslate && preTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

WaitEnd WaitMessageUntil(std::optional<DWORD> deadline) {
  MSG msg;
  const Filter all(nullptr, 0, 0);
  for (;;) {
    // Tested before the deadline, so a message that is ready when the deadline passes still wins.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return WaitEnd::Message;
    if (deadline && Ahead(GetTickCount(), *deadline) >= 0) return WaitEnd::Deadline;
    // The backend wakes for outside events and at the first of the next timer and the
    // deadline.
    std::optional<DWORD> until = NextTimerDue(all);
    // With the deadline at 500 and the next timer at 800 the wait ends at 500; with the timer at
    // 300 it ends there, and the next pass finds the tick.
    if (deadline && (!until || Ahead(*deadline, *until) < 0)) until = deadline;
    if (!CurrentBackend().WaitForEvents(until)) {
      PostQuitMessage(0);
      return WaitEnd::Quit;
    }
  }
}

int RunModalLoop(HWND hWnd, const PreTranslate& preTranslate) {
  if (!IsWindow(hWnd)) return -1;
  ModalFrame frame{hWnd};
  auto& frames = ModalFrames();
  frames.push_back(&frame);
  const LoopEnd end = RunLoopUntil([&] { return frame.ended || !IsWindow(hWnd); }, preTranslate);
  // The frame is about to go out of scope, so its pointer must leave the list before this function
  // returns.
  std::erase(frames, &frame);
  // Destroyed or quit without EndModalLoop: -1.
  return end == LoopEnd::Done && frame.ended ? frame.result : -1;
}

BOOL EndModalLoop(HWND hWnd, int nResult) {
  auto& frames = ModalFrames();
  // Searches from the innermost loop outwards and passes over frames already ended, so a second
  // call for the same window ends the next loop out.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if ((*it)->hwnd == hWnd && !(*it)->ended) {
      (*it)->ended = true;
      (*it)->result = nResult;
      CurrentBackend().Wake();
      return TRUE;
    }
  }
  return FALSE;
}

// A loop that has been ended still counts until its RunModalLoop call removes the frame.
int ModalLoopDepth() { return static_cast<int>(ModalFrames().size()); }

}  // namespace platform
