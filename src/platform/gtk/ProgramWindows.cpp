// Other programs' top-level windows on the X display: found by the process that owns
// them, raised or kept above. A window names its process in _NET_WM_PID when its
// toolkit sets it; otherwise the X server tells which process owns it (X-Resource).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <gdk/gdkx.h>

#include <optional>

#include "platform/gtk/GtkBackend.h"
#include "platform/gtk/ProgramWindows.h"
#include "platform/services/Programs.h"

namespace platform::gtk {

namespace {

std::optional<unsigned long> CardinalProperty(Display* dpy, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  if (XGetWindowProperty(dpy, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && count == 1)
    value = *reinterpret_cast<unsigned long*>(data);
  if (data != nullptr) XFree(data);
  return value;
}

bool HasProperty(Display* dpy, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool has = XGetWindowProperty(dpy, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                                      &data) == Success &&
                   type != None;
  if (data != nullptr) XFree(data);
  return has;
}

int OwnerPid(Display* dpy, Window w) {
  if (auto pid = CardinalProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False))) return static_cast<int>(*pid);
  int major = 0, minor = 0;
  if (!XResQueryVersion(dpy, &major, &minor) || (major == 1 && minor < 2)) return 0;
  XResClientIdSpec spec{w, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* ids = nullptr;
  int pid = 0;
  if (XResQueryClientIds(dpy, 1, &spec, &count, &ids) == Success) {
    for (long i = 0; i < count; ++i)
      if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID) pid = XResGetClientPid(&ids[i]);
    XResClientIdsDestroy(count, ids);
  }
  return pid;
}

// The program's own window in a top-level window of the screen: the window itself
// without a window manager, else the child the manager framed (the one with WM_STATE).
Window ClientOf(Display* dpy, Window top) {
  const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
  if (HasProperty(dpy, top, wmState)) return top;
  Window root = None, parent = None, *children = nullptr;
  unsigned int n = 0;
  Window client = top;
  if (XQueryTree(dpy, top, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) {
      if (HasProperty(dpy, children[i], wmState)) {
        client = children[i];
        break;
      }
    }
    if (children != nullptr) XFree(children);
  }
  return client;
}

void SendStateMessage(Display* dpy, Window root, Window client, const char* message, long a0, long a1) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = client;
  e.xclient.message_type = XInternAtom(dpy, message, False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = a0;
  e.xclient.data.l[1] = a1;
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

bool FindAndPlace(Display* dpy, int pid, WindowPlacement placement) {
  const Window root = DefaultRootWindow(dpy);
  Window rootReturn = None, parent = None, *tops = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, root, &rootReturn, &parent, &tops, &n)) return false;
  bool found = false;
  // XQueryTree lists the stacking order from the bottom: look from the top.
  for (unsigned int i = n; i-- > 0 && !found;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, tops[i], &attributes) || attributes.map_state != IsViewable ||
        attributes.override_redirect)
      continue;
    const Window client = ClientOf(dpy, tops[i]);
    // A window with an owner (a transient one) is not the program's main window.
    Window owner = None;
    if (XGetTransientForHint(dpy, client, &owner) && owner != None) continue;
    if (OwnerPid(dpy, client) != pid && OwnerPid(dpy, tops[i]) != pid) continue;
    found = true;
    if (placement == WindowPlacement::Find) break;
    const bool managed = client != tops[i];
    if (placement == WindowPlacement::Topmost) {
      // _NET_WM_STATE_ADD of _NET_WM_STATE_ABOVE: only a window manager keeps it above.
      SendStateMessage(dpy, root, client, "_NET_WM_STATE", 1, static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False)));
    }
    if (managed) SendStateMessage(dpy, root, client, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    XRaiseWindow(dpy, managed ? client : tops[i]);
  }
  if (tops != nullptr) XFree(tops);
  XFlush(dpy);
  return found;
}

}  // namespace

int ProgramWindowOwner(unsigned long xWindow) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return 0;
  gdk_x11_display_error_trap_push(display);
  const int pid = OwnerPid(GDK_DISPLAY_XDISPLAY(display), xWindow);
  gdk_x11_display_error_trap_pop_ignored(display);
  return pid;
}

bool GtkBackend::SeesProgramWindows() { return true; }

bool GtkBackend::PlaceProgramWindow(int pid, WindowPlacement placement) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || pid <= 0) return false;
  // Windows may go away while they are looked at.
  gdk_x11_display_error_trap_push(display);
  const bool found = FindAndPlace(GDK_DISPLAY_XDISPLAY(display), pid, placement);
  gdk_x11_display_error_trap_pop_ignored(display);
  return found;
}

}  // namespace platform::gtk
