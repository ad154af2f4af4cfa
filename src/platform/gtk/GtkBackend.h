// The backend on GTK 3 under X11. Our message queue stays the one queue: the loop's
// waits run the GLib main loop, GTK's events become window messages in our queue, and
// every top-level window of ours is mirrored by a GTK window that shows its frame (the
// pixels the program painted) and follows its place, size, style, z-order, shape,
// title, icon and state. Changes the user makes through the window manager (moving,
// minimising, activating, closing) come back as the messages the program expects.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Backend.h"
#include "platform/services/Speech.h"

typedef struct _GdkCursor GdkCursor;

namespace platform::gtk {

class TopLevelWindow;
class RandrDisplayModes;
class GtkClipboard;

class GtkBackend : public Backend {
 public:
  // Opens the X display, installs the backend, the window frames and the display-mode
  // service, and sets the virtual screen to the primary monitor. False (nothing
  // installed) when there is no X display to open.
  static bool Start();
  // Puts back a display mode that was changed, closes every mirror and uninstalls.
  static void Stop();
  // The running backend, or null.
  static GtkBackend* Instance();

  DWORD Now() override;
  bool WaitForEvents(std::optional<DWORD> deadline) override;
  void Wake() override;
  void PollEvents() override;
  void Sleep(DWORD ms) override;
  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  // The common dialogs (CommonDialogs.cpp).
  std::optional<std::string> ShowFileDialog(HWND owner, const FileDialogRequest& request) override;
  std::optional<std::string> ShowFolderDialog(HWND owner, const FolderDialogRequest& request) override;
  std::optional<COLORREF> ShowColorDialog(HWND owner, COLORREF initial) override;

  void WindowCreated(HWND hWnd) override;
  void WindowDestroyed(HWND hWnd) override;
  void WindowMoved(HWND hWnd) override;
  void WindowShown(HWND hWnd, bool visible) override;
  void WindowTextChanged(HWND hWnd) override;
  void CursorChanged(HCURSOR hCursor) override;
  void WindowZOrderChanged(HWND hWnd, HWND insertAfter) override;
  void WindowIconicChanged(HWND hWnd, bool iconic) override;
  void CaptureChanged(HWND hWnd) override;
  void WindowShapeChanged(HWND hWnd) override;
  void WindowIconChanged(HWND hWnd) override;
  void WindowMenuChanged(HWND hWnd) override;
  void WindowScrollBarsChanged(HWND hWnd) override;
  bool PlaceOnDesktop(HWND hWnd) override;
  // The primary monitor's work area, as the window manager reports it.
  bool GetWorkArea(RECT& area) override;
  // Other programs' windows (ProgramWindows.cpp).
  bool SeesProgramWindows() override;
  bool PlaceProgramWindow(int pid, WindowPlacement placement) override;

  // The mirror of a top-level window, or null.
  TopLevelWindow* Mirror(HWND hWnd);
  // The mirror of the top-level window a child window lies in, or null.
  TopLevelWindow* MirrorAbove(HWND hWnd);
  // Where our screen coordinates (0, 0) lie on the X screen: the primary monitor.
  int ScreenOriginX() const { return m_nOriginX; }
  int ScreenOriginY() const { return m_nOriginY; }

  // For the mirrors' event handlers, which run inside GLib's dispatch and must not
  // call window procedures there: `change` runs at the next poll or wait, outside it.
  void Defer(std::function<void()> change);
  // Set while a deferred change applies what the window manager did, so that the
  // window calls it makes are not sent back to the window manager.
  bool ApplyingOutsideChange() const { return m_nApplying > 0; }
  class OutsideChange {
   public:
    explicit OutsideChange(GtkBackend& b) : m_b(b) { ++m_b.m_nApplying; }
    ~OutsideChange() { --m_b.m_nApplying; }
    OutsideChange(const OutsideChange&) = delete;
    OutsideChange& operator=(const OutsideChange&) = delete;

   private:
    GtkBackend& m_b;
  };

  // The GDK cursor of a cursor handle (made once), or null for a handle that is gone.
  GdkCursor* CursorFor(HCURSOR hCursor);
  GdkCursor* CurrentCursor() { return CursorFor(m_hCursor); }

  // Double clicks: whether a press of `button` at (x, y) on the screen at `time` ms
  // completes a double click with the press before it.
  bool IsDoubleClick(HWND hWnd, int button, int x, int y, DWORD time);

 private:
  GtkBackend() = default;
  ~GtkBackend() override;
  // Runs the deferred changes (one at a time, so that a change may poll again), then
  // shows what was painted since the last call.
  bool ApplyDeferred();
  void ShowPainted();

  std::map<HWND, std::unique_ptr<TopLevelWindow>> m_mirrors;
  std::deque<std::function<void()>> m_deferred;
  int m_nApplying = 0;
  std::atomic<bool> m_bWoken{false};
  std::map<HCURSOR, GdkCursor*> m_cursors;
  HCURSOR m_hCursor = nullptr;
  // Animated cursors: the cursor of each (handle, frame), and the step the current
  // cursor shows, moved on by a GLib timer at the step's own rate.
  std::map<std::pair<HCURSOR, size_t>, GdkCursor*> m_frameCursors;
  size_t m_nCursorStep = 0;
  unsigned int m_nCursorTimer = 0;
  void ScheduleCursorStep();
  static int OnCursorStep(void* self);
  int m_nOriginX = 0;
  int m_nOriginY = 0;
  std::unique_ptr<RandrDisplayModes> m_pDisplayModes;
  std::unique_ptr<GtkClipboard> m_pClipboard;
  // Speech on espeak-ng.
  std::unique_ptr<EspeakSpeech> m_pSpeech;
  std::vector<unsigned int> m_signalSources;

  struct LastPress {
    HWND hwnd = nullptr;
    int button = 0;
    int x = 0;
    int y = 0;
    DWORD time = 0;
    bool valid = false;
  } m_lastPress;
};

}  // namespace platform::gtk
