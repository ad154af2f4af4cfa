// Input on an X display as a user gives it, through the X test extension (the pointer
// moves, buttons and keys go down and up), the close request a window manager sends,
// and finding another client's windows. Include it after every header of ours: X's
// macros (None, Bool, Status...) would break them.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport::xinput {

// While it lives, X errors on `display` are ignored (another client's window may go
// between two requests that ask about it); errors on other connections go to the
// handler installed before.
class QuietErrors {
 public:
  explicit QuietErrors(Display* display) {
    s_display = display;
    s_previous = XSetErrorHandler(&Handle);
  }
  ~QuietErrors() {
    XSetErrorHandler(s_previous);
    s_display = nullptr;
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  static int Handle(Display* display, XErrorEvent* error) {
    if (display == s_display) return 0;
    return s_previous != nullptr ? s_previous(display, error) : 0;
  }
  static inline Display* s_display = nullptr;
  static inline XErrorHandler s_previous = nullptr;
};

inline void PointerTo(Display* display, ::Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  ::Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XFlush(display);
}

inline void Click(Display* display, unsigned button) {
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XFlush(display);
}

inline void Key(Display* display, KeySym sym, bool shift = false) {
  KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
  KeyCode code = XKeysymToKeycode(display, sym);
  if (shift) XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
  XFlush(display);
}

// What a window manager sends when the close button of the window's title bar is
// pressed (WM_PROTOCOLS with WM_DELETE_WINDOW).
inline void SendCloseRequest(Display* display, ::Window window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &e);
  XFlush(display);
}

// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME.
inline std::string WindowTitle(Display* display, ::Window window) {
  std::string title;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// The viewable children of the root window (the top-level windows where no window
// manager reparents them) with that title, of any client, in stacking order.
inline std::vector<::Window> ViewableWindows(Display* display, const std::string& title) {
  std::vector<::Window> found;
  ::Window root, parent;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (WindowTitle(display, children[i]) == title) found.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

struct Point {
  int x, y;
};

// The test's own connection to the display, apart from any GTK of this process, with
// other clients' vanishing windows kept quiet.
class XConnection {
 public:
  XConnection() : m_display(XOpenDisplay(nullptr)) {
    if (m_display != nullptr) m_quiet = std::make_unique<QuietErrors>(m_display);
  }
  ~XConnection() {
    m_quiet.reset();
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  Display* Get() const { return m_display; }

 private:
  Display* m_display;
  std::unique_ptr<QuietErrors> m_quiet;
};

inline bool Viewable(Display* d, ::Window w) {
  XWindowAttributes attributes;
  XSync(d, False);
  return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

// The first viewable top-level window with the title, once there is one.
inline std::optional<::Window> WaitForWindow(Display* d, const std::string& title,
                                             std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    XSync(d, False);
    std::vector<::Window> found = ViewableWindows(d, title);
    if (!found.empty()) return found.front();
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The window's top-left corner on the screen.
inline Point ScreenPosition(Display* d, ::Window w) {
  int x = 0, y = 0;
  ::Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y};
}

// The colour of one pixel of the window as 0xRRGGBB.
inline unsigned long PixelAt(Display* d, ::Window w, int x, int y) {
  XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return ~0ul;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

// Where a click answers a message box of ours that has one button (OK), given the
// size of the box's X window. The boxes are GTK message dialogs, which spread their
// buttons over the whole width of their bottom row: one button spans the box's width,
// so a point in the middle of the width, a little above the bottom edge, is on it.
inline Point OneButtonBoxOkPoint(int width, int height) { return {width / 2, height - 12}; }

}  // namespace testsupport::xinput
