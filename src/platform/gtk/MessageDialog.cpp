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

struct Outcome {
  bool done = false;
  int response = 0;
  GtkBackend* backend = nullptr;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* outcome = static_cast<Outcome*>(data);
  outcome->done = true;
  outcome->response = response;
  outcome->backend->Wake();
}

}  // namespace

int RunMessageDialog(GtkBackend& backend, HWND owner, GtkWindow* parent, const std::string& text,
                     const std::string& caption, UINT type) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageTypeOf(type), GTK_BUTTONS_NONE, "%s",
                                             Cp1252ToUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), Cp1252ToUtf8(caption).c_str());
  std::vector<Button> buttons = ButtonsOf(type);
  for (const Button& b : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), b.label, b.id);
  size_t defaultButton = (type & MB_DEFMASK) >> 8;
  if (defaultButton < buttons.size()) gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[defaultButton].id);
  gtk_window_set_deletable(GTK_WINDOW(dialog), Closable(type));
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  if (parent == nullptr) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

  Outcome outcome;
  outcome.backend = &backend;
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &outcome);
  bool ownerDisabled = false;
  if (owner != nullptr && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    ownerDisabled = true;
  }
  gtk_widget_show(dialog);

  bool quit = false;
  int quitCode = 0;
  while (!outcome.done) {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  g_signal_handlers_disconnect_by_data(dialog, &outcome);
  gtk_widget_destroy(dialog);
  if (ownerDisabled && IsWindow(owner)) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  if (quit) {
    PostQuitMessage(quitCode);
    return platform::MessageBoxCloseAnswer(type);
  }
  for (const Button& b : buttons) {
    if (b.id == outcome.response) return b.id;
  }
  return platform::MessageBoxCloseAnswer(type);
}

}  // namespace platform::gtk
