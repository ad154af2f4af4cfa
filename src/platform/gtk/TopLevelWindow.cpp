/*
 * Pushes the state of one window, read through its handle, out to GTK, and turns GTK's signals
 * back into window messages and calls. Input handlers post their messages at once; focus, iconify
 * and move reports go through the backend's Defer, and those closures hold the handle and not the
 * object, which may be gone when they run. Such a report is applied under an OutsideChange, and
 * the move and iconify requests are skipped while ApplyingOutsideChange holds, so that the window
 * manager is not told its own news. SyncGeometry and SyncOriginFromWindowManager share the last
 * requested position, which separates late reports of our own moves from moves the user made.
 */
#include "platform/gtk/TopLevelWindow.h"

#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/WindowFrames.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/gtk/KeyMapping.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Menu.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowShape.h"
#include "platform/win32/WindowSystem.h"

namespace platform::gtk {

namespace {

// A move we asked for that the window manager has not reported after this long is
// taken as refused: its reports count again.
constexpr gint64 kMoveReportWait = 1000 * 1000;

// WS_CAPTION is made of two bits, so the whole mask is compared: a window with WS_BORDER alone has
// one of them and is not captioned.
bool IsCaptioned(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// GDK's state is the one just before the event, so a button's own press is not in it yet and its
// release still is; OnButton corrects for that.
WPARAM MouseKeys(guint state) {
  WPARAM keys = 0;
  if (state & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
  if (state & GDK_BUTTON2_MASK) keys |= MK_MBUTTON;
  if (state & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
  if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
  return keys;
}

// Gives a new pixbuf that the caller must unref, or null when the handle has no image or an empty
// one.
GdkPixbuf* PixbufOf(HICON hIcon) {
  const CursorImage* image = FindCursorImage(hIcon);
  if (image == nullptr || image->width < 1 || image->height < 1) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image->width, image->height);
  if (pixbuf == nullptr) return nullptr;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Pixbuf rows may be padded, so the output is addressed by the row stride while the source is
  // packed at exactly width pixels a row.
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      // Splits a 32-bit ARGB value into the R, G, B, A byte order of a pixbuf: 0x80FF4020 becomes
      // FF 40 20 80.
      uint32_t p = image->argb[static_cast<size_t>(y) * image->width + x];
      guchar* out = pixels + static_cast<ptrdiff_t>(y) * stride + x * 4;
      out[0] = static_cast<guchar>(p >> 16);
      out[1] = static_cast<guchar>(p >> 8);
      out[2] = static_cast<guchar>(p);
      out[3] = static_cast<guchar>(p >> 24);
    }
  }
  return pixbuf;
}

}  // namespace

// The first SyncGeometry runs before there is a GdkWindow, so the SyncFunctions at its end returns
// early; hence the explicit call after realizing. The window is left unmapped until Show.
TopLevelWindow::TopLevelWindow(GtkBackend& backend, HWND hWnd) : m_backend(backend), m_hWnd(hWnd) {
  // A window that must not be activated becomes a GTK popup, which the window manager does not
  // manage and so neither decorates nor focuses.
  const bool popup = (GetWindowLongPtr(hWnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
  m_pWindow = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  // GTK holds a reference of its own to a top-level window. This one is ours, and keeps m_pWindow
  // valid until the destructor drops it, even after the widget is destroyed.
  g_object_ref_sink(m_pWindow);
  m_pArea = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(m_pWindow), m_pArea);
  gtk_widget_set_app_paintable(m_pWindow, TRUE);
  // The user cannot resize the window; its size follows the size request of the drawing area,
  // which SyncGeometry sets.
  gtk_window_set_resizable(Window(), FALSE);
  // Positions name the client area itself, whatever the window manager puts around it.
  gtk_window_set_gravity(Window(), GDK_GRAVITY_STATIC);
  if (GetWindowLongPtr(hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) {
    // A tool window (a tooltip, a palette) stays out of the task bar and the pager.
    gtk_window_set_type_hint(Window(), GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_skip_taskbar_hint(Window(), TRUE);
    gtk_window_set_skip_pager_hint(Window(), TRUE);
  }
  // A drawing area does not ask for pointer events by itself; without this mask the button, motion
  // and scroll handlers below would stay silent.
  gtk_widget_add_events(m_pArea, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  gtk_widget_add_events(m_pWindow, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                       GDK_STRUCTURE_MASK);
  g_signal_connect(m_pArea, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(m_pArea, "button-press-event", G_CALLBACK(OnButton), this);
  g_signal_connect(m_pArea, "button-release-event", G_CALLBACK(OnButton), this);
  g_signal_connect(m_pArea, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(m_pArea, "scroll-event", G_CALLBACK(OnScroll), this);
  g_signal_connect(m_pWindow, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(m_pWindow, "key-release-event", G_CALLBACK(OnKey), this);
  g_signal_connect(m_pWindow, "focus-in-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(m_pWindow, "focus-out-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(m_pWindow, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(m_pWindow, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(m_pWindow, "configure-event", G_CALLBACK(OnConfigure), this);
  gtk_widget_show(m_pArea);
  SyncTitle();
  SyncGeometry();
  // Creates the X window without showing it, so that XWindow, SyncFunctions and SyncShape have
  // something to work on before the first Show.
  gtk_widget_realize(m_pWindow);
  SyncFunctions();
}

// The handlers go first, since destroying the widgets can still emit signals that would reach a
// half-destroyed object. The drawing area is destroyed along with its container, so it too must be
// disconnected before that.
TopLevelWindow::~TopLevelWindow() {
  g_signal_handlers_disconnect_by_data(m_pWindow, this);
  g_signal_handlers_disconnect_by_data(m_pArea, this);
  gtk_widget_destroy(m_pWindow);
  g_object_unref(m_pWindow);
}

// Gives 0 as long as the widget has no GdkWindow.
unsigned long TopLevelWindow::XWindow() const {
  GdkWindow* gdk = gtk_widget_get_window(m_pWindow);
  return gdk != nullptr ? GDK_WINDOW_XID(gdk) : 0;
}

// Read afresh on each call: this is where our side believes the client area is, which
// SyncOriginFromWindowManager compares with the real place.
RECT TopLevelWindow::ClientOnScreen() const {
  WindowInfo info{};
  GetWindowInfo(m_hWnd, &info);
  return info.clientRect;
}

// Our screen may begin away from the X root's corner. With a screen origin of 1920, a root x of
// 2000.7 is cut to 2000 and gives 80. SyncGeometry adds the same origin back when it moves the
// window.
POINT TopLevelWindow::ToScreen(double xRoot, double yRoot) const {
  return {static_cast<LONG>(xRoot) - m_backend.ScreenOriginX(), static_cast<LONG>(yRoot) - m_backend.ScreenOriginY()};
}

// May be called as often as wanted: size, frame and position are each compared with what was last
// sent, and only a difference reaches GTK.
void TopLevelWindow::SyncGeometry() {
  WindowInfo info{};
  if (!GetWindowInfo(m_hWnd, &info)) return;
  const RECT& client = info.clientRect;
  // An X window cannot have a zero size, so an empty client area is shown as one pixel.
  int width = std::max<int>(1, client.right - client.left);
  int height = std::max<int>(1, client.bottom - client.top);
  if (width != m_nWidth || height != m_nHeight) {
    m_nWidth = width;
    m_nHeight = height;
    gtk_widget_set_size_request(m_pArea, width, height);
    gtk_window_resize(Window(), width, height);
  }
  bool decorated = IsCaptioned(info.style);
  // On the first call the decoration is sent whatever the field's initial value says.
  if (decorated != m_bDecorated || !m_bPlaced) {
    m_bDecorated = decorated;
    gtk_window_set_decorated(Window(), decorated);
  }
  // During an outside change the new position came from the window manager itself; asking for it
  // again could fight with a drag still going on.
  if (!m_backend.ApplyingOutsideChange()) {
    POINT place{client.left, client.top};
    if (!m_bPlaced || place.x != m_ptRequested.x || place.y != m_ptRequested.y) {
      gtk_window_move(Window(), place.x + m_backend.ScreenOriginX(), place.y + m_backend.ScreenOriginY());
      m_ptRequested = place;
      // The first placement is not marked as pending, because m_bPlaced is still false here:
      // wherever the window manager first puts the window is accepted at once. Later moves wait
      // for their report.
      m_bMovePending = m_bPlaced;
      m_nMoveTime = g_get_monotonic_time();
    }
  }
  // Set only after the decoration and move steps above, which both test it to recognise the first
  // call.
  m_bPlaced = true;
  // A top-level window's parent is its owner: the window manager keeps it above that.
  TopLevelWindow* owner = info.parent != nullptr ? m_backend.Mirror(info.parent) : nullptr;
  // A null owner also clears a relation set earlier, so a change of owner needs no separate step.
  gtk_window_set_transient_for(Window(), owner != nullptr ? owner->Window() : nullptr);
  // An owned window has no task-bar entry of its own (its owner has one), nor has a tool window.
  const bool toolWindow = (info.exStyle & WS_EX_TOOLWINDOW) != 0;
  gtk_window_set_skip_taskbar_hint(Window(), owner != nullptr || toolWindow);
  // gtk_window_set_decorated switches the whole set of decorations on or off, so the finer choice
  // made from the style and the system menu has to be applied again after it.
  SyncFunctions();
}

// Window text is held in code page 1252, while GTK takes UTF-8 only.
void TopLevelWindow::SyncTitle() {
  WindowInfo info{};
  if (!GetWindowInfo(m_hWnd, &info)) return;
  gtk_window_set_title(Window(), Cp1252ToUtf8(info.text).c_str());
}

// GTK takes its own references to the pixbufs, so the list and ours are released right after. With
// neither icon present the list is null, which clears icons set before.
void TopLevelWindow::SyncIcons() {
  GList* list = nullptr;
  for (bool big : {true, false}) {
    if (GdkPixbuf* pixbuf = PixbufOf(GetWindowIcon(m_hWnd, big))) list = g_list_append(list, pixbuf);
  }
  gtk_window_set_icon_list(Window(), list);
  g_list_free_full(list, g_object_unref);
}

// A function is allowed when its command is in the system menu; sizing, minimizing and maximizing
// need their style bit as well. Call it again after a change to the style or to that menu. Before
// the window is realized it does nothing.
void TopLevelWindow::SyncFunctions() {
  GdkWindow* gdk = gtk_widget_get_window(m_pWindow);
  if (gdk == nullptr) return;
  DWORD style = static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE));
  int functions = 0;
  for (UINT command : SystemMenuCommands(m_hWnd)) {
    switch (command) {
      case SC_MOVE: functions |= GDK_FUNC_MOVE; break;
      case SC_SIZE:
        if (style & WS_THICKFRAME) functions |= GDK_FUNC_RESIZE;
        break;
      case SC_MINIMIZE:
        if (style & WS_MINIMIZEBOX) functions |= GDK_FUNC_MINIMIZE;
        break;
      case SC_MAXIMIZE:
        if (style & WS_MAXIMIZEBOX) functions |= GDK_FUNC_MAXIMIZE;
        break;
      case SC_CLOSE: functions |= GDK_FUNC_CLOSE; break;
      default: break;
    }
  }
  // GDK_FUNC_ALL is left out on purpose of the value: with it the other bits would name what is
  // taken away instead of what is allowed.
  gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
  int decorations = 0;
  // Buttons are derived from the functions just found, so none is shown for something the user may
  // not do. A captioned window with only Move and Close gets border, title and menu; one without a
  // caption gets no decoration at all.
  if (IsCaptioned(style)) {
    decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
    if (functions & GDK_FUNC_MINIMIZE) decorations |= GDK_DECOR_MINIMIZE;
    if (functions & GDK_FUNC_MAXIMIZE) decorations |= GDK_DECOR_MAXIMIZE;
    if (functions & GDK_FUNC_RESIZE) decorations |= GDK_DECOR_RESIZEH;
  }
  gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(decorations));
}

// Sets the bounding shape, which is what can be seen, and the input shape, which is what takes the
// pointer, to the same area, so that clicks fall through wherever nothing is shown.
void TopLevelWindow::SyncShape() {
  GdkWindow* gdk = gtk_widget_get_window(m_pWindow);
  if (gdk == nullptr) return;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk));
  ::Window xid = GDK_WINDOW_XID(gdk);
  std::vector<RECT> rects;
  // With no region, a mask of None takes off any earlier shape and the window is a full rectangle
  // again. That differs from a region without rectangles, which goes on below and leaves nothing
  // visible.
  if (!GetWindowShapeRects(m_hWnd, &rects)) {
    XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    XShapeCombineMask(display, xid, ShapeInput, 0, 0, None, ShapeSet);
    return;
  }
  // The region is in window coordinates; the X window is the client area.
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  RECT client = ClientOnScreen();
  // Usually zero or negative. With the window at (100, 100) and its client area at (104, 123) the
  // shift is (-4, -23), so a region rectangle starting at (4, 23) lands on the client's (0, 0).
  int dx = window.left - client.left;
  int dy = window.top - client.top;
  std::vector<XRectangle> xrects;
  xrects.reserve(rects.size());
  for (const RECT& r : rects) {
    int left = r.left + dx, top = r.top + dy;
    int width = r.right - r.left, height = r.bottom - r.top;
    // X takes unsigned 16-bit sizes, so a negative width would turn into a huge one.
    if (width <= 0 || height <= 0) continue;
    xrects.push_back({static_cast<short>(left), static_cast<short>(top), static_cast<unsigned short>(width),
                      static_cast<unsigned short>(height)});
  }
  // YXBanded promises the server that the rectangles are sorted by y, then x, in bands of equal
  // height. The loop above keeps the order of GetWindowShapeRects, so that order must hold there.
  for (int kind : {ShapeBounding, ShapeInput}) {
    XShapeCombineRectangles(display, xid, kind, 0, 0, xrects.data(), static_cast<int>(xrects.size()), ShapeSet,
                            YXBanded);
  }
}

void TopLevelWindow::Show(bool visible) {
  if (visible) {
    // A window shown disabled (a backdrop) never takes the focus.
    gtk_window_set_accept_focus(Window(), IsWindowEnabled(m_hWnd) ? TRUE : FALSE);
    gtk_widget_show(m_pWindow);
    // Shapes and decorations are re-read by the window manager when the window maps.
    SyncFunctions();
    SyncShape();
    HWND hWnd = m_hWnd;
    GtkBackend& backend = m_backend;
    // Deferred so that the active window is looked at after the current call has finished. The
    // mirror is looked up again by handle, as the window may have been destroyed in between.
    backend.Defer([&backend, hWnd] {
      // Activated while it was shown: the window manager is asked for the focus too.
      if (TopLevelWindow* self = backend.Mirror(hWnd); self != nullptr && GetActiveWindow() == hWnd)
        gtk_window_present(self->Window());
    });
  } else {
    gtk_widget_hide(m_pWindow);
  }
}

// Asks only for a real change. OnWindowState keeps m_bIconic in step with the window manager, and
// a change that came from there is not sent back.
void TopLevelWindow::SetIconic(bool iconic) {
  if (m_backend.ApplyingOutsideChange() || iconic == m_bIconic) return;
  m_bIconic = iconic;
  if (iconic) {
    gtk_window_iconify(Window());
  } else {
    gtk_window_deiconify(Window());
  }
}

// The special handles are tested before the lookup, as they name no window. Keep-above and
// keep-below exclude each other, so one is cleared before the other is set.
void TopLevelWindow::SetZOrder(HWND insertAfter) {
  GdkWindow* gdk = gtk_widget_get_window(m_pWindow);
  if (insertAfter == HWND_TOPMOST) {
    gtk_window_set_keep_below(Window(), FALSE);
    gtk_window_set_keep_above(Window(), TRUE);
    if (gdk != nullptr) gdk_window_raise(gdk);
  } else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_TOP) {
    // HWND_TOP leaves keep-above alone: a topmost window stays topmost when it is merely raised.
    if (insertAfter == HWND_NOTOPMOST) gtk_window_set_keep_above(Window(), FALSE);
    gtk_window_set_keep_below(Window(), FALSE);
    if (gdk != nullptr) gdk_window_raise(gdk);
  } else if (insertAfter == HWND_BOTTOM) {
    gtk_window_set_keep_above(Window(), FALSE);
    gtk_window_set_keep_below(Window(), TRUE);
    if (gdk != nullptr) gdk_window_lower(gdk);
  } else if (TopLevelWindow* above = m_backend.Mirror(insertAfter)) {
    // FALSE puts this window directly below the sibling, which is what inserting after a window
    // means. When the other window has no mirror, the order stays as it is.
    GdkWindow* sibling = gtk_widget_get_window(above->m_pWindow);
    if (gdk != nullptr && sibling != nullptr) gdk_window_restack(gdk, sibling, FALSE);
  }
}

void TopLevelWindow::SetCursor(GdkCursor* cursor) {
  if (GdkWindow* gdk = gtk_widget_get_window(m_pArea)) gdk_window_set_cursor(gdk, cursor);
}

// Carries mouse capture over to X, so that moves and releases outside the window still arrive.
void TopLevelWindow::GrabPointer(bool grab) {
  GdkDisplay* display = gtk_widget_get_display(m_pWindow);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  if (seat == nullptr) return;
  if (!grab) {
    gdk_seat_ungrab(seat);
    return;
  }
  GdkWindow* gdk = gtk_widget_get_window(m_pArea);
  // X refuses a grab on a window that cannot be seen, so none is tried.
  if (gdk == nullptr || !gdk_window_is_viewable(gdk)) return;
  // With owner events off (FALSE), pointer events are reported to this drawing area even while the
  // pointer is over another of the program's windows.
  gdk_seat_grab(seat, gdk, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, m_backend.CurrentCursor(), nullptr, nullptr,
                nullptr);
}

// Window managers read the type hint when a window is mapped, so a visible window is hidden first
// and shown again afterwards. One that was not mapped stays that way.
void TopLevelWindow::PlaceOnDesktop() {
  bool mapped = gtk_widget_get_mapped(m_pWindow);
  if (mapped) gtk_widget_hide(m_pWindow);
  gtk_window_set_type_hint(Window(), GDK_WINDOW_TYPE_HINT_DESKTOP);
  gtk_window_set_skip_taskbar_hint(Window(), TRUE);
  gtk_window_set_skip_pager_hint(Window(), TRUE);
  gtk_window_set_accept_focus(Window(), FALSE);
  gtk_window_set_keep_below(Window(), TRUE);
  if (mapped) gtk_widget_show(m_pWindow);
}

// Only marks the area as stale; GTK calls OnDraw later, possibly with several such areas joined in
// one clip.
void TopLevelWindow::QueueDraw(const RECT& client) {
  gtk_widget_queue_draw_area(m_pArea, client.left, client.top, client.right - client.left, client.bottom - client.top);
}

void TopLevelWindow::QueueDrawAll() { gtk_widget_queue_draw(m_pArea); }

// Takes a point on our screen, not on the X root: event positions must pass through ToScreen
// first.
POINT TopLevelWindow::ToClient(POINT screen) const {
  ScreenToClient(m_hWnd, &screen);
  return screen;
}

// Composes no more than the clip. A clip at (10, 20) of 30 by 40 asks for the rectangle 10, 20,
// 40, 60, and the picture's own (0, 0) is then painted at (10, 20).
gboolean TopLevelWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
  auto picture = WindowFrames::Compose(self->m_hWnd, RECT{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height});
  if (!picture) return TRUE;
  // The surface uses the picture's memory without copying it, so the picture has to outlive the
  // paint. RGB24 ignores the top byte of each pixel.
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(picture->Row(0)), CAIRO_FORMAT_RGB24, picture->Width(), picture->Height(),
      static_cast<int>(picture->Stride()));
  cairo_set_source_surface(cr, image, clip.x, clip.y);
  cairo_paint(cr);
  cairo_surface_destroy(image);
  return TRUE;
}

// Posts to the top-level window in its client coordinates. The window under the pointer is looked
// up here only to tell a double click from two presses on different children.
gboolean TopLevelWindow::OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  // Double clicks are found here, as Windows finds them; GDK's own are left out.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
  // Input for a disabled window is swallowed here, as in the other input handlers, so it never
  // enters the queue.
  if (!IsWindowEnabled(self->m_hWnd)) return TRUE;
  bool press = event->type == GDK_BUTTON_PRESS;
  UINT down, up, dbl;
  WPARAM bit;
  switch (event->button) {
    case 1: down = WM_LBUTTONDOWN; up = WM_LBUTTONUP; dbl = WM_LBUTTONDBLCLK; bit = MK_LBUTTON; break;
    case 2: down = WM_MBUTTONDOWN; up = WM_MBUTTONUP; dbl = WM_MBUTTONDBLCLK; bit = MK_MBUTTON; break;
    case 3: down = WM_RBUTTONDOWN; up = WM_RBUTTONUP; dbl = WM_RBUTTONDBLCLK; bit = MK_RBUTTON; break;
    default: return TRUE;
  }
  POINT screen = self->ToScreen(event->x_root, event->y_root);
  POINT client = self->ToClient(screen);
  // The window that takes the press keys the double click, as the queue will find it.
  HWND target = MouseTargetAt(self->m_hWnd, screen);
  WPARAM keys = MouseKeys(event->state);
  UINT message = up;
  if (press) {
    // The message must carry the state after the event. A left press with Shift held arrives with
    // Shift alone and is posted as MK_SHIFT and MK_LBUTTON; its release arrives with both and is
    // posted with MK_SHIFT.
    keys |= bit;
    message = self->m_backend.IsDoubleClick(target, static_cast<int>(event->button), screen.x, screen.y,
                                            static_cast<DWORD>(event->time))
                  ? dbl
                  : down;
  } else {
    keys &= ~bit;
  }
  // Each coordinate keeps its low 16 bits, so a point left of the client area during a grab, say
  // -5, travels as 0xFFFB and must be read back as a signed short.
  PostInputMessage(self->m_hWnd, message, keys, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
  return TRUE;
}

gboolean TopLevelWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  if (!IsWindowEnabled(self->m_hWnd)) return TRUE;
  POINT client = self->ToClient(self->ToScreen(event->x_root, event->y_root));
  PostInputMessage(self->m_hWnd, WM_MOUSEMOVE, MouseKeys(event->state),
                   MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
  return TRUE;
}

// Sideways scrolling leaves the delta at 0 and posts nothing.
gboolean TopLevelWindow::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  if (!IsWindowEnabled(self->m_hWnd)) return TRUE;
  int delta = 0;
  if (event->direction == GDK_SCROLL_UP) delta = 120;
  if (event->direction == GDK_SCROLL_DOWN) delta = -120;
  // GDK counts downwards as positive and the wheel message upwards, hence the sign. A delta_y of
  // 0.5 gives -60, half a notch down.
  if (event->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-event->delta_y * 120);
  if (delta == 0) return TRUE;
  POINT client = self->ToClient(self->ToScreen(event->x_root, event->y_root));
  // The delta goes through a signed short into the high word: -120 is stored as 0xFF88, with the
  // key flags in the low word.
  WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(delta))) << 16) | MouseKeys(event->state);
  PostInputMessage(self->m_hWnd, WM_MOUSEWHEEL, wParam, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
  return TRUE;
}

// Posts one message with both the virtual key and the character a press makes. Returning TRUE
// keeps GTK from acting on the key itself.
gboolean TopLevelWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  if (!IsWindowEnabled(self->m_hWnd)) return TRUE;
  bool press = event->type == GDK_KEY_PRESS;
  // The key's own symbol, without the modifiers, names it.
  guint plain = event->keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0), event->group,
                                      &plain, nullptr, nullptr, nullptr);
  UINT vk = VirtualKeyFromKeyval(plain);
  // The unmodified symbol may have no virtual key while the one actually typed has, so that is
  // tried second.
  if (vk == 0) vk = VirtualKeyFromKeyval(event->keyval);
  char character = press ? CharacterFromKeyval(event->keyval, (event->state & GDK_CONTROL_MASK) != 0) : 0;
  // A key with no code of its own that types a character comes as an OEM key.
  if (vk == 0 && character == 0) return TRUE;
  if (vk == 0) vk = 0xDF;
  bool alt = (event->state & GDK_MOD1_MASK) != 0 || vk == VK_MENU;
  // Read before this event is posted: a press of a key already held is an auto-repeat, and sets
  // bit 30 below.
  bool wasDown = (GetAsyncKeyState(static_cast<int>(vk)) & 0x8000) != 0;
  // X keycodes lie 8 above the keyboard's scan codes. Keycode 38 gives scan code 30, so a first
  // press without Alt is 0x001E0001 and its release has 0xC01E0001 in the low 32 bits.
  LPARAM lParam = 1 | (static_cast<LPARAM>((event->hardware_keycode - 8) & 0xFF) << 16);
  if (alt) lParam |= static_cast<LPARAM>(1) << 29;
  if (!press || wasDown) lParam |= static_cast<LPARAM>(1) << 30;
  if (!press) lParam |= static_cast<LPARAM>(1u << 31);
  // Alt itself, any key with Alt held, and F10 come as system keys, which is how Windows reports
  // them.
  UINT message = press ? (alt || vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt || vk == VK_F10 ? WM_SYSKEYUP : WM_KEYUP);
  PostInputMessage(self->m_hWnd, message, vk, lParam, character);
  return TRUE;
}

// Focus-out clears the active window only if it is still this one: when another of our windows has
// been activated meanwhile, that activation stands. Returning FALSE lets GTK do its own focus
// handling.
gboolean TopLevelWindow::OnFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  HWND hWnd = self->m_hWnd;
  GtkBackend& backend = self->m_backend;
  bool in = event->in != 0;
  backend.Defer([&backend, hWnd, in] {
    if (!IsWindow(hWnd)) return;
    GtkBackend::OutsideChange change(backend);
    if (in) {
      if (IsWindowEnabled(hWnd) && IsWindowVisible(hWnd)) SetActiveWindow(hWnd);
    } else if (GetActiveWindow() == hWnd) {
      SetActiveWindow(nullptr);
    }
  });
  return FALSE;
}

// TRUE stops GTK from destroying the widget. Whether the window closes is left to the handling of
// the posted command, and a disabled window ignores the request.
gboolean TopLevelWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  // Closing through the window manager is the Close command of the window menu.
  if (IsWindowEnabled(self->m_hWnd)) PostMessage(self->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

gboolean TopLevelWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
  bool iconic = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  self->m_bIconic = iconic;
  HWND hWnd = self->m_hWnd;
  GtkBackend& backend = self->m_backend;
  backend.Defer([&backend, hWnd, iconic] {
    // A report that merely confirms our own SetIconic finds the window in that state already and
    // ends here.
    if (!IsWindow(hWnd) || (IsIconic(hWnd) != FALSE) == iconic) return;
    GtkBackend::OutsideChange change(backend);
    ShowWindow(hWnd, iconic ? SW_MINIMIZE : SW_RESTORE);
  });
  return FALSE;
}

// The event's own coordinates are not used: the position is read when the deferred call runs, so
// after a burst of reports the later calls find nothing left to do.
gboolean TopLevelWindow::OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<TopLevelWindow*>(data);
  HWND hWnd = self->m_hWnd;
  GtkBackend& backend = self->m_backend;
  backend.Defer([&backend, hWnd] {
    if (TopLevelWindow* mirror = backend.Mirror(hWnd)) mirror->SyncOriginFromWindowManager();
  });
  return FALSE;
}

// Takes over a position the window manager chose. Unmapped windows are ignored.
void TopLevelWindow::SyncOriginFromWindowManager() {
  GdkWindow* gdk = gtk_widget_get_window(m_pArea);
  if (gdk == nullptr || !gtk_widget_get_mapped(m_pWindow)) return;
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  POINT actual = ToScreen(x, y);
  // After a move to (300, 200) is requested, a report of (100, 100) arriving 0.2 s later is an old
  // one and is dropped. A report of (300, 200), or of any place once the wait is over, ends the
  // pending state and counts.
  if (m_bMovePending) {
    bool reported = actual.x == m_ptRequested.x && actual.y == m_ptRequested.y;
    if (!reported && g_get_monotonic_time() - m_nMoveTime < kMoveReportWait) return;
    m_bMovePending = false;
  }
  RECT client = ClientOnScreen();
  if (actual.x == client.left && actual.y == client.top) return;
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  // Recorded before SetWindowPos, so that a SyncGeometry caused by it, or a later one, sees this
  // place as already requested and does not move the window again.
  m_ptRequested = actual;
  GtkBackend::OutsideChange change(m_backend);
  // SetWindowPos places the outer window while the report is about the client area, so the frame's
  // offset is taken off. With the window at 96 and its client at 100, a reported 500 puts the
  // window at 496.
  SetWindowPos(m_hWnd, nullptr, actual.x - (client.left - window.left), actual.y - (client.top - window.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform::gtk
