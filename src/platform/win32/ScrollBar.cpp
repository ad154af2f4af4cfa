/*
 * Keeps the range, page and position of each window's two scroll bars, lays the bars out beside
 * the client area and turns mouse work on them into scroll messages. Bar state sits in a table
 * under g_lock; the press in progress sits in g_tracking. A press takes the capture and, except on
 * the thumb, starts a repeat timer; moves update the pointer, and a release or a lost capture ends
 * the work. Drawing is left to the backend, which is told of each visible change.
 * ReleaseScrollBars drops what is kept for a window.
 */
#include "platform/win32/ScrollBar.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/win32/Backend.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace {

// The track field is the position shown while the thumb is dragged. It differs from pos only
// between a drag step and the next SetScrollInfo or SetScrollPos, which make them equal again. A
// page of 0 means a thumb of fixed length.
struct Bar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track = 0;
};

struct Bars {
  Bar bar[2];
};

// Guards Table. It is not recursive and is released before Changed or Send, because a window's
// handler may call the scroll functions again and would lock up on it.
std::mutex g_lock;
std::map<HWND, Bars>& Table() {
  static std::map<HWND, Bars> table;
  return table;
}

// The bar of a window whose style asks for it, made on first use.
Bar* Find(HWND hWnd, int nBar) {
  // Callers hold g_lock and use the returned pointer only while they do, since ReleaseScrollBars
  // may erase the entry.
  if (nBar != SB_HORZ && nBar != SB_VERT) return nullptr;
  if (!IsWindow(hWnd)) return nullptr;
  const LONG style = GetWindowLong(hWnd, GWL_STYLE);
  if (!(static_cast<DWORD>(style) & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return nullptr;
  return &Table()[hWnd].bar[nBar];
}

// The highest position: the last one at which a whole page still fits.
int64_t MaxPos(const Bar& b) { return b.page > 0 ? int64_t(b.max) - b.page + 1 : b.max; }

// The page is cut first because it decides the highest position. With a range of 0 to 100 and a
// page of 10, a position of 95 becomes 91; a page of 200 is cut to 101, which leaves only position
// 0.
void Clamp(Bar& b) {
  const int64_t span = int64_t(b.max) - b.min + 1;
  if (span <= 0) {
    b.page = 0;
  } else if (b.page > span) {
    b.page = static_cast<UINT>(span);
  }
  // The inner max keeps the bounds in order, as std::clamp requires, when the range is empty: with
  // min 5 and max 4 the position becomes 5.
  b.pos = static_cast<int>(std::clamp<int64_t>(b.pos, b.min, std::max<int64_t>(b.min, MaxPos(b))));
}

// A copy of a bar's state; false for a window without that bar.
bool Snapshot(HWND hWnd, int nBar, Bar* out) {
  std::lock_guard<std::mutex> lock(g_lock);
  Bar* b = Find(hWnd, nBar);
  if (b) *out = *b;
  return b != nullptr;
}

// Rounds to the nearest whole number, halves away from zero, for a positive c: 7 * 3 / 2 gives 11
// and -7 * 3 / 2 gives -11.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const int64_t p = a * b;
  return (p >= 0 ? p + c / 2 : p - c / 2) / c;
}

// The shortest thumb of a bar whose page sets the thumb's length.
constexpr int kMinThumb = 8;
// The timer of a window whose bar is held down: an id the bars keep for themselves.
constexpr UINT_PTR kRepeatTimer = 0xFFF0;

// The bar being worked with the mouse, if any (the user-interface thread's alone).
struct Tracking {
  HWND hwnd = nullptr;
  int bar = SB_HORZ;
  platform::ScrollPart part = platform::ScrollPart::None;
  POINT pointer{};  // its last place, in window coordinates
  int grab = 0;     // for the thumb: the pointer's distance from the thumb's start along the bar
  bool repeating = false;  // past the first repeat, which comes later than the next ones
  bool over = false;       // the pointer was on the part at the last look
};
Tracking g_tracking;

bool Tracks(HWND hWnd, int nBar) { return g_tracking.hwnd != nullptr && g_tracking.hwnd == hWnd && g_tracking.bar == nBar; }

// Where the window's top-left corner lies from its client origin.
POINT ClientInWindow(HWND hWnd) {
  // Adding the result to a client point gives window coordinates, which the strips, the layout and
  // g_tracking.pointer all use.
  RECT window{};
  POINT origin{0, 0};
  GetWindowRect(hWnd, &window);
  ClientToScreen(hWnd, &origin);
  return {origin.x - window.left, origin.y - window.top};
}

// The strips lie just outside the client area. For a 200 by 100 client at (4, 24) in the window
// and a thickness of 16, the horizontal strip is (4, 124) to (204, 140) and the vertical one (204,
// 24) to (220, 124).
bool StripOf(HWND hWnd, int nBar, RECT* strip) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hWnd, GWL_STYLE));
  if (!IsWindow(hWnd) || !(style & (nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return false;
  RECT client{};
  GetClientRect(hWnd, &client);
  const POINT c = ClientInWindow(hWnd);
  const int t = platform::ScrollBarThickness(nBar);
  if (nBar == SB_HORZ) {
    *strip = {c.x, c.y + client.bottom, c.x + client.right, c.y + client.bottom + t};
  } else {
    *strip = {c.x + client.right, c.y, c.x + client.right + t, c.y + client.bottom};
  }
  return true;
}

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A rectangle of the strip across its whole thickness, from `from` to `to` along it.
RECT Along(const RECT& strip, bool vertical, LONG from, LONG to) {
  return vertical ? RECT{strip.left, from, strip.right, to} : RECT{from, strip.top, to, strip.bottom};
}

LONG Start(const RECT& r, bool vertical) { return vertical ? r.top : r.left; }
LONG End(const RECT& r, bool vertical) { return vertical ? r.bottom : r.right; }
LONG AlongOf(POINT p, bool vertical) { return vertical ? p.y : p.x; }
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Example: a vertical strip from 0 to 200 with arrows of 16 has a track of 168. A range of 0 to 99
// with a page of 25 has 75 steps and a thumb of 168 * 25 / 100 = 42. Position 50 lies 126 * 50 /
// 75 = 84 into the track, so the thumb starts at 100.
platform::ScrollBarLayout MakeLayout(const RECT& strip, bool vertical, const Bar& b, int64_t shown, bool enabled) {
  platform::ScrollBarLayout l;
  l.vertical = vertical;
  l.strip = strip;
  const LONG start = Start(strip, vertical), end = End(strip, vertical);
  // On a short strip the arrows shrink to half its length each, so they never overlap.
  const LONG arrow = std::min<LONG>(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), (end - start) / 2);
  l.lineBack = Along(strip, vertical, start, start + arrow);
  l.lineForward = Along(strip, vertical, end - arrow, end);
  l.track = Along(strip, vertical, start + arrow, end - arrow);
  const int64_t positions = MaxPos(b) - b.min;
  // When the page covers the whole range there is nowhere to scroll, and the bar counts as
  // disabled even in an enabled window.
  l.enabled = enabled && positions > 0;
  if (!l.enabled) return l;
  const int64_t trackLength = int64_t(end - arrow) - (start + arrow);
  const int64_t span = int64_t(b.max) - b.min + 1;
  const int64_t thumb = b.page > 0 ? std::max<int64_t>(kMinThumb, MulDivRound(trackLength, b.page, span))
                                   : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  if (thumb > trackLength) return l;  // too short a track for a thumb
  const int64_t offset = MulDivRound(std::clamp<int64_t>(shown, b.min, MaxPos(b)) - b.min, trackLength - thumb, positions);
  const LONG from = static_cast<LONG>(start + arrow + offset);
  l.thumb = Along(strip, vertical, from, static_cast<LONG>(from + thumb));
  return l;
}

int CodeOf(platform::ScrollPart part) {
  switch (part) {
    case platform::ScrollPart::LineBack: return SB_LINEUP;
    case platform::ScrollPart::LineForward: return SB_LINEDOWN;
    case platform::ScrollPart::PageBack: return SB_PAGEUP;
    case platform::ScrollPart::PageForward: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

// The message carries only the low 16 bits of the position: 70000 arrives as 4464. A handler gets
// the full value from GetScrollInfo with SIF_TRACKPOS.
void Send(HWND hWnd, int nBar, int code, int pos = 0) {
  SendMessage(hWnd, nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
              MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

void Changed(HWND hWnd) { platform::CurrentBackend().WindowScrollBarsChanged(hWnd); }

// Whether the pointer is on the part being held: for the track, the side of the thumb
// as it is now.
bool PointerOnPart() {
  platform::ScrollBarLayout l;
  return platform::GetScrollBarLayout(g_tracking.hwnd, g_tracking.bar, &l) &&
         platform::ScrollPartAt(l, g_tracking.pointer) == g_tracking.part;
}

void RepeatTick(HWND hWnd, UINT, UINT_PTR id, DWORD) {
  // A tick that finds its window no longer tracked, or the thumb held, stops its own timer.
  if (g_tracking.hwnd != hWnd || g_tracking.part == platform::ScrollPart::Thumb) {
    KillTimer(hWnd, id);
    return;
  }
  if (!g_tracking.repeating) {
    g_tracking.repeating = true;
    // Setting the same id again replaces the first, one-off delay with the repeat period. This
    // comes before Send, whose handler may end the tracking and kill the timer.
    SetTimer(hWnd, id, platform::kScrollRepeatPeriod, &RepeatTick);
  }
  // With the pointer off the part the timer runs on in silence, so scrolling resumes when the
  // pointer returns. Paging pauses once the thumb reaches the pointer.
  if (PointerOnPart()) Send(hWnd, g_tracking.bar, CodeOf(g_tracking.part));
}

// Ends the work on a bar; `release` for the button going up (the window is told),
// else the mouse went elsewhere and nothing is sent.
void EndTracking(bool release) {
  // The state is copied and cleared first: ReleaseCapture can bring WM_CAPTURECHANGED back here,
  // and with no window tracked that message is ignored.
  const Tracking t = g_tracking;
  g_tracking = Tracking{};
  KillTimer(t.hwnd, kRepeatTimer);
  if (GetCapture() == t.hwnd) ReleaseCapture();
  if (!IsWindow(t.hwnd)) return;
  Changed(t.hwnd);
  if (!release) return;
  if (t.part == platform::ScrollPart::Thumb) {
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(t.hwnd, t.bar, &si);
    Send(t.hwnd, t.bar, SB_THUMBPOSITION, si.nTrackPos);
  }
  // Checked again because the handler of SB_THUMBPOSITION may have destroyed the window.
  if (IsWindow(t.hwnd)) Send(t.hwnd, t.bar, SB_ENDSCROLL);
}

void BeginTracking(HWND hWnd, int nBar, POINT screen) {
  platform::ScrollBarLayout l;
  if (!platform::GetScrollBarLayout(hWnd, nBar, &l) || !l.enabled) return;
  RECT window{};
  GetWindowRect(hWnd, &window);
  const POINT p{screen.x - window.left, screen.y - window.top};
  const platform::ScrollPart part = platform::ScrollPartAt(l, p);
  if (part == platform::ScrollPart::None) return;
  if (g_tracking.hwnd != nullptr) EndTracking(false);
  // The grab distance matters for the thumb only: a press at 110 on a thumb that starts at 100
  // keeps 10, so the thumb does not jump under the pointer.
  g_tracking = Tracking{hWnd, nBar, part, p, AlongOf(p, l.vertical) - Start(l.thumb, l.vertical), false, true};
  SetCapture(hWnd);
  Changed(hWnd);
  if (part == platform::ScrollPart::Thumb) return;
  Send(hWnd, nBar, CodeOf(part));
  // The handler just called may have ended the tracking or destroyed the window; a timer is
  // started only if the bar is still held.
  if (Tracks(hWnd, nBar)) SetTimer(hWnd, kRepeatTimer, platform::kScrollRepeatDelay, &RepeatTick);
}

void DragThumb() {
  const HWND hWnd = g_tracking.hwnd;
  const int nBar = g_tracking.bar;
  Bar b;
  platform::ScrollBarLayout l;
  if (!Snapshot(hWnd, nBar, &b) || !platform::GetScrollBarLayout(hWnd, nBar, &l) || RectEmpty(l.thumb)) return;
  const int64_t room = int64_t(End(l.track, l.vertical) - Start(l.track, l.vertical)) -
                       (End(l.thumb, l.vertical) - Start(l.thumb, l.vertical));
  if (room <= 0) return;
  // The inverse of the offset in MakeLayout. In its example, a pointer at 142 with a grab of 10
  // gives 142 - 10 - 16 = 116, and 116 * 75 / 126 rounds to position 69.
  const int64_t offset =
      std::clamp<int64_t>(int64_t(AlongOf(g_tracking.pointer, l.vertical)) - g_tracking.grab - Start(l.track, l.vertical), 0, room);
  const int pos = static_cast<int>(b.min + MulDivRound(offset, MaxPos(b) - b.min, room));
  // Pointer moves too small to reach another position send nothing.
  if (pos == b.track) return;
  // Stored before the redraw and the message, since both the layout and a handler's GetScrollInfo
  // read it from the table.
  platform::SetScrollTrackPos(hWnd, nBar, pos);
  Changed(hWnd);
  Send(hWnd, nBar, SB_THUMBTRACK, pos);
}

}  // namespace

int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw) {
  int pos;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Bar* b = Find(hWnd, nBar);
    if (!b || !lpsi) return 0;
    if (lpsi->fMask & SIF_RANGE) {
      b->min = lpsi->nMin;
      b->max = lpsi->nMax;
    }
    if (lpsi->fMask & SIF_PAGE) b->page = lpsi->nPage;
    if (lpsi->fMask & SIF_POS) b->pos = lpsi->nPos;
    // Clamped once, after all the masked fields are in, so a new range and a position that fits
    // only that range can come in one call. The result is the new position, while SetScrollPos
    // returns the old one.
    Clamp(*b);
    b->track = b->pos;
    pos = b->pos;
  }
  if (bRedraw) Changed(hWnd);
  return pos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi) {
  std::lock_guard<std::mutex> lock(g_lock);
  Bar* b = Find(hWnd, nBar);
  if (!b || !lpsi) return FALSE;
  if (lpsi->fMask & SIF_RANGE) {
    lpsi->nMin = b->min;
    lpsi->nMax = b->max;
  }
  if (lpsi->fMask & SIF_PAGE) lpsi->nPage = b->page;
  if (lpsi->fMask & SIF_POS) lpsi->nPos = b->pos;
  if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = b->track;
  return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  int old;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Bar* b = Find(hWnd, nBar);
    if (!b) return 0;
    old = b->pos;
    b->pos = nPos;
    Clamp(*b);
    b->track = b->pos;
  }
  if (bRedraw) Changed(hWnd);
  return old;
}

int GetScrollPos(HWND hWnd, int nBar) {
  std::lock_guard<std::mutex> lock(g_lock);
  Bar* b = Find(hWnd, nBar);
  return b ? b->pos : 0;
}

namespace platform {

// Leaves pos alone and does not clamp; DragThumb passes a position already within the range.
void SetScrollTrackPos(HWND hWnd, int nBar, int nPos) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (Bar* b = Find(hWnd, nBar)) b->track = nPos;
}

void ReleaseScrollBars(HWND hWnd) {
  // Cleared directly rather than through EndTracking, so the window gets no further scroll
  // message.
  if (g_tracking.hwnd == hWnd) g_tracking = Tracking{};
  std::lock_guard<std::mutex> lock(g_lock);
  Table().erase(hWnd);
}

int ScrollBarThickness(int nBar) { return GetSystemMetrics(nBar == SB_HORZ ? SM_CYHSCROLL : SM_CXVSCROLL); }

bool GetScrollBarLayout(HWND hWnd, int nBar, ScrollBarLayout* layout) {
  RECT strip;
  Bar b;
  if (layout == nullptr || !StripOf(hWnd, nBar, &strip) || !Snapshot(hWnd, nBar, &b)) return false;
  const bool dragged = Tracks(hWnd, nBar) && g_tracking.part == ScrollPart::Thumb;
  *layout = MakeLayout(strip, nBar == SB_VERT, b, dragged ? b.track : b.pos, IsWindowEnabled(hWnd) != FALSE);
  // An arrow or track part looks pressed only while the pointer is on it; a dragged thumb stays
  // pressed wherever the pointer goes.
  if (Tracks(hWnd, nBar) && ScrollPartAt(*layout, g_tracking.pointer) == g_tracking.part) layout->pressed = g_tracking.part;
  if (dragged) layout->pressed = ScrollPart::Thumb;
  return true;
}

ScrollPart ScrollPartAt(const ScrollBarLayout& l, POINT p) {
  if (!Inside(l.strip, p)) return ScrollPart::None;
  if (Inside(l.lineBack, p)) return ScrollPart::LineBack;
  if (Inside(l.lineForward, p)) return ScrollPart::LineForward;
  if (!Inside(l.track, p)) return ScrollPart::None;
  const LONG at = AlongOf(p, l.vertical);
  if (RectEmpty(l.thumb)) {
    // Without a thumb, each half of the track pages towards its end.
    const LONG middle = (Start(l.track, l.vertical) + End(l.track, l.vertical)) / 2;
    return at < middle ? ScrollPart::PageBack : ScrollPart::PageForward;
  }
  if (at < Start(l.thumb, l.vertical)) return ScrollPart::PageBack;
  if (at >= End(l.thumb, l.vertical)) return ScrollPart::PageForward;
  return ScrollPart::Thumb;
}

bool GetScrollBarCorner(HWND hWnd, RECT* windowRect) {
  RECT h, v;
  if (windowRect == nullptr || !StripOf(hWnd, SB_HORZ, &h) || !StripOf(hWnd, SB_VERT, &v)) return false;
  *windowRect = {v.left, h.top, v.right, h.bottom};
  return true;
}

// Returns true when the bars have used the message. A press on a disabled bar counts as used too,
// though it starts nothing.
bool DefaultScrollBarInput(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wParam != HTHSCROLL && wParam != HTVSCROLL) return false;
      BeginTracking(hWnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      if (g_tracking.hwnd == nullptr || g_tracking.hwnd != hWnd) return false;
      // These two messages carry client coordinates, while the non-client presses above carry
      // screen coordinates.
      const POINT c = ClientInWindow(hWnd);
      g_tracking.pointer = {GET_X_LPARAM(lParam) + c.x, GET_Y_LPARAM(lParam) + c.y};
      if (message == WM_LBUTTONUP) {
        EndTracking(true);
      } else if (g_tracking.part == ScrollPart::Thumb) {
        DragThumb();
      } else if (const bool over = PointerOnPart(); over != g_tracking.over) {
        // Redraws only when the pointer enters or leaves the held part, not at every move.
        g_tracking.over = over;
        Changed(hWnd);
      }
      return true;
    }
    case WM_CAPTURECHANGED:
      // The mouse went to another window: the bar lets go without a word.
      if (g_tracking.hwnd == nullptr || g_tracking.hwnd != hWnd) return false;
      EndTracking(false);
      return true;
    default: return false;
  }
}

}  // namespace platform
