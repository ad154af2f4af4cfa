// The seam between the Windows-shaped calls and what stands under them. The message
// queue, the windows' state, timers and invalidation are ours (platform/win32); a backend
// only supplies the clock, waits for outside events, shows windows and dialogs and feeds
// input into our queue. The headless backend is the default; a windowing backend
// installs itself with SetBackend at start-up and runs its own main loop inside
// WaitForEvents, so our queue stays the one queue.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/CommonDialogs.h"
#include "platform/win32/Types.h"

namespace platform {

enum class WindowPlacement : int;

class Backend {
 public:
  virtual ~Backend() = default;

  // Milliseconds of the backend's clock (GetTickCount, timeGetTime, timer due times).
  virtual DWORD Now() = 0;

  // Called by a message loop that found nothing to do. Returns after outside events may
  // have been queued, after Wake, or when the clock reaches `deadline` (the next timer).
  // Returns false when nothing can ever arrive (no deadline and no event source), so the
  // loop does not hang.
  virtual bool WaitForEvents(std::optional<DWORD> deadline) = 0;

  // Ends a WaitForEvents early; may be called from any thread.
  virtual void Wake() = 0;

  // Called by every PeekMessage: takes in outside events that are ready, without waiting.
  virtual void PollEvents() {}

  // Sleep: lets time pass (a real backend blocks the calling thread).
  virtual void Sleep(DWORD ms) = 0;

  // Shows a modal message box and returns the button chosen (IDOK...).
  virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                             UINT type) = 0;

  // The common dialogs (platform/win32/CommonDialogs.h), modal for the owner: the path
  // or colour chosen, nothing when cancelled. Without a way to show them, nothing.
  virtual std::optional<std::string> ShowFileDialog(HWND /*owner*/, const FileDialogRequest&) { return std::nullopt; }
  virtual std::optional<std::string> ShowFolderDialog(HWND /*owner*/, const FolderDialogRequest&) {
    return std::nullopt;
  }
  virtual std::optional<COLORREF> ShowColorDialog(HWND /*owner*/, COLORREF /*initial*/) { return std::nullopt; }

  // Notifications of window state that a windowing backend mirrors.
  virtual void WindowCreated(HWND) {}
  virtual void WindowDestroyed(HWND) {}
  virtual void WindowMoved(HWND) {}
  virtual void WindowShown(HWND, bool /*visible*/) {}
  virtual void WindowTextChanged(HWND) {}
  virtual void CursorChanged(HCURSOR) {}
  // A window's invalid area became non-empty: a real backend may want to wake its loop.
  virtual void WindowInvalidated(HWND) {}
  // A SetWindowPos on a top-level window that changed its z-order: insertAfter is the
  // window or one of HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST.
  virtual void WindowZOrderChanged(HWND, HWND /*insertAfter*/) {}
  // A window was minimised or restored.
  virtual void WindowIconicChanged(HWND, bool /*iconic*/) {}
  // The mouse was captured by a window, or released (null).
  virtual void CaptureChanged(HWND) {}
  // A window's shape (SetWindowRgn), icons (WM_SETICON) or system menu changed.
  virtual void WindowShapeChanged(HWND) {}
  virtual void WindowIconChanged(HWND) {}
  virtual void WindowMenuChanged(HWND) {}
  // A window's scroll-bar strips show otherwise now (range, position, a part held down).
  virtual void WindowScrollBarsChanged(HWND) {}
  // Makes a top-level window part of the desktop: below every other window, never
  // activated. False when the display has no such layer; nothing changes then.
  virtual bool PlaceOnDesktop(HWND) { return false; }

  // The work area of the screen (what panels and docks leave free), in our screen
  // coordinates; false when the backend has no display to ask (the whole virtual
  // screen is the work area then).
  virtual bool GetWorkArea(RECT& /*area*/) { return false; }

  // Other programs' top-level windows (platform/services/Programs.h), which a backend
  // without a display never sees.
  virtual bool SeesProgramWindows() { return false; }
  virtual bool PlaceProgramWindow(int /*pid*/, WindowPlacement) { return false; }
};

// The backend in use; the headless one until another is installed.
Backend& CurrentBackend();
// Installs `backend` (not owned; it must outlive its use). Null restores the headless one.
void SetBackend(Backend* backend);

}  // namespace platform
