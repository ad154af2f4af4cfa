#include "platform/gtk/MessageDialog.h"

#include <vector>

#include "platform/gtk/GtkBackend.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace platform::gtk {

namespace {

struct Button {
  const char* label;
  int id;
};

std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
    case MB_YESNO: return {{"_Yes", IDYES}, {"_No", IDNO}};
    case MB_RETRYCANCEL: return {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}};
    default: return {{"_OK", IDOK}};
  }
}

// A box of Yes/No or Abort/Retry/Ignore has no close button, as on Windows.
bool Closable(UINT type) {
  UINT kind = type & MB_TYPEMASK;
  return kind != MB_YESNO && kind != MB_ABORTRETRYIGNORE;
}

GtkMessageType MessageTypeOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case MB_ICONEXCLAMATION: return GTK_MESSAGE_WARNING;
    case MB_ICONASTERISK: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
  }
}

// What the box's signals report to its loop. The loop holds a reference on the dialog
// for as long as it runs, so that the widget stays a valid object whoever destroys it;
// `destroyed` says whether it still has to be destroyed.
struct Outcome {
  UINT type = 0;
  bool done = false;
  bool destroyed = false;
  int response = 0;
  GtkBackend* backend = nullptr;
};

void Finish(Outcome* outcome, int response) {
  if (outcome->done) return;
  outcome->done = true;
  outcome->response = response;
  // The loop may be waiting in GLib with nothing in our queue: it must look again.
  outcome->backend->Wake();
}

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* outcome = static_cast<Outcome*>(data);
  // Escape and the window manager's close arrive as the delete response; a box without
  // a close button ignores them, as on Windows.
  if (response == GTK_RESPONSE_DELETE_EVENT && !Closable(outcome->type)) return;
  Finish(outcome, response);
}

// GTK destroys a dialog that is closed (the title bar's close, Escape) once its response
// has been given; the box is destroyed by its loop alone, once.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

void OnDestroy(GtkWidget*, gpointer data) {
  auto* outcome = static_cast<Outcome*>(data);
  outcome->destroyed = true;
  // Destroyed from elsewhere before an answer: the box was closed.
  Finish(outcome, GTK_RESPONSE_DELETE_EVENT);
}

}  // namespace

int RunMessageDialog(GtkBackend& backend, HWND owner, GtkWindow* parent, const std::string& text,
                     const std::string& caption, UINT type) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageTypeOf(type), GTK_BUTTONS_NONE, "%s",
                                             Cp1252ToUtf8(text).c_str());
  g_object_ref(dialog);
  gtk_window_set_title(GTK_WINDOW(dialog), Cp1252ToUtf8(caption).c_str());
  std::vector<Button> buttons = ButtonsOf(type);
  for (const Button& b : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), b.label, b.id);
  size_t defaultButton = (type & MB_DEFMASK) >> 8;
  if (defaultButton < buttons.size()) gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[defaultButton].id);
  gtk_window_set_deletable(GTK_WINDOW(dialog), Closable(type));
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  if (parent == nullptr) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

  Outcome outcome;
  outcome.type = type;
  outcome.backend = &backend;
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &outcome);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), &outcome);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &outcome);
  bool ownerDisabled = false;
  if (owner != nullptr && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    ownerDisabled = true;
  }
  gtk_widget_show(dialog);

  // Our queue keeps running (timers, painting, posted messages) while the box shows;
  // the loop ends once the box is answered, whether or not anything else is queued.
  const LoopEnd end = RunLoopUntil([&outcome] { return outcome.done; });
  g_signal_handlers_disconnect_by_data(dialog, &outcome);
  if (!outcome.destroyed) gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  if (ownerDisabled && IsWindow(owner)) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  if (end == LoopEnd::Quit) return platform::MessageBoxCloseAnswer(type);
  for (const Button& b : buttons) {
    if (b.id == outcome.response) return b.id;
  }
  return platform::MessageBoxCloseAnswer(type);
}

}  // namespace platform::gtk
