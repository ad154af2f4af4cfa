// Message boxes as GTK message dialogs. The box is modal for the program's windows, as
// on Windows: its owner is disabled while it shows, and our message loop keeps running
// (timers and painting go on) until a button is chosen.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/win32/Types.h"

namespace platform::gtk {

class GtkBackend;

// Shows the box and returns the button chosen (IDOK...). `parent` is the GTK window of
// the owner, or null. Escape and the window manager's close give the answer of closing
// the box (a Yes/No or Abort/Retry/Ignore box, which has no close, ignores them); so
// does a quit message, which is posted again. The call returns as soon as the box is
// answered, and destroys the box once, however it was closed.
int RunMessageDialog(GtkBackend& backend, HWND owner, GtkWindow* parent, const std::string& text,
                     const std::string& caption, UINT type);

}  // namespace platform::gtk
