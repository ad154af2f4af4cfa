// The message queue of the user-interface thread, timers and the clock.
//
// A message is taken in this order: posted messages (first in, first out), the quit
// request of PostQuitMessage, input, WM_PAINT for a visible window with an invalid area
// (generated, never queued), WM_TIMER for a timer that is due (generated). So a paint
// or a tick never overtakes a posted message, and a tick never overtakes a paint.
//
// Timers are kept per (window, id): setting an id again restarts it with the new
// period; a timer has at most one tick pending however long it waited (ticks that fall
// while it waits are merged, and its next tick keeps to its period); periods below
// USER_TIMER_MINIMUM (0 included) are USER_TIMER_MINIMUM.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/win32/Messages.h"
#include "platform/win32/Types.h"

// Posted messages may come from any thread; PostMessage to a window that does not exist
// fails. A null window posts a message for the thread (it is not dispatched).
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);

// The filter: hWnd null takes every message, a window takes its own and its children's
// (WM_QUIT only comes with a null filter); wMsgFilterMin and wMsgFilterMax both 0 take
// every message, else that range. A WM_PAINT or WM_TIMER taken with PM_NOREMOVE stays.
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Waits for a message; returns 0 for WM_QUIT, nonzero otherwise. A headless loop on the
// virtual clock that could never get a message reports it and gets WM_QUIT. It returns
// only with a message: a loop that ends on a condition of its own runs RunLoopUntil.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Waits until a message can be taken.
BOOL WaitMessage();
// The same id for the same name, from 0xC000 on.
UINT RegisterWindowMessage(LPCSTR lpString);

// Runs the window procedure for the message; a WM_TIMER whose lParam is the callback of
// that timer runs the callback instead.
LRESULT DispatchMessage(const MSG* lpMsg);
// Posts the WM_CHAR of a key press.
BOOL TranslateMessage(const MSG* lpMsg);

// hWnd null: a timer of the thread whose id SetTimer chooses (nIDEvent names one to
// restart). Returns the id, 0 on failure.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// FALSE when there is no such timer. A tick already due is dropped with it.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Milliseconds of the backend's clock.
DWORD GetTickCount();
DWORD timeGetTime();
// Headless on the virtual clock, Sleep moves the clock on (Sleep(0) by 1 ms), so that a
// loop that waits for the tick count to move ends.
void Sleep(DWORD dwMilliseconds);

namespace platform {

// Offered each message before it is translated and dispatched; true eats it.
using PreTranslate = std::function<bool(MSG&)>;

enum class PumpResult {
  Empty,    // nothing was left to take
  Quit,     // a WM_QUIT was taken, and posted again for the loops outside
  Stopped,  // the stop test said so
};

// Takes and dispatches every message that can be taken now without waiting (posted,
// input, paint, due timers), until none is left, a WM_QUIT comes or `stop` (tested
// after each message) returns true. May run inside a message handler.
PumpResult PumpPending(const PreTranslate& preTranslate = {}, const std::function<bool()>& stop = {});

// One pass of a wait that keeps the windows painted and nothing else: every message that
// can be taken now is taken; WM_PAINT is dispatched; a quit request and the posted
// messages that `keep` chooses stay queued, in their order, for after the wait; input,
// due timer ticks and every other posted message are dropped.
void DispatchPaintOnly(const std::function<bool(const MSG&)>& keep);

enum class LoopEnd {
  Done,  // the loop's own condition came true
  Quit,  // a WM_QUIT was taken (or nothing could ever arrive), and posted again
};

// How WaitMessageUntil ended.
enum class WaitEnd {
  Message,   // a message can be taken now (nothing was taken)
  Deadline,  // the clock reached the deadline first
  Quit,      // nothing could ever arrive: a quit is posted, as RunLoopUntil does
};

// Blocks until a message can be taken (posted, input, a paint, a timer tick that fell
// due) or the clock reaches `deadline` (compared as a signed distance, so it lies less
// than 2^31 ms ahead; none: no limit), without burning the processor. For the waits that
// pace themselves by the tick count between pumps. On the virtual clock the clock moves
// on to the deadline or the next timer, whichever comes first.
WaitEnd WaitMessageUntil(std::optional<DWORD> deadline);

// The one modal loop under every other: takes, offers to `preTranslate`, translates and
// dispatches messages until `done` returns true or a WM_QUIT comes. `done` is tested
// before each message and again whenever the loop finds the queue empty and whenever its
// wait ends, so that a condition made true outside our queue (by a GTK signal, a GLib
// source, a deferred change of the backend, another thread that then calls the
// backend's Wake) ends the loop although no message is ever queued.
LoopEnd RunLoopUntil(const std::function<bool()>& done, const PreTranslate& preTranslate = {});

// A modal loop for the window (RunLoopUntil): runs until EndModalLoop for the window,
// the window's destruction (result -1) or a WM_QUIT (result -1; the quit is posted
// again). Loops may nest; each EndModalLoop ends the innermost loop running for that
// window, which returns once the message being handled is done.
int RunModalLoop(HWND hWnd, const PreTranslate& preTranslate = {});
// FALSE when no modal loop runs for the window.
BOOL EndModalLoop(HWND hWnd, int nResult);
// How many modal loops run now, nested ones counted.
int ModalLoopDepth();

}  // namespace platform
