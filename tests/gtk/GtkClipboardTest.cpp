// The desktop's clipboard through the GTK backend: text goes out as UTF-8 and comes back
// as Windows-1252, cut at its first zero byte; characters Windows-1252 has no byte for
// come back as '?'. The backend is the one the program's test environment started.
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/GtkBackend.h"
#include "platform/gtk/GtkClipboard.h"
#include "platform/services/Clipboard.h"

#include <gtk/gtk.h>

namespace {

std::string SelectionText() {
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::string s = text != nullptr ? text : "<none>";
  g_free(text);
  return s;
}

TEST(GtkClipboard, TextGoesOutAsUtf8AndComesBackAsWindows1252) {
  if (platform::gtk::GtkBackend::Instance() == nullptr) GTEST_FAIL() << "no X display to test on";
  // The backend installed its clipboard as the one the commands use.
  platform::ClipboardService& clipboard = platform::CurrentClipboard();
  ASSERT_NE(dynamic_cast<platform::gtk::GtkClipboard*>(&clipboard), nullptr);

  const struct {
    const char* name;
    std::string sent;
    const char* onTheDesktop;
    std::string readBack;
  } rows[] = {
      {"Accents", "caf\xE9 \x80 5", "caf\xC3\xA9 \xE2\x82\xAC 5", "caf\xE9 \x80 5"},
      {"ZeroByteEndsIt", std::string("ab\0cd", 5), "ab", "ab"},
      {"Empty", "", "", ""},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(clipboard.SetText(row.sent)) << row.name;
    EXPECT_EQ(SelectionText(), row.onTheDesktop) << row.name;
    std::string text = "unchanged";
    EXPECT_EQ(clipboard.GetText(&text), platform::ClipboardRead::Text) << row.name;
    EXPECT_EQ(text, row.readBack) << row.name;
  }

  // Text another owner put there: what Windows-1252 cannot hold becomes '?'.
  const std::string foreign = "x\xE6\x97\xA5\xE2\x82\xAC\xC3\xBC";  // x, a CJK character, euro, u umlaut
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), foreign.c_str(), -1);
  std::string text;
  EXPECT_EQ(clipboard.GetText(&text), platform::ClipboardRead::Text);
  EXPECT_EQ(text, "x?\x80\xFC");

  // A clipboard nobody owns holds no text.
  gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_EQ(clipboard.GetText(&text), platform::ClipboardRead::NoText);
}

}  // namespace
