/*
 * Turns GTK's signal-driven choosers into calls that return an answer. A dialog is built, RunModal
 * shows it and runs the message loop until a signal handler has filled the Outcome on the caller's
 * stack, the choice is read from the widget, and Dispose releases it. The read has to come between
 * those two calls, and only if the dialog was not destroyed meanwhile. Names and patterns are
 * converted from code page 1252 for GTK, and chosen paths go back in Windows form; an empty
 * optional means that nothing was chosen.
 */
#include "platform/gtk/CommonDialogs.h"

#include <cctype>
#include <cmath>

#include "platform/gtk/GtkBackend.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"

namespace platform::gtk {

namespace {

// What the dialog's signals report to its loop; the loop holds a reference on the
// dialog, so the widget stays a valid object whoever destroys it.
struct Outcome {
  bool done = false;
  // Kept apart from `done`, because a dialog can still be destroyed after it was answered.
  bool destroyed = false;
  int response = GTK_RESPONSE_CANCEL;
  GtkBackend* backend = nullptr;
};

// The first answer wins: a destroy that follows a response does not overwrite it. Wake is needed
// because the loop may be blocked in a wait and would not test `done` again by itself.
void Finish(Outcome* outcome, int response) {
  if (outcome->done) return;
  outcome->done = true;
  outcome->response = response;
  outcome->backend->Wake();
}

void OnResponse(GtkDialog*, gint response, gpointer data) { Finish(static_cast<Outcome*>(data), response); }
// TRUE stops GTK's default of destroying the window on close. GtkDialog's own handler still turns
// the close into a response, so the loop ends.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }
void OnDestroy(GtkWidget*, gpointer data) {
  auto* outcome = static_cast<Outcome*>(data);
  // Set even when an answer is already in, since the callers and Dispose test it before they touch
  // the dialog's contents.
  outcome->destroyed = true;
  Finish(outcome, GTK_RESPONSE_DELETE_EVENT);
}

// Shows the dialog modally for the owner and returns its response; the dialog stays
// alive (the caller reads it, then calls Dispose).
int RunModal(GtkBackend& backend, HWND owner, GtkWidget* dialog, Outcome& outcome) {
  // Without this reference a destroy during the loop could free the widget while the caller still
  // holds the pointer. Dispose gives it back.
  g_object_ref(dialog);
  outcome.backend = &backend;
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &outcome);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), &outcome);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &outcome);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  bool ownerDisabled = false;
  // An owner that was already disabled, by an outer dialog for instance, is left alone here and is
  // not enabled afterwards.
  if (owner != nullptr && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    ownerDisabled = true;
  }
  gtk_widget_show(dialog);
  const LoopEnd end = RunLoopUntil([&outcome] { return outcome.done; });
  // The owner may have been destroyed while the loop ran, hence the second look at the handle.
  if (ownerDisabled && IsWindow(owner)) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  // On a quit the loop ends without an answer, which counts as a cancel.
  return end == LoopEnd::Quit ? GTK_RESPONSE_CANCEL : outcome.response;
}

void Dispose(GtkWidget* dialog, Outcome& outcome) {
  // Disconnecting comes first, so that the destroy below does not call back into the Outcome.
  g_signal_handlers_disconnect_by_data(dialog, &outcome);
  if (!outcome.destroyed) gtk_widget_destroy(dialog);
  g_object_unref(dialog);
}

// A pattern matched without regard to case: every letter becomes "[xX]".
std::string AnyCasePattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The limit to ASCII keeps the result independent of the C locale; accented bytes pass through
    // unchanged. "*.txt" becomes "*.[tT][xX][tT]".
    if (std::isalpha(u) && u < 0x80) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return Cp1252ToUtf8(out);
}

std::string FileName(GtkFileChooser* chooser) {
  gchar* name = gtk_file_chooser_get_filename(chooser);
  // GTK returns null when the selection has no local file name; the callers take the empty string
  // as no choice.
  if (name == nullptr) return {};
  std::string path = name;
  g_free(name);
  return path;
}

// The folder the dialog starts in: the folder part of the initial name when it names
// one, else the current folder.
void StartIn(GtkFileChooser* chooser, const std::string& initialName, std::string* namePart) {
  // "C:\docs\a.txt" splits into the folder "C:\docs\" and the name "a.txt". The slash stays with
  // the folder, so that "C:\" remains a root. A name that ends in a slash leaves the name part
  // empty.
  const size_t slash = initialName.find_last_of("\\/");
  *namePart = slash == std::string::npos ? initialName : initialName.substr(slash + 1);
  std::optional<std::string> folder;
  if (slash != std::string::npos) folder = ResolveWindowsPath(initialName.substr(0, slash + 1));
  if (folder) {
    gtk_file_chooser_set_current_folder(chooser, folder->c_str());
  } else {
    gchar* current = g_get_current_dir();
    gtk_file_chooser_set_current_folder(chooser, current);
    g_free(current);
  }
}

}  // namespace

std::optional<std::string> RunFileChooser(GtkBackend& backend, HWND owner, GtkWindow* parent,
                                          const FileDialogRequest& request) {
  const bool open = request.kind == FileDialogKind::Open;
  const std::string title = request.title.empty() ? (open ? "Open" : "Save As") : request.title;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      Cp1252ToUtf8(title).c_str(), parent, open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE,
      "_Cancel", GTK_RESPONSE_CANCEL, open ? "_Open" : "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // GTK asks nothing about an existing file, so the returned path may name one.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  for (const FileFilter& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, Cp1252ToUtf8(f.description).c_str());
    for (const std::string& p : f.patterns) gtk_file_filter_add_pattern(filter, AnyCasePattern(p).c_str());
    // The chooser takes over the filter's floating reference, so there is nothing to release here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
  std::string name;
  StartIn(chooser, request.initialName, &name);
  if (!open && !name.empty()) {
    // When saving, the name is only proposed text and need not exist; when opening, a file is
    // selected, and only if its path resolves.
    gtk_file_chooser_set_current_name(chooser, Cp1252ToUtf8(name).c_str());
  } else if (open && !name.empty()) {
    if (std::optional<std::string> existing = ResolveWindowsPath(request.initialName))
      gtk_file_chooser_select_filename(chooser, existing->c_str());
  }
  Outcome outcome;
  const int response = RunModal(backend, owner, dialog, outcome);
  std::optional<std::string> chosen;
  // After a destroy the chooser can no longer be asked for its file, even if the answer was to
  // accept.
  if (response == GTK_RESPONSE_ACCEPT && !outcome.destroyed) {
    const std::string path = FileName(chooser);
    if (!path.empty()) chosen = UnixToWindows(path);
  }
  Dispose(dialog, outcome);
  return chosen;
}

std::optional<std::string> RunFolderChooser(GtkBackend& backend, HWND owner, GtkWindow* parent,
                                            const FolderDialogRequest& request) {
  std::string start;
  if (!request.root.empty()) {
    std::optional<std::string> root = ResolveWindowsPath(request.root);
    // A root that names no folder cannot be shown.
    if (!root || !WindowsFolderExists(request.root)) return std::nullopt;
    start = *root;
  } else {
    // GLib owns both strings, so neither is freed. The desktop folder can be unset or absent, and
    // then the home folder serves.
    const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    start = desktop != nullptr && g_file_test(desktop, G_FILE_TEST_IS_DIR) ? desktop : g_get_home_dir();
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(Cp1252ToUtf8(request.title).c_str(), parent,
                                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, start.c_str());
  Outcome outcome;
  const int response = RunModal(backend, owner, dialog, outcome);
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT && !outcome.destroyed) {
    const std::string path = FileName(chooser);
    if (!path.empty()) chosen = UnixToWindows(path);
  }
  Dispose(dialog, outcome);
  return chosen;
}

std::optional<COLORREF> RunColorChooser(GtkBackend& backend, HWND owner, GtkWindow* parent, COLORREF initial) {
  GtkWidget* dialog = gtk_color_chooser_dialog_new("Color", parent);
  GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
  gtk_color_chooser_set_use_alpha(chooser, FALSE);
  // A COLORREF holds red in its lowest byte, then green, then blue: 0x000000FF starts the dialog
  // at pure red.
  const GdkRGBA start{(initial & 0xFF) / 255.0, ((initial >> 8) & 0xFF) / 255.0, ((initial >> 16) & 0xFF) / 255.0,
                      1.0};
  gtk_color_chooser_set_rgba(chooser, &start);
  Outcome outcome;
  const int response = RunModal(backend, owner, dialog, outcome);
  std::optional<COLORREF> chosen;
  // GTK's colour dialog answers its Select button with OK, not with ACCEPT as the file choosers
  // above were told to.
  if (response == GTK_RESPONSE_OK && !outcome.destroyed) {
    GdkRGBA c;
    gtk_color_chooser_get_rgba(chooser, &c);
    auto channel = [](double v) {
      // Rounds to the nearest step, so 0.5 gives 128. The clamp keeps a value out of range from
      // spilling into the neighbouring channel's bits.
      const long n = std::lround(v * 255.0);
      return static_cast<COLORREF>(n < 0 ? 0 : n > 255 ? 255 : n);
    };
    chosen = channel(c.red) | (channel(c.green) << 8) | (channel(c.blue) << 16);
  }
  Dispose(dialog, outcome);
  return chosen;
}

}  // namespace platform::gtk
