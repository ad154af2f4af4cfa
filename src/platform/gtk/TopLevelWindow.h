// The GTK window that mirrors one top-level window of ours: a GtkWindow holding a
// drawing area of the window's client size, placed where our window's client area is.
// The drawing area shows what the window frames compose (the window's frame with its
// children over it); its events become input messages in our queue, which find the
// window under the pointer; the window manager's changes come back as deferred
// window calls (see GtkBackend).
#pragma once

#include <gtk/gtk.h>

#include "platform/win32/Types.h"

namespace platform::gtk {

class GtkBackend;

class TopLevelWindow {
 public:
  TopLevelWindow(GtkBackend& backend, HWND hWnd);
  ~TopLevelWindow();
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;

  HWND Handle() const { return m_hWnd; }
  GtkWindow* Window() const { return GTK_WINDOW(m_pWindow); }
  // The X window that shows the client area (shaped, read back by tests).
  unsigned long XWindow() const;

  // Place, size, frame style and owner from our window's state.
  void SyncGeometry();
  void SyncTitle();
  void SyncIcons();
  // What the window manager lets the user do, after the system menu.
  void SyncFunctions();
  void SyncShape();
  void Show(bool visible);
  void SetIconic(bool iconic);
  void SetZOrder(HWND insertAfter);
  void SetCursor(GdkCursor* cursor);
  void GrabPointer(bool grab);
  void PlaceOnDesktop();
  // Repaints a part of the client area from the frames.
  void QueueDraw(const RECT& client);
  void QueueDrawAll();

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);

  // A point on our screen in our window's client coordinates.
  POINT ToClient(POINT screen) const;
  // Our screen position of a point given on the X screen.
  POINT ToScreen(double xRoot, double yRoot) const;
  // Our window's client area on our screen.
  RECT ClientOnScreen() const;
  void SyncOriginFromWindowManager();

  GtkBackend& m_backend;
  HWND m_hWnd;
  GtkWidget* m_pWindow = nullptr;
  GtkWidget* m_pArea = nullptr;
  bool m_bDecorated = true;
  int m_nWidth = 0;
  int m_nHeight = 0;
  // The client position last asked of the window manager, while it has not been
  // reported back (a report of an older place is not taken for the user's move).
  POINT m_ptRequested{};
  bool m_bMovePending = false;
  gint64 m_nMoveTime = 0;
  bool m_bPlaced = false;
  bool m_bIconic = false;
};

}  // namespace platform::gtk
