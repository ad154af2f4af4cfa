/*
 * Connects the Windows-style window layer to GTK on X11. Top-level windows have a TopLevelWindow
 * mirror that follows their changes; child windows have none, and what happens to them becomes a
 * redraw of the nearest mirror above. The message loop waits and polls through GLib's main context
 * here, and after the dispatches the deferred changes run and the areas drawn on the frames go to
 * the mirrors. Start has to succeed before the rest is used, and Stop unregisters the services
 * before it deletes them.
 */
#include "platform/gtk/GtkBackend.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "platform/gdi/WindowFrames.h"
#include "platform/gtk/CommonDialogs.h"
#include "platform/gtk/GtkClipboard.h"
#include "platform/gtk/MessageDialog.h"
#include "platform/gtk/RandrDisplayModes.h"
#include "platform/gtk/TopLevelWindow.h"
#include "platform/services/Clipboard.h"
#include "platform/services/DisplayModes.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace platform::gtk {

namespace {

// Set from Start until Stop, and also the sign that the backend is already running.
GtkBackend* g_pInstance = nullptr;

// How many GLib dispatches one poll takes at most, so that a busy source cannot keep
// the message loop from its own messages.
constexpr int kPollBudget = 64;

bool IsTopLevel(HWND hWnd) { return IsWindow(hWnd) && !(GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD); }

// The names of the system's own cursors for the standard ones.
const char* StandardCursorName(int id) {
  switch (id) {
    case 32513: return "text";
    case 32514: return "wait";
    case 32515: return "crosshair";
    case 32516: return "n-resize";
    case 32642: return "nwse-resize";
    case 32643: return "nesw-resize";
    case 32644: return "ew-resize";
    case 32645: return "ns-resize";
    case 32646: return "move";
    case 32648: return "not-allowed";
    case 32649: return "pointer";
    case 32650: return "progress";
    case 32651: return "help";
    // An id outside the list still yields a name, so the lookup by name has something to try.
    default: return "default";
  }
}

// A request to end from outside (a signal) ends the message loops as a quit message
// does, so that the program closes the way it closes on its own.
gboolean OnTerminate(gpointer) {
  // GLib calls this from the main loop and not inside the signal handler, so ordinary code may run
  // here.
  PostQuitMessage(0);
  // Keeping the source leaves its id valid for Stop and lets a further signal through.
  return G_SOURCE_CONTINUE;
}

// The source removes itself by its return value. The flag tells WaitForEvents so, which must not
// remove it a second time.
gboolean OnDeadline(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool GtkBackend::Start() {
  if (g_pInstance != nullptr) return true;
  // GTK reads this list when it opens the display, so it has to be set before gtk_init_check. X11
  // is required because the display modes work on an Xlib display.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return false;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;

  g_pInstance = new GtkBackend();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Not every desktop names a primary monitor; the first one then stands in, and without any the
  // size of 1024 by 768 below is used.
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 1024, 768};
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &area);
  // The monitor's corner becomes (0, 0) of the virtual screen, and GetWorkArea subtracts the same
  // offset.
  g_pInstance->m_nOriginX = area.x;
  g_pInstance->m_nOriginY = area.y;
  SetVirtualScreen(area.width, area.height, 32, kDefaultRasterCaps);

  WindowFrames::Install();
  g_pInstance->m_pDisplayModes = std::make_unique<RandrDisplayModes>(GDK_DISPLAY_XDISPLAY(display));
  SetDisplayModes(g_pInstance->m_pDisplayModes.get());
  g_pInstance->m_pClipboard = std::make_unique<GtkClipboard>();
  SetClipboard(g_pInstance->m_pClipboard.get());
  g_pInstance->m_pSpeech = std::make_unique<EspeakSpeech>();
  SetSpeech(g_pInstance->m_pSpeech.get());
  // The backend is registered after its services, so they are in place once the window layer
  // starts calling it.
  SetBackend(g_pInstance);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_pInstance->m_signalSources.push_back(g_unix_signal_add(signal, OnTerminate, nullptr));
  return true;
}

bool GtkBackend::GetWorkArea(RECT& area) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return false;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return false;
  GdkRectangle work{0, 0, 0, 0};
  gdk_monitor_get_workarea(monitor, &work);
  if (work.width <= 0 || work.height <= 0) return false;
  // With the monitor at x = 1920 and a work area that starts at x = 1950, the left edge becomes
  // 30. On the failure paths above `area` keeps its old contents.
  area = RECT{work.x - m_nOriginX, work.y - m_nOriginY, work.x - m_nOriginX + work.width,
              work.y - m_nOriginY + work.height};
  return true;
}

void GtkBackend::Stop() {
  if (g_pInstance == nullptr) return;
  // The registered pointers refer to objects that the backend owns, so they are cleared before the
  // delete.
  SetBackend(nullptr);
  SetDisplayModes(nullptr);
  SetClipboard(nullptr);
  SetSpeech(nullptr);
  for (guint source : g_pInstance->m_signalSources) g_source_remove(source);
  // The display mode has to be restored while its object still exists.
  if (g_pInstance->m_pDisplayModes) g_pInstance->m_pDisplayModes->RestoreIfChanged();
  delete g_pInstance;
  g_pInstance = nullptr;
  // Let GTK finish with the windows it was asked to destroy.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

GtkBackend* GtkBackend::Instance() { return g_pInstance; }

GtkBackend::~GtkBackend() {
  m_mirrors.clear();
  // The timer carries a pointer to this object and would fire into freed memory.
  if (m_nCursorTimer != 0) g_source_remove(m_nCursorTimer);
  for (auto& [handle, cursor] : m_cursors) {
    // Both maps own one reference for each cursor in them. A cursor that could not be made is
    // stored as null.
    if (cursor != nullptr) g_object_unref(cursor);
  }
  for (auto& [key, cursor] : m_frameCursors) {
    if (cursor != nullptr) g_object_unref(cursor);
  }
}

DWORD GtkBackend::Now() {
  // The clock starts high, as Windows' tick count after some uptime: never 0 early on.
  return static_cast<DWORD>(g_get_monotonic_time() / 1000) + 100000;
}

void GtkBackend::Defer(std::function<void()> change) {
  m_deferred.push_back(std::move(change));
  // The message loop may be blocked in a wait; without the wake the change would sit there until
  // some other event came.
  Wake();
}

bool GtkBackend::ApplyDeferred() {
  bool any = false;
  while (!m_deferred.empty()) {
    // The change leaves the queue before it runs, so a nested loop inside it cannot run it again.
    // Changes that it defers itself are done in the same pass.
    std::function<void()> change = std::move(m_deferred.front());
    m_deferred.pop_front();
    change();
    any = true;
  }
  // Drawing is passed on even if no change was queued, but it does not count in the result.
  ShowPainted();
  return any;
}

void GtkBackend::ShowPainted() {
  for (const auto& [hWnd, rect] : WindowFrames::TakeDrawn()) {
    // Areas of a window that has lost its mirror since the drawing are dropped.
    if (TopLevelWindow* mirror = Mirror(hWnd)) mirror->QueueDraw(rect);
  }
}

bool GtkBackend::WaitForEvents(std::optional<DWORD> deadline) {
  // A change may have given the loop something to do, so it returns without blocking.
  if (ApplyDeferred()) return true;
  // Catches a wake that came while nobody was waiting, and clears it.
  if (m_bWoken.exchange(false)) return true;
  bool fired = false;
  guint source = 0;
  if (deadline) {
    // The signed difference holds across the wrap of the 32-bit clock: a deadline of 5 at time
    // 0xFFFFFFFB gives a wait of 10 ms, not a huge or negative one.
    auto wait = static_cast<int32_t>(*deadline - Now());
    if (wait <= 0) {
      PollEvents();
      return true;
    }
    source = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(wait), OnDeadline, &fired, nullptr);
  }
  g_main_context_iteration(nullptr, TRUE);
  // The timer points at the local `fired`, so it must not outlive this call. Once fired it is
  // already gone, and removing it again would make GLib complain.
  if (source != 0 && !fired) g_source_remove(source);
  m_bWoken = false;
  ApplyDeferred();
  return true;
}

void GtkBackend::Wake() {
  // The flag serves a wait that has not begun yet, the wakeup one that is already blocking.
  m_bWoken = true;
  g_main_context_wakeup(nullptr);
}

void GtkBackend::PollEvents() {
  for (int i = 0; i < kPollBudget && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  // Done even if no event was pending, so that drawing reaches the screen while the program is
  // busy and only polls.
  ApplyDeferred();
}

void GtkBackend::Sleep(DWORD ms) {
  // Windows' Sleep does not take messages: the thread only waits.
  g_usleep(static_cast<gulong>(ms) * 1000);
}

int GtkBackend::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  TopLevelWindow* mirror = nullptr;
  // The owner may be a child without a GTK window, so the search climbs to the nearest mirror.
  // Without one the box has no parent window.
  for (HWND h = owner; h != nullptr && mirror == nullptr; h = GetParent(h)) mirror = Mirror(h);
  return RunMessageDialog(*this, owner, mirror != nullptr ? mirror->Window() : nullptr, text, caption, type);
}

namespace {
GtkWindow* ParentOf(GtkBackend& backend, HWND owner) {
  // The same climb as in ShowMessageBox, for the file, folder and colour dialogs.
  TopLevelWindow* mirror = nullptr;
  for (HWND h = owner; h != nullptr && mirror == nullptr; h = GetParent(h)) mirror = backend.Mirror(h);
  return mirror != nullptr ? mirror->Window() : nullptr;
}
}  // namespace

std::optional<std::string> GtkBackend::ShowFileDialog(HWND owner, const FileDialogRequest& request) {
  return RunFileChooser(*this, owner, ParentOf(*this, owner), request);
}
std::optional<std::string> GtkBackend::ShowFolderDialog(HWND owner, const FolderDialogRequest& request) {
  return RunFolderChooser(*this, owner, ParentOf(*this, owner), request);
}
std::optional<COLORREF> GtkBackend::ShowColorDialog(HWND owner, COLORREF initial) {
  return RunColorChooser(*this, owner, ParentOf(*this, owner), initial);
}

TopLevelWindow* GtkBackend::Mirror(HWND hWnd) {
  auto it = m_mirrors.find(hWnd);
  return it == m_mirrors.end() ? nullptr : it->second.get();
}

void GtkBackend::WindowCreated(HWND hWnd) {
  if (!IsTopLevel(hWnd)) return;
  auto mirror = std::make_unique<TopLevelWindow>(*this, hWnd);
  // CursorChanged reaches the mirrors that exist at that moment, so a new one has to be given the
  // current cursor here.
  if (GdkCursor* cursor = CurrentCursor()) mirror->SetCursor(cursor);
  m_mirrors[hWnd] = std::move(mirror);
}

void GtkBackend::WindowDestroyed(HWND hWnd) {
  m_mirrors.erase(hWnd);
  // The remembered press must not pair with one on a later window that gets the same handle.
  if (m_lastPress.hwnd == hWnd) m_lastPress.valid = false;
}

// The search starts at the parent, so a window's own mirror is not returned.
TopLevelWindow* GtkBackend::MirrorAbove(HWND hWnd) {
  for (HWND h = GetParent(hWnd); h != nullptr; h = GetParent(h)) {
    if (TopLevelWindow* top = Mirror(h)) return top;
  }
  return nullptr;
}

void GtkBackend::WindowMoved(HWND hWnd) {
  if (TopLevelWindow* mirror = Mirror(hWnd)) {
    mirror->SyncGeometry();
    mirror->SyncShape();
    return;
  }
  // A child moved: its top-level window shows it elsewhere now.
  if (TopLevelWindow* top = MirrorAbove(hWnd)) top->QueueDrawAll();
}

void GtkBackend::WindowShown(HWND hWnd, bool visible) {
  if (TopLevelWindow* mirror = Mirror(hWnd)) {
    mirror->Show(visible);
    return;
  }
  // For a child, showing or hiding changes the picture just as a move does, so the same redraw
  // serves.
  WindowMoved(hWnd);
}

void GtkBackend::WindowTextChanged(HWND hWnd) {
  if (TopLevelWindow* mirror = Mirror(hWnd)) mirror->SyncTitle();
}

namespace {

// A GDK cursor of an image (cairo wants premultiplied pixels).
GdkCursor* MakeCursor(GdkDisplay* display, const CursorImage& image) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // Cairo requires a flush before its pixels are written directly and mark_dirty after it, or it
  // may work from stale contents.
  cairo_surface_flush(surface);
  for (int y = 0; y < image.height; ++y) {
    // Rows are found by the stride in bytes, which cairo chooses and which may exceed four times
    // the width.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.argb[static_cast<size_t>(y) * image.width + x];
      const uint32_t a = p >> 24;
      // Adding 127 rounds the division to the nearest value: a channel of 200 at alpha 128 becomes
      // 100. Opaque pixels skip this.
      auto scaled = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a == 255 ? p : (a << 24) | (scaled((p >> 16) & 0xFF) << 16) | (scaled((p >> 8) & 0xFF) << 8) | scaled(p & 0xFF);
    }
  }
  cairo_surface_mark_dirty(surface);
  GdkCursor* cursor = gdk_cursor_new_from_surface(display, surface, image.xHotSpot, image.yHotSpot);
  cairo_surface_destroy(surface);
  return cursor;
}

}  // namespace

// The returned cursor belongs to the cache, so callers must not release it. The image is looked up
// before a cached cursor is returned, so that a destroyed handle is noticed and its cursors are
// released.
GdkCursor* GtkBackend::CursorFor(HCURSOR hCursor) {
  GdkDisplay* display = gdk_display_get_default();
  if (hCursor == nullptr) {
    // No cursor: the pointer is not shown.
    auto it = m_cursors.find(nullptr);
    if (it != m_cursors.end()) return it->second;
    return m_cursors[nullptr] = gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR);
  }
  auto it = m_cursors.find(hCursor);
  const CursorImage* image = FindCursorImage(hCursor);
  if (image == nullptr) {
    // Destroyed: forget it (the handle is never given out again).
    if (it != m_cursors.end()) {
      if (it->second != nullptr) g_object_unref(it->second);
      m_cursors.erase(it);
    }
    // The map is sorted by handle and then by frame, so a handle's frames lie side by side and the
    // loop ends at the first other handle.
    for (auto f = m_frameCursors.lower_bound({hCursor, 0}); f != m_frameCursors.end() && f->first.first == hCursor;) {
      if (f->second != nullptr) g_object_unref(f->second);
      f = m_frameCursors.erase(f);
    }
    return nullptr;
  }
  if (!image->steps.empty()) {
    // An animated cursor shows the frame of its step now.
    const size_t step = hCursor == m_hCursor ? m_nCursorStep % image->steps.size() : 0;
    const size_t frame = image->steps[step].frame;
    auto f = m_frameCursors.find({hCursor, frame});
    if (f != m_frameCursors.end()) return f->second;
    // Cached by frame and not by step, since several steps may show the same frame.
    return m_frameCursors[{hCursor, frame}] = MakeCursor(display, image->frames[frame]);
  }
  if (it != m_cursors.end()) return it->second;
  GdkCursor* cursor = nullptr;
  if (image->standardId != 0) cursor = gdk_cursor_new_from_name(display, StandardCursorName(image->standardId));
  // When the cursor theme has no such name, the image itself is used.
  if (cursor == nullptr) cursor = MakeCursor(display, *image);
  m_cursors[hCursor] = cursor;
  return cursor;
}

void GtkBackend::CursorChanged(HCURSOR hCursor) {
  // Setting the same cursor again leaves its animation running; a different one starts at step 0
  // with a timer of its own. The mirrors are updated in both cases.
  if (hCursor != m_hCursor) {
    if (m_nCursorTimer != 0) g_source_remove(m_nCursorTimer);
    m_nCursorTimer = 0;
    m_nCursorStep = 0;
    m_hCursor = hCursor;
    ScheduleCursorStep();
  }
  GdkCursor* cursor = CursorFor(hCursor);
  for (auto& [hWnd, mirror] : m_mirrors) mirror->SetCursor(cursor);
}

void GtkBackend::ScheduleCursorStep() {
  const CursorImage* image = m_hCursor != nullptr ? FindCursorImage(m_hCursor) : nullptr;
  if (image == nullptr || image->steps.empty()) return;
  // A step of zero length is raised to 1 ms, so that the timer does not fire without pause.
  const DWORD ms = std::max<DWORD>(image->steps[m_nCursorStep % image->steps.size()].ms, 1);
  // Steps may differ in length, so each timer runs once and OnCursorStep sets up the next.
  m_nCursorTimer = g_timeout_add(ms, OnCursorStep, this);
}

gboolean GtkBackend::OnCursorStep(gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  // This source ends with the return below, so its id is forgotten first; ScheduleCursorStep may
  // then store a new one.
  backend->m_nCursorTimer = 0;
  ++backend->m_nCursorStep;
  if (GdkCursor* cursor = backend->CurrentCursor()) {
    for (auto& [hWnd, mirror] : backend->m_mirrors) mirror->SetCursor(cursor);
  }
  backend->ScheduleCursorStep();
  return G_SOURCE_REMOVE;
}

void GtkBackend::WindowZOrderChanged(HWND hWnd, HWND insertAfter) {
  if (TopLevelWindow* mirror = Mirror(hWnd)) mirror->SetZOrder(insertAfter);
}

void GtkBackend::WindowIconicChanged(HWND hWnd, bool iconic) {
  if (TopLevelWindow* mirror = Mirror(hWnd)) mirror->SetIconic(iconic);
}

void GtkBackend::CaptureChanged(HWND hWnd) {
  if (hWnd == nullptr) {
    if (GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default())) gdk_seat_ungrab(seat);
    return;
  }
  // Capture on a child becomes a pointer grab on the first mirrored window above it, since the
  // child has no GTK window of its own.
  for (HWND h = hWnd; h != nullptr; h = GetParent(h)) {
    if (TopLevelWindow* mirror = Mirror(h)) {
      mirror->GrabPointer(true);
      return;
    }
  }
}

void GtkBackend::WindowShapeChanged(HWND hWnd) {
  if (TopLevelWindow* mirror = Mirror(hWnd)) {
    mirror->SyncShape();
  } else if (TopLevelWindow* top = MirrorAbove(hWnd)) {
    top->QueueDrawAll();  // a child's shape is drawn by its top-level window
  }
}

void GtkBackend::WindowScrollBarsChanged(HWND hWnd) {
  // A mirrored window leaves `top` null and is skipped below; the redraw is meant for children.
  TopLevelWindow* top = Mirror(hWnd) != nullptr ? nullptr : MirrorAbove(hWnd);
  RECT window;
  if (top == nullptr || !GetWindowRect(hWnd, &window)) return;
  POINT corner{window.left, window.top};
  // The whole window rectangle is redrawn, because the bars lie outside the client area. A child
  // of 80 by 20 at (130, 90) under a client origin of (100, 50) gives (30, 40, 110, 60).
  ScreenToClient(top->Handle(), &corner);
  top->QueueDraw(RECT{corner.x, corner.y, corner.x + (window.right - window.left),
                      corner.y + (window.bottom - window.top)});
}

void GtkBackend::WindowIconChanged(HWND hWnd) {
  if (TopLevelWindow* mirror = Mirror(hWnd)) mirror->SyncIcons();
}

void GtkBackend::WindowMenuChanged(HWND hWnd) {
  if (TopLevelWindow* mirror = Mirror(hWnd)) mirror->SyncFunctions();
}

bool GtkBackend::PlaceOnDesktop(HWND hWnd) {
  TopLevelWindow* mirror = Mirror(hWnd);
  // False tells the caller that this window has no GTK window to place, as with a child.
  if (mirror == nullptr) return false;
  mirror->PlaceOnDesktop();
  return true;
}

bool GtkBackend::IsDoubleClick(HWND hWnd, int button, int x, int y, DWORD time) {
  int doubleClickTime = 500;
  // The metric is the full width of the zone around the first press, so a width of 4 allows 2
  // pixels to either side. The same half serves for the height.
  const int half = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  LastPress& last = m_lastPress;
  // The unsigned time difference stays right when the clock wraps between the two presses. Window
  // and button must match as well.
  bool isDouble = last.valid && last.hwnd == hWnd && last.button == button && time - last.time <= static_cast<DWORD>(doubleClickTime) &&
                  std::abs(x - last.x) <= half && std::abs(y - last.y) <= half;
  // A third press starts over: it is a plain press.
  last = {hWnd, button, x, y, time, !isDouble};
  return isDouble;
}

}  // namespace platform::gtk
