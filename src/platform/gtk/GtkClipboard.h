// The clipboard on the desktop's CLIPBOARD selection, text in UTF-8 there.
#pragma once

#include "platform/services/Clipboard.h"

namespace platform::gtk {

class GtkClipboard : public ClipboardService {
 public:
  bool SetText(const std::string& text) override;
  // Waits at most kReadTimeoutMs for the selection's owner. Only GLib's sources run
  // meanwhile: window events are queued for the message loop, never dispatched here.
  ClipboardRead GetText(std::string* text) override;

  static constexpr unsigned kReadTimeoutMs = 1000;
};

}  // namespace platform::gtk
