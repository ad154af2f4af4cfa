// The clipboard's text, as the commands that exchange text with other programs see it:
// Windows-1252 text that ends at its first zero byte. Taking the clipboard may fail
// while another program holds it; the caller retries.
//
// The default is an in-memory clipboard of this process (headless runs and tests); the
// GTK backend installs one on the desktop's CLIPBOARD selection.
#pragma once

#include <string>

namespace platform {

enum class ClipboardRead {
  Text,    // the clipboard held text
  NoText,  // it was taken but holds no text
  Failed,  // it could not be taken (busy, or its owner did not answer in time)
};

class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  // Empties the clipboard and puts the text on it (up to its first zero byte); false
  // when the clipboard could not be taken.
  virtual bool SetText(const std::string& text) = 0;
  // The text on the clipboard, cut at its first zero byte.
  virtual ClipboardRead GetText(std::string* text) = 0;
};

ClipboardService& CurrentClipboard();
// Installs `clipboard` (not owned). Null restores the default.
void SetClipboard(ClipboardService* clipboard);

// The in-memory clipboard. A test can make it refuse the next attempts to take it, as
// a clipboard another program holds does, and count the attempts.
class MemoryClipboard : public ClipboardService {
 public:
  bool SetText(const std::string& text) override;
  ClipboardRead GetText(std::string* text) override;

  bool m_bHasText = false;
  std::string m_strText;
  // This many attempts from now on fail; then the clipboard is free again.
  int m_nBusyAttempts = 0;
  int m_nAttempts = 0;

 private:
  bool Take();
};

}  // namespace platform
