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

#include <string>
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

// Where a click answers a message box of ours that has one button (OK), given the
// size of the box's X window. The boxes are GTK message dialogs, which spread their
// buttons over the whole width of their bottom row: one button spans the box's width,
// so a point in the middle of the width, a little above the bottom edge, is on it.
inline Point OneButtonBoxOkPoint(int width, int height) { return {width / 2, height - 12}; }

}  // namespace testsupport::xinput
