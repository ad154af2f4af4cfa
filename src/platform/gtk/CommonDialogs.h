// The common dialogs on GTK 3: GtkFileChooserDialog to open and save files and to choose
// a folder, GtkColorChooserDialog for a colour. Each is modal for the program's windows
// as a message box is: the owner is disabled while it shows and our message loop keeps
// running until it is answered.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform/win32/CommonDialogs.h"
#include "platform/win32/Types.h"

namespace platform::gtk {

class GtkBackend;

std::optional<std::string> RunFileChooser(GtkBackend& backend, HWND owner, GtkWindow* parent,
                                          const FileDialogRequest& request);
std::optional<std::string> RunFolderChooser(GtkBackend& backend, HWND owner, GtkWindow* parent,
                                            const FolderDialogRequest& request);
std::optional<COLORREF> RunColorChooser(GtkBackend& backend, HWND owner, GtkWindow* parent, COLORREF initial);

}  // namespace platform::gtk
