/*
 * Carries text between the program's Windows-1252 strings and the UTF-8 of the desktop's
 * clipboard. Writing converts the text and hands it over in one call. Reading is asynchronous in
 * GTK, so GetText turns it into a bounded wait: it runs the main context until either the answer
 * or a timer sets a flag.
 */
#include "platform/gtk/GtkClipboard.h"

#include <gtk/gtk.h>

#include <cstring>

#include "platform/win32/CodePage.h"

namespace platform::gtk {

namespace {

// One read under way. The owner's answer may come after the wait gave up: the request
// then frees itself when it arrives.
struct TextRequest {
  bool done = false;
  bool abandoned = false;
  bool hasText = false;
  std::string utf8;
};

void OnText(::GtkClipboard*, const gchar* text, gpointer data) {
  auto* request = static_cast<TextRequest*>(data);
  if (request->abandoned) {
    delete request;
    return;
  }
  request->done = true;
  // Null means that no text could be had, which GetText reports as NoText; an empty string still
  // counts as text.
  if (text != nullptr) {
    request->hasText = true;
    request->utf8 = text;
  }
}

gboolean OnTimeout(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return G_SOURCE_REMOVE;
}

::GtkClipboard* Selection() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

}  // namespace

bool GtkClipboard::SetText(const std::string& text) {
  ::GtkClipboard* clipboard = Selection();
  if (clipboard == nullptr) return false;
  // The text ends at its first NUL, so "ab\0cd" is stored as "ab".
  const std::string utf8 = Cp1252ToUtf8(std::string(text.c_str(), std::strlen(text.c_str())));
  gtk_clipboard_set_text(clipboard, utf8.c_str(), static_cast<gint>(utf8.size()));
  // Other programs may read it after this process has ended.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return true;
}

ClipboardRead GtkClipboard::GetText(std::string* text) {
  ::GtkClipboard* clipboard = Selection();
  if (clipboard == nullptr) return ClipboardRead::Failed;
  auto* request = new TextRequest;
  bool timedOut = false;
  const guint timer = g_timeout_add(kReadTimeoutMs, OnTimeout, &timedOut);
  gtk_clipboard_request_text(clipboard, OnText, request);
  while (!request->done && !timedOut) g_main_context_iteration(nullptr, TRUE);
  // A fired timer has already removed its own source. One still pending must go, since it points
  // at the local flag.
  if (!timedOut) g_source_remove(timer);
  if (!request->done) {
    // From here OnText owns the request; deleting it now would leave GTK with a dangling pointer.
    request->abandoned = true;
    return ClipboardRead::Failed;
  }
  const bool hasText = request->hasText;
  std::string utf8 = std::move(request->utf8);
  delete request;
  if (!hasText) return ClipboardRead::NoText;
  if (text != nullptr) {
    std::string converted = Utf8ToCp1252(utf8);
    converted.resize(std::strlen(converted.c_str()));
    *text = std::move(converted);
  }
  return ClipboardRead::Text;
}

}  // namespace platform::gtk
