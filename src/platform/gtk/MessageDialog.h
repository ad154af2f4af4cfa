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
// the owner, or null. A quit message ends the box with the answer of closing it; the
// quit is posted again.
int RunMessageDialog(GtkBackend& backend, HWND owner, GtkWindow* parent, const std::string& text,
                     const std::string& caption, UINT type);

}  // namespace platform::gtk
